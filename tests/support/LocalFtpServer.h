#pragma once
// Runs tests/feed/ftp_server.py (pyftpdlib) on a free loopback port for the
// life of the object, with a user whose home is a folder the test gives. See
// the script for the faults it can play.

#include <string>
#include <vector>

#include "ServerProcess.h"

namespace feed::test {

inline constexpr const char* kFtpUser = "publisher";
inline constexpr const char* kFtpPassword = "s3cret-Pa55";

class LocalFtpServer {
public:
    // Starts the server for kFtpUser / kFtpPassword with `home` as the user's
    // folder and the script's options; throws std::runtime_error when it does
    // not report its port in time.
    explicit LocalFtpServer(const std::string& home, const std::vector<std::string>& options = {})
        : process_(Arguments(home, options), "FTP server") {}

    int Port() const { return process_.Port(); }
    std::string PortText() const { return std::to_string(Port()); }

private:
    static std::vector<std::string> Arguments(const std::string& home, const std::vector<std::string>& options) {
        std::vector<std::string> args = {"/usr/bin/python3", std::string(QUORVANE_TEST_DIR) + "/feed/ftp_server.py",
                                         home, kFtpUser, kFtpPassword};
        args.insert(args.end(), options.begin(), options.end());
        return args;
    }

    ServerProcess process_;
};

}  // namespace feed::test
