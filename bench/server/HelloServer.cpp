// A bare server on the game server's own HTTP layer, answering every request with "hello": the load
// benchmark runs it beside the game server, so the cost of the game's own work shows as their ratio.
#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <thread>

#include "server/HttpServer.h"
#include "server/Processors.h"

int main(int argc, char** argv) {
    CLI::App app{"hello_server: the HTTP layer alone"};
    std::string host = "127.0.0.1";
    int port = 0;
    lm::server::HttpLimits limits;
    // The game server's own defaults, so the two differ only in the work a request does.
    limits.ioThreads = lm::server::DefaultIoThreads(lm::server::UsableProcessors());
    limits.workerThreads = lm::server::DefaultWorkerThreads(lm::server::UsableProcessors());
    app.add_option("--port", port)->capture_default_str();
    app.add_option("--io-threads", limits.ioThreads)->capture_default_str();
    app.add_option("--threads", limits.workerThreads)->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    lm::server::HttpServer server(limits, [](lm::server::HttpRequest&) {
        return lm::server::HttpResponse{200, "text/plain", "hello"};
    });
    std::cout << "hello_server listening on http://" << host << ":" << server.Bind(host, port) << std::endl;
    std::thread serving([&server] { server.Serve(); });
    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    serving.join();
    return 0;
}
