#pragma once
// Runs tests/feed/http_server.py on a free loopback port for the life of the
// object. See the script for the routes it answers.

#include <string>

#include "../support/ServerProcess.h"

namespace feed::test {

class LocalHttpServer {
public:
    // Starts the server on the files of dataDir; throws std::runtime_error when
    // it cannot be started or does not report its port in time.
    explicit LocalHttpServer(const std::string& dataDir)
        : process_({"/usr/bin/python3", std::string(QUORVANE_TEST_DIR) + "/feed/http_server.py", dataDir},
                   "HTTP server") {}

    int Port() const { return process_.Port(); }

    // "http://127.0.0.1:PORT" followed by path, which starts with "/".
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(Port()) + path; }

private:
    ServerProcess process_;
};

}  // namespace feed::test
