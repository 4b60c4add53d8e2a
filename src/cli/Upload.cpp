/*
 * Carries out the command-line upload: the target address is parsed into FTP settings, the feed is
 * checked for missing required data, and then UploadFeed sends it. Address errors exit with 64, a
 * missing file name or a failed upload with 8, an incomplete feed with 6 unless forced, and
 * success with 0. The parsed target replaces the feed's own FTP settings, and the password and
 * known-hosts file come from the environment, with ~/.netrc also enabled. With Verbose set, the
 * connection stages are logged to stderr, each line after a local timestamp.
 */
#include "cli/Upload.h"

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "feed/FeedModel.h"
#include "feed/Validation.h"
#include "feed/net/FtpSessionLog.h"
#include "feed/text/TextRoutines.h"

namespace quorvane::cli {

namespace {

constexpr int kExitIncomplete = 6;
constexpr int kExitUploadFailed = 8;
constexpr int kExitUsage = 64;
constexpr const char* kNoFile = "the address names no file";

// Gives the value of one hex digit in either case, or -1 for any other character.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text with %XX sequences decoded; a "%" not followed by two hex digits stays.
std::string PercentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Needs two more characters after the % and both must be hex: "a%20b" gives "a b", while
        // "100%" and "%4g" are copied as they are.
        if (text[i] == '%' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The destination an upload address names, or nothing (with the reason) when
// it is not one.
std::optional<feed::TFTPInfo> ParseTarget(const std::string& url, std::string& reason) {
    feed::TFTPInfo info;
    // Only the text before the first "://" is taken as the scheme.
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) {
        reason = "the address must start with ftp://, ftps:// or sftp://";
        return std::nullopt;
    }
    const std::string scheme = url.substr(0, schemeEnd);
    if (feed::SameText(scheme, "ftp")) info.Protocol = feed::kFtpProtocolFtp;
    else if (feed::SameText(scheme, "ftps")) info.Protocol = feed::kFtpProtocolFtps;
    else if (feed::SameText(scheme, "sftp")) info.Protocol = feed::kFtpProtocolSftp;
    else {
        reason = "the address must start with ftp://, ftps:// or sftp://";
        return std::nullopt;
    }
    const std::string rest = url.substr(schemeEnd + 3);
    // The first slash after the scheme ends the host part, so an address without one has no file.
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) {
        reason = kNoFile;
        return std::nullopt;
    }
    std::string authority = rest.substr(0, slash);
    const std::string path = rest.substr(slash + 1);
    // The last @ splits off the user, so an @ inside the user name stays part of it; a colon in
    // the user part would be an inline password and is refused.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        const std::string user = authority.substr(0, at);
        if (user.find(':') != std::string::npos) {
            reason = "a password does not belong in the address: use QUORVANE_PASSWORD or ~/.netrc";
            return std::nullopt;
        }
        info.Username = PercentDecode(user);
        authority = authority.substr(at + 1);
    }
    // A bracketed host such as "[::1]:2121" gives Server "::1" and Port "2121"; anything after ]
    // other than a colon and a port is refused.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) {
            reason = "the host is not closed by \"]\"";
            return std::nullopt;
        }
        info.Server = authority.substr(1, close - 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                reason = "unexpected text after the host";
                return std::nullopt;
            }
            info.Port = after.substr(1);
        }
    } else {
        // Without brackets, the first colon starts the port: "host:21" gives Server "host" and
        // Port "21", and with no colon Port is left unset.
        const size_t colon = authority.find(':');
        info.Server = authority.substr(0, colon);
        if (colon != std::string::npos) info.Port = authority.substr(colon + 1);
    }
    if (info.Server.empty()) {
        reason = "the address names no host";
        return std::nullopt;
    }
    // Decoding comes before the split, so an encoded %2F becomes a folder separator; the path
    // "a/b/feed.xml" gives Filename "feed.xml" and folder "a/b/".
    std::string remote = PercentDecode(path);
    const size_t last = remote.rfind('/');
    info.Filename = last == std::string::npos ? remote : remote.substr(last + 1);
    std::string folder = last == std::string::npos ? std::string() : remote.substr(0, last + 1);
    // For sftp, the folder "a/b/" becomes "/a/b/", "~/a/" becomes "a/" and no folder becomes "/";
    // ftp and ftps keep the folder as written.
    if (info.Protocol == feed::kFtpProtocolSftp) {
        // As in any sftp:// address, the path is absolute unless it starts with "~/".
        if (folder.rfind("~/", 0) == 0) folder = folder.substr(2);
        else folder = "/" + folder;
    }
    info.Path = folder;
    // An address ending in a slash names a folder, not a file.
    if (info.Filename.empty()) {
        reason = kNoFile;
        return std::nullopt;
    }
    return info;
}

