#pragma once
// What an upload session is told and what it reports. The session itself is
// TFTPInfo::Upload (feed/FeedInfo.h).

#include <functional>
#include <string>

namespace feed {

// How far a session got: each stage is reached when its event is raised.
enum FtpStage : int {
    kFtpConnecting = 0,    // nothing reached yet
    kFtpConnected = 1,     // the server answered, login not done
    kFtpLoggedIn = 2,      // logged in, current directory known
    kFtpFileSent = 3,      // the file is complete under its name
    kFtpDisconnected = 4,  // the session is closed
};

// The protocol names a destination stores; a missing or unknown one reads as "ftp".
inline constexpr const char* kFtpProtocolFtp = "ftp";
inline constexpr const char* kFtpProtocolFtps = "ftps";  // FTP with explicit TLS
inline constexpr const char* kFtpProtocolSftp = "sftp";

struct FtpUploadResult {
    bool Ok = false;
    // The last stage reached. A file name refused before connecting counts as
    // a failed store (kFtpLoggedIn), though no event was raised.
    int Stage = kFtpConnecting;
    std::string Error;           // the transport's description of the failure, empty on success
    explicit operator bool() const { return Ok; }
};

struct FtpUploadOptions {
    // Seconds allowed for the connection, and for any wait without progress
    // (no data moved, no reply) before the session is given up.
    long ConnectTimeoutSeconds = 20;
    long StallSeconds = 30;
    // Asked about once a second; true stops the session as a failure.
    std::function<bool()> Cancelled;
    // Certificate authorities for FTPS in a PEM file; empty: the system's.
    std::string CaFile;
    // Known SSH host keys; empty: ~/.ssh/known_hosts.
    std::string KnownHostsFile;
    // The program's own file of host keys the user accepted; empty: none.
    std::string AcceptedHostsFile;
    // Asked when the SFTP server's key is in neither file, with the host and
    // the key's SHA256 fingerprint; true accepts it and records it in
    // AcceptedHostsFile. Unset: unknown keys are refused.
    std::function<bool(const std::string& host, const std::string& fingerprint)> AcceptUnknownHostKey;
    // An SSH private key to log in with (its public half beside it with
    // ".pub"); empty: libcurl's defaults from ~/.ssh, then the password.
    std::string SshKeyFile;
    // Take the password from ~/.netrc when the destination has none.
    bool UseNetrc = false;
};

}  // namespace feed
