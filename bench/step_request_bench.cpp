// Step requests through SubmitStepRequest against a loopback server, beside a plain libcurl
// loop that sends the same requests and writes each reply to a page file with fwrite; and the
// abort latency.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/clients/http_clients.h"
#include "engine/steps/step_request.h"
#include "platform/text/text_helpers.h"
#include "support/http_test_server.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kReply = std::string(40, 'x') + "\r\n<html><body>Thank you</body></html>\r\n";

struct LoopbackServer {
    support::HttpTestServer server;
    LoopbackServer() {
        server.On("/add.cgi", support::ScriptedReply::Text(kReply));
        server.On("/silent", [] {
            support::ScriptedReply r;
            r.neverAnswer = true;
            return r;
        }());
    }
    std::string Host() const { return server.HostPort(); }
};

LoopbackServer& Server() {
    static LoopbackServer server;
    return server;
}

fs::path PageFolder() {
    static fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("tarvolen_bench_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

const std::vector<std::string> kNames = {"name", "version", "category", "email"};
const std::vector<std::string> kValues = {"Tarvolen Pro", "1.3.2", "Utilities / Misc",
                                          "me@example.test"};

void SenderLoop(benchmark::State& st, const std::string& method) {
    engine::HttpRunState state;
    platform::RunControl run;
    engine::NoHttpView view;
    engine::HttpClients clients(state, run, view);
    engine::StepRequestResult result;
    engine::StepRequestContext ctx{
        .HTTP = clients.HTTP, .State = state, .Run = run, .Result = result};
    ctx.Referer = "http://" + Server().Host() + "/form.htm";
    std::string host = Server().Host();
    int n = 0;
    for (auto _ : st) {
        std::vector<std::string> names = kNames, values = kValues;
        std::string page = (PageFolder() / ("Site.htm" + std::to_string(n++ % 10))).string();
        if (!engine::SubmitStepRequest(ctx, host, "/add.cgi", method, values, names, page))
            st.SkipWithError("request failed");
    }
    st.counters["connections"] = static_cast<double>(Server().server.ConnectionCount());
}

std::size_t ToFile(char* data, std::size_t size, std::size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

// The floor: one easy handle, the same headers and fields, the reply written to its page file
// with fwrite as it arrives.
void PlainLoop(benchmark::State& st, bool post) {
    CURL* easy = curl_easy_init();
    curl_slist* headers = nullptr;
    auto fresh = engine::FreshClientSettings();
    headers = curl_slist_append(headers, ("Accept: " + fresh.accept).c_str());
    headers = curl_slist_append(headers, "Accept-Language: en");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Expect:");
    std::string referer = "http://" + Server().Host() + "/form.htm";
    std::string query;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        query += (i ? "&" : "") + platform::UrlEncode(kNames[i], false) + "=" +
                 platform::UrlEncode(kValues[i], false);
    std::string url = "http://" + Server().Host() + "/add.cgi";
    int n = 0;
    for (auto _ : st) {
        std::string page = (PageFolder() / ("Plain.htm" + std::to_string(n++ % 10))).string();
        fs::remove(page);
        curl_easy_reset(easy);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, fresh.agent.c_str());
        curl_easy_setopt(easy, CURLOPT_REFERER, referer.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        std::string full = post ? url : url + "?" + query;
        curl_easy_setopt(easy, CURLOPT_URL, full.c_str());
        if (post)
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, query.c_str());
        std::FILE* file = std::fopen(page.c_str(), "wb");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &ToFile);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
        if (curl_easy_perform(easy) != CURLE_OK)
            st.SkipWithError("request failed");
        std::fclose(file);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
}

void BM_SenderGet(benchmark::State& st) {
    SenderLoop(st, "GET");
}
void BM_PlainCurlGet(benchmark::State& st) {
    PlainLoop(st, false);
}
void BM_SenderPostSpecial(benchmark::State& st) {
    SenderLoop(st, "POSTSPECIAL");
}
void BM_PlainCurlPost(benchmark::State& st) {
    PlainLoop(st, true);
}

// From Abort on another thread to the blocked request's return.
void BM_AbortLatency(benchmark::State& st) {
    engine::HttpRunState state;
    platform::RunControl run;
    engine::NoHttpView view;
    engine::HttpClients clients(state, run, view);
    engine::HttpCall call;
    call.url = "http://" + Server().Host() + "/silent";
    for (auto _ : st) {
        std::chrono::steady_clock::time_point aborted;
        std::thread aborter([&] {
            std::this_thread::sleep_for(50ms);
            aborted = std::chrono::steady_clock::now();
            run.Skip();
        });
        clients.HTTP.Request(call);
        auto returned = std::chrono::steady_clock::now();
        aborter.join();
        st.SetIterationTime(std::chrono::duration<double>(returned - aborted).count());
    }
}

}  // namespace

BENCHMARK(BM_SenderGet)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCurlGet)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SenderPostSpecial)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCurlPost)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AbortLatency)->Iterations(10)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(PageFolder());
    curl_global_cleanup();
    return 0;
}
