#pragma once
// Runs the system's sshd on a free loopback port for the life of the object,
// with its own configuration, host key and one authorised client key for the
// user running the tests, all in a folder of the test's. Started only when
// /usr/sbin/sshd exists (Debian's openssh-server); ended by its pid.

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/LocalFtpServer.h"

namespace feed::test {

inline constexpr const char* kSshd = "/usr/sbin/sshd";

inline bool HaveSshd() { return access(kSshd, X_OK) == 0; }

class LocalSshServer {
public:
    // Makes keys and configuration under `folder` and starts sshd; throws
    // std::runtime_error when that fails.
    explicit LocalSshServer(const std::string& folder) : folder_(folder) {
        const passwd* user = getpwuid(getuid());
        if (!user) throw std::runtime_error("no name for the user running the tests");
        user_ = user->pw_name;
        // sshd refuses to start without its privilege separation folder.
        if (access("/run/sshd", F_OK) != 0 && mkdir("/run/sshd", 0755) != 0)
            throw std::runtime_error("/run/sshd is missing and cannot be made");
        Run("ssh-keygen -q -t ed25519 -N '' -C test-host -f '" + HostKey() + "'");
        Run("ssh-keygen -q -t ed25519 -N '' -C test-client -f '" + ClientKey() + "'");
        Run("cp '" + ClientKey() + ".pub' '" + folder_ + "/authorized_keys'");
        port_ = ClosedLoopbackPort();
        std::ofstream config(folder_ + "/sshd_config");
        config << "Port " << port_ << "\nListenAddress 127.0.0.1\nHostKey " << HostKey() << "\nPidFile " << folder_
               << "/sshd.pid\nAuthorizedKeysFile " << folder_
               << "/authorized_keys\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                  "KbdInteractiveAuthentication no\nPubkeyAuthentication yes\nPermitRootLogin yes\nAllowUsers "
               << user_ << "\nSubsystem sftp internal-sftp\nLogLevel ERROR\n";
        config.close();

        std::vector<std::string> args = {kSshd, "-D", "-E", folder_ + "/sshd.log", "-f", folder_ + "/sshd_config"};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (!WaitUntilListening()) {
            Stop();
            throw std::runtime_error("sshd did not start");
        }
    }

    LocalSshServer(const LocalSshServer&) = delete;
    LocalSshServer& operator=(const LocalSshServer&) = delete;
    ~LocalSshServer() { Stop(); }

    std::string PortText() const { return std::to_string(port_); }
    const std::string& User() const { return user_; }
    std::string ClientKey() const { return folder_ + "/client_ed25519"; }
    std::string HostKey() const { return folder_ + "/host_ed25519"; }
    // A known_hosts line for this server.
    std::string KnownHostsLine() const {
        std::ifstream in(HostKey() + ".pub");
        std::string type, key;
        in >> type >> key;
        return "[127.0.0.1]:" + PortText() + " " + type + " " + key + "\n";
    }
    // The host key's fingerprint as ssh-keygen shows it ("SHA256:...").
    std::string HostKeyFingerprint() const {
        const std::string out = folder_ + "/fingerprint";
        Run("ssh-keygen -l -E sha256 -f '" + HostKey() + ".pub' > '" + out + "'");
        std::ifstream in(out);
        std::string bits, fingerprint;
        in >> bits >> fingerprint;
        return fingerprint;
    }

private:
    static void Run(const std::string& command) {
        if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    }

    bool WaitUntilListening() const {
        for (int i = 0; i < 100; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port_));
            const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            close(fd);
            if (up) return true;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
    }

    std::string folder_;
    std::string user_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace feed::test
