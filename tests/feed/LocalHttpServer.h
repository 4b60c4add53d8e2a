#pragma once
// Runs tests/feed/http_server.py on a free loopback port for the life of the
// object. See the script for the routes it answers.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../support/ServerProcess.h"
#include "../support/TempDir.h"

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

// A suite whose tests share one server over a folder of its own. Its
// SetUpTestSuite calls StartServer with the files the server is to hold.
class HttpServerSuite : public ::testing::Test {
protected:
    static void StartServer(const std::vector<std::pair<std::string, std::string>>& files = {}) {
        dataDir_ = new test_support::TempDir();
        for (const auto& [name, bytes] : files) dataDir_->File(name, bytes);
        server_ = new LocalHttpServer(dataDir_->Path().string());
    }

    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        delete dataDir_;
        dataDir_ = nullptr;
    }

    static std::string Url(const std::string& path) { return server_->Url(path); }

    static inline test_support::TempDir* dataDir_ = nullptr;
    static inline LocalHttpServer* server_ = nullptr;
};

}  // namespace feed::test
