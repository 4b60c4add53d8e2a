#pragma once
// A test server run as a child process on a free loopback port: the program
// prints its port on the first line of its standard output and exits when its
// standard input reaches end of file, so it goes away with the test process
// even when that one dies. The object ends it by pid when it goes.

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace feed::test {

// Keeps libcurl from sending loopback requests through a proxy named in the
// environment: the tests talk to 127.0.0.1 and nothing else.
inline void BypassProxiesForLoopback() {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

class ServerProcess {
public:
    // Starts args[0] with the other args; throws std::runtime_error naming
    // `what` when it cannot be started or does not report its port in time.
    ServerProcess(std::vector<std::string> args, const std::string& what) {
        BypassProxiesForLoopback();
        int toChild[2];
        int fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            throw std::runtime_error("pipe failed");
        }
        // Everything the child needs is prepared before fork: after it, only
        // async-signal-safe calls are allowed there.
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);

        pid_ = fork();
        if (pid_ == 0) {
            // dup2 clears close-on-exec on the copies, so only these survive exec.
            if (dup2(toChild[0], STDIN_FILENO) < 0 || dup2(fromChild[1], STDOUT_FILENO) < 0) _exit(127);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        stdinOfServer_ = toChild[1];
        stdoutOfServer_ = fromChild[0];
        if (pid_ < 0) {
            Stop();
            throw std::runtime_error("fork failed");
        }
        port_ = ReadPort();
        if (port_ <= 0) {
            Stop();
            throw std::runtime_error("the local " + what + " did not start: " + args[args.size() > 1 ? 1 : 0]);
        }
    }

    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { Stop(); }

    int Port() const { return port_; }

private:
    // The port from the first line the server prints, or 0 when none comes
    // within a generous start-up time.
    int ReadPort() const {
        std::string line;
        for (;;) {
            pollfd pfd{stdoutOfServer_, POLLIN, 0};
            const int ready = poll(&pfd, 1, 15000);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return 0;
            char c;
            const ssize_t got = read(stdoutOfServer_, &c, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return 0;
            if (c == '\n') break;
            line.push_back(c);
        }
        return std::atoi(line.c_str());
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
        if (stdinOfServer_ >= 0) close(stdinOfServer_);
        if (stdoutOfServer_ >= 0) close(stdoutOfServer_);
        stdinOfServer_ = -1;
        stdoutOfServer_ = -1;
    }

    pid_t pid_ = -1;
    int stdinOfServer_ = -1;
    int stdoutOfServer_ = -1;
    int port_ = 0;
};

// A loopback port that nothing listens on: bound to find a free one, then closed.
inline int ClosedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

}  // namespace feed::test
