/*
 * Maps an upload session's stage number to the status text and log lines shown for it: the opening
 * of a session, each stage reached, and a failure at a stage. Every function is a pure mapping
 * with no shared state. A number outside the stages each function handles falls to its default
 * branch.
 */
#include "feed/net/FtpSessionLog.h"

#include "feed/FeedInfo.h"

namespace feed {

// The password is never read: its line is always the same six asterisks, so nothing of it, not
// even its length, reaches the log.
std::vector<std::string> FtpOpeningLines(const TFTPInfo& destination) {
    return {" FTP Upload Session Started",
            " Server: " + destination.Server,
            " Username: " + destination.Username,
            " Password: ******",
            " Mode: " + destination.Mode,
            " Path: " + destination.Path,
            " Filename: " + destination.Filename,
            " Connecting to server..."};
}

// Stage 0 and any unknown number read as "Connecting", the status before the server answers.
std::string FtpStageStatus(int stage) {
    switch (stage) {
        case kFtpConnected: return "Logging in";
        case kFtpLoggedIn: return "Sending File";
        case kFtpFileSent: return "Disconnecting";
        case kFtpDisconnected: return "Disconnected";
        default: return "Connecting";
    }
}

std::vector<std::string> FtpStageLines(int stage, const std::string& directory) {
    switch (stage) {
        case kFtpConnected: return {" Connected", " Logging in..."};
        case kFtpLoggedIn: return {" Logged in", " Default Directory: " + directory, " Sending file..."};
        case kFtpFileSent: return {" File sent", " Disconnecting..."};
        case kFtpDisconnected: return {" Disconnected"};
        default: return {};
    }
}

// Stage 4 and any unknown number give an empty text.
std::string FtpFailureStatus(int stage) {
    switch (stage) {
        case kFtpConnecting: return "Unable to connect";
        case kFtpConnected: return "Unable to log in";
        case kFtpLoggedIn: return "Invalid path or filename";
        case kFtpFileSent: return "Error disconnecting";
        default: return {};
    }
}

std::vector<std::string> FtpFailureLines(int stage) {
    switch (stage) {
        case kFtpConnecting: return {" Upload Failed", " Unable to connect"};
        case kFtpConnected: return {" Upload Failed", " Unable to log in"};
        // The log line also names the mode, which the status text for the same stage leaves out.
        case kFtpLoggedIn: return {" Upload Failed", " Invalid path, filename, or mode"};
        case kFtpFileSent: return {" Upload Failed", " Error disconnecting"};
        default: return {" Upload Failed"};
    }
}

}  // namespace feed
