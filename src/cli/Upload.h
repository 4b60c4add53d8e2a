#pragma once
// The upload command of quorvane-cli.

#include <string>

namespace feed {
class TFeed;
}

namespace quorvane::cli {

struct UploadRequest {
    std::string Target;  // ftp://, ftps:// or sftp:// [user@]host[:port]/path/name
    bool Active = false;
    bool Force = false;
    bool Verbose = false;
    std::string CaFile;  // extra certificate authorities for ftps, empty for the system's
};

// Validates, then sends the feed's compact text to the target. Returns 0, 6
// for a feed with missing fields (not sent unless forced), 8 for a failed
// session, 64 for a target that is no upload address.
int Upload(const UploadRequest& request, feed::TFeed& feed);

}  // namespace quorvane::cli
