// The demo's download sites: serves them on 127.0.0.1, writes the update server's folder that
// lists them and the program folder that gets them from there, then serves until it is
// stopped (SIGTERM or SIGINT).
//   demo_sites <program folder> <update server folder> --http-port N --ftp-port N
//              --smtp-port N [--pace MILLISECONDS] [--reset]
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include <pthread.h>

#include "tools/demo/demo_sites.h"

namespace {

int Usage() {
    std::cerr << "usage: demo_sites <program folder> <update server folder> --http-port N "
                 "--ftp-port N --smtp-port N [--pace MILLISECONDS] [--reset]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    int httpPort = -1;
    demo::DemoServers servers;
    servers.FtpPort = -1;
    servers.SmtpPort = -1;
    int pace = 700;
    bool reset = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--reset") {
            reset = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        const int value = std::atoi(argv[++i]);
        if (arg == "--http-port")
            httpPort = value;
        else if (arg == "--ftp-port")
            servers.FtpPort = value;
        else if (arg == "--smtp-port")
            servers.SmtpPort = value;
        else if (arg == "--pace")
            pace = value;
        else
            return Usage();
    }
    if (httpPort <= 0 || httpPort > 65535 || servers.FtpPort <= 0 || servers.SmtpPort <= 0)
        return Usage();
    // Every thread leaves the stop signals to the wait below.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    try {
        loopback::HttpServer server(static_cast<std::uint16_t>(httpPort));
        demo::ServeDemoSites(server, std::chrono::milliseconds(pace));
        servers.HttpHostPort = server.HostPort();
        demo::WriteUpdateServerFolder(argv[2], servers.HttpHostPort);
        const bool written = demo::WriteDemoFolder(argv[1], servers, reset);
        std::cout << "Demo sites at http://" << server.HostPort() << "/, program folder " << argv[1]
                  << (written ? " (demo product written)" : " (your demo product kept)") << "\n";
        for (const demo::DemoSite& site : demo::DemoSites())
            std::cout << "  " << site.Name << ": " << site.Behaviour << "\n";
        std::cout << "ready" << std::endl;
        int signal = 0;
        sigwait(&stop, &signal);
        std::cout << "Demo sites stopped after " << server.RequestCount() << " requests"
                  << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "demo_sites: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
