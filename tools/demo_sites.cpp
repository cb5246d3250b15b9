// The demo's download sites: serves them on 127.0.0.1 and writes a program folder that lists
// them, then serves until it is stopped (SIGTERM or SIGINT).
//   demo_sites <program folder> [pace in milliseconds, default 700]
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>

#include <pthread.h>

#include "tools/demo/demo_sites.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: demo_sites <program folder> [pace in milliseconds]\n";
        return 2;
    }
    const std::chrono::milliseconds pace(argc == 3 ? std::atoi(argv[2]) : 700);
    // Every thread leaves the stop signals to the wait below.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    try {
        loopback::HttpServer server;
        demo::ServeDemoSites(server, pace);
        demo::WriteDemoFolder(argv[1], server.HostPort());
        std::cout << "Demo sites at http://" << server.HostPort() << "/, program folder " << argv[1]
                  << "\n";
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
