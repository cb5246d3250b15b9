#include "support/smtp_test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace support {

namespace {

constexpr const char* kScript = R"PY(
import asyncio, os, socket, ssl, sys, time
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

folder, login, password, refuse, stall, tls = sys.argv[1:7]
count = [0]

class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        open(os.path.join(folder, 'rcpt.seen'), 'w').close()
        if stall == 'rcpt':
            await asyncio.sleep(60)
        if refuse and refuse in address:
            return '550 No such user here'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        count[0] += 1
        base = os.path.join(folder, 'mail%03d' % count[0])
        who = session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else ''
        with open(base + '.eml', 'wb') as f:
            f.write(envelope.content)
        with open(base + '.env', 'w') as f:
            f.write(envelope.mail_from + '\n' + ','.join(envelope.rcpt_tos) + '\n' + who + '\n' +
                    ('tls' if session.ssl else 'plain') + '\n')
        if stall == '1':
            await asyncio.sleep(60)
        elif stall.startswith('delay'):
            await asyncio.sleep(int(stall[5:]) / 1000.0)
        return '250 Message accepted'

def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == login and \
        auth_data.password.decode() == password
    with open(os.path.join(folder, 'auth.log'), 'a') as f:
        f.write('%s %s %s\n' % (mechanism, auth_data.login.decode() if isinstance(auth_data, LoginPassword) else '?', 'ok' if ok else 'bad'))
    return AuthResult(success=ok, auth_data=auth_data)

s = socket.socket(); s.bind(('127.0.0.1', 0)); port = s.getsockname()[1]; s.close()
kwargs = {}
if login:
    kwargs.update(authenticator=authenticator, auth_require_tls=False)
if tls != '-':
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(tls + '.crt', tls + '.key')
    kwargs.update(tls_context=ctx)
controller = Controller(Handler(), hostname='127.0.0.1', port=port, **kwargs)
controller.start()
sys.stdout.write('READY %d\n' % port); sys.stdout.flush()
while True:
    time.sleep(3600)
)PY";

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

SmtpTestServer::SmtpTestServer(const std::filesystem::path& folder, SmtpServerOptions options)
    : folder_(folder) {
    std::filesystem::create_directories(folder_);
    const std::filesystem::path script = folder_ / "smtp_server.py";
    std::ofstream(script) << kScript;
    std::string tls = "-";
    if (options.startTls) {
        tls = (folder_ / "test").string();
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "
            "/CN=localhost -keyout '" +
            tls + ".key' -out '" + tls + ".crt' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
    }
    int out[2];
    if (pipe(out) != 0)
        return;
    const std::string folderText = folder_.string();
    const std::string stall = options.stallData        ? "1"
                              : options.stallRecipient ? "rcpt"
                              : options.dataReplyDelay.count() > 0
                                  ? "delay" + std::to_string(options.dataReplyDelay.count())
                                  : "0";
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl("/usr/bin/python3", "python3", script.c_str(), folderText.c_str(),
              options.login.c_str(), options.password.c_str(), options.refuseRecipient.c_str(),
              stall.c_str(), tls.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            continue;
        char buffer[128];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    if (line.rfind("READY ", 0) == 0)
        port_ = static_cast<std::uint16_t>(std::stoi(line.substr(6)));
}

SmtpTestServer::~SmtpTestServer() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool SmtpTestServer::SawRecipient() const {
    return std::filesystem::exists(folder_ / "rcpt.seen");
}

std::vector<ReceivedMail> SmtpTestServer::Mails() const {
    std::vector<ReceivedMail> mails;
    for (int i = 1;; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "mail%03d", i);
        const std::filesystem::path env = folder_ / (std::string(name) + ".env");
        if (!std::filesystem::exists(env))
            break;
        std::istringstream lines(ReadAll(env));
        ReceivedMail mail;
        std::string tls;
        std::getline(lines, mail.from);
        std::getline(lines, mail.to);
        std::getline(lines, mail.login);
        std::getline(lines, tls);
        mail.tls = tls == "tls";
        mail.content = ReadAll(folder_ / (std::string(name) + ".eml"));
        mails.push_back(std::move(mail));
    }
    return mails;
}

std::vector<std::string> SmtpTestServer::AuthAttempts() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadAll(folder_ / "auth.log"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace support