// Gives local time to the second in the form YYYY-MM-DDTHH:MM:SS, without a zone; 32 bytes hold it
// with room to spare.
std::string IsoNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

void LogLines(bool verbose, const std::vector<std::string>& lines) {
    if (!verbose) return;
    // Each line gets its own timestamp at the moment it is written.
    for (const auto& line : lines) std::cerr << IsoNow() << line << "\n";
}

}  // namespace

int Upload(const UploadRequest& request, feed::TFeed& feed) {
    std::string reason;
    std::optional<feed::TFTPInfo> target = ParseTarget(request.Target, reason);
    // Only a missing file name counts as an upload failure; every other address problem is a usage
    // error.
    if (!target && reason == kNoFile) {
        // As a destination without a file name fails in the editor.
        std::cerr << feed::FtpFailureStatus(feed::kFtpLoggedIn) << ": " << reason << "\n";
        return kExitUploadFailed;
    }
    if (!target) {
        std::cerr << "quorvane-cli: " << request.Target << ": " << reason << "\n";
        return kExitUsage;
    }
    const std::string problems = feed::FeedValidationProblems(feed);
    // Validation problems block the upload unless Force is set, in which case the upload goes
    // ahead despite them.
    if (!problems.empty() && !request.Force) {
        std::string lines;
        for (size_t i = 0; i < problems.size(); ++i) {
            // Drops the CR of each CRLF, so the problem list prints with plain line feeds.
            if (problems[i] == '\r' && i + 1 < problems.size() && problems[i + 1] == '\n') continue;
            lines.push_back(problems[i]);
        }
        std::cout << lines << "\n" << std::flush;
        return kExitIncomplete;
    }

    feed::TFTPInfo& ftp = feed.FeedInfo->FeedFtp;
    // The parsed target is copied over the feed's own FTP settings first, and the transfer mode
    // and password are then set on top of it.
    ftp.CopyFrom(*target);
    ftp.Mode = request.Active ? "port" : "pasv";
    // The password is set only when the variable exists; UseNetrc below also lets ~/.netrc supply
    // credentials.
    if (const char* password = std::getenv("QUORVANE_PASSWORD")) ftp.Password = password;

    feed::FtpUploadOptions options;
    options.UseNetrc = true;
    options.CaFile = request.CaFile;
    // An empty QUORVANE_KNOWN_HOSTS counts as unset.
    if (const char* knownHosts = std::getenv("QUORVANE_KNOWN_HOSTS"); knownHosts && *knownHosts)
        options.KnownHostsFile = knownHosts;

    const bool verbose = request.Verbose;
    LogLines(verbose, feed::FtpOpeningLines(ftp));
    // Each stage callback captures only the verbose flag and logs that stage's lines, so without
    // Verbose they print nothing.
    ftp.OnConnected = [verbose](feed::TFTPInfo&) { LogLines(verbose, feed::FtpStageLines(feed::kFtpConnected)); };
    ftp.OnLoggedIn = [verbose](feed::TFTPInfo&, const std::string& directory) {
        LogLines(verbose, feed::FtpStageLines(feed::kFtpLoggedIn, directory));
    };
    ftp.OnFileSent = [verbose](feed::TFTPInfo&) { LogLines(verbose, feed::FtpStageLines(feed::kFtpFileSent)); };
    ftp.OnDisconnected = [verbose](feed::TFTPInfo&) {
        LogLines(verbose, feed::FtpStageLines(feed::kFtpDisconnected));
    };

    const feed::FtpUploadResult result = feed.UploadFeed(options);
    if (result) {
        LogLines(verbose, {feed::kFtpSuccessLine});
        return 0;
    }
    LogLines(verbose, feed::FtpFailureLines(result.Stage));
    std::string status = feed::FtpFailureStatus(result.Stage);
    // Falls back to a generic status when the failed stage has none of its own.
    if (status.empty()) status = "Upload Failed";
    std::cerr << status << ": " << result.Error << "\n";
    return kExitUploadFailed;
}

}  // namespace quorvane::cli
