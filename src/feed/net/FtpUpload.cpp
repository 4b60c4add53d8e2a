#include "feed/net/FtpUpload.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "feed/FeedInfo.h"
#include "feed/net/CurlLibrary.h"
#include "feed/net/SshHostKeys.h"
#include "feed/text/TextRoutines.h"

namespace feed {

namespace {

// The session's view of the transfer, shared with libcurl's callbacks.
struct Session {
    TFTPInfo* Info = nullptr;
    const FtpUploadOptions* Options = nullptr;
    CURL* Handle = nullptr;
    int Stage = kFtpConnecting;
    bool Sftp = false;
    bool SawLogin = false;       // 230 seen, the directory not yet
    bool StoreStarted = false;   // the temporary file may exist on the server
    bool Quiet = false;          // the clean-up after a failure raises no events
    bool CallbackFailed = false; // an event handler threw
    std::string HostKeyError;    // why an SSH host key was refused

    void Raise(int stage, const std::string& directory = {}) {
        if (Quiet || stage <= Stage) return;
        try {
            // A late reply may skip a stage; the events still come in order.
            for (int next = Stage + 1; next <= stage; ++next) {
                Stage = next;
                switch (next) {
                    case kFtpConnected:
                        if (Info->OnConnected) Info->OnConnected(*Info);
                        break;
                    case kFtpLoggedIn:
                        if (Info->OnLoggedIn) Info->OnLoggedIn(*Info, directory);
                        break;
                    case kFtpFileSent:
                        if (Info->OnFileSent) Info->OnFileSent(*Info);
                        break;
                    case kFtpDisconnected:
                        if (Info->OnDisconnected) Info->OnDisconnected(*Info);
                        break;
                    default: break;
                }
            }
        } catch (...) {
            CallbackFailed = true;
        }
    }
};

// The bytes still to be sent.
struct Source {
    std::string_view Bytes;
    size_t Sent = 0;
};

size_t ReadSource(char* buffer, size_t size, size_t count, void* userdata) {
    auto* source = static_cast<Source*>(userdata);
    const size_t n = std::min(size * count, source->Bytes.size() - source->Sent);
    std::memcpy(buffer, source->Bytes.data() + source->Sent, n);
    source->Sent += n;
    return n;
}

// The directory in a 257 reply: the text between the first quote and the
// quote that closes it (a doubled quote stands for one).
std::string DirectoryOf257(std::string_view line) {
    const size_t open = line.find('"');
    if (open == std::string_view::npos) return {};
    std::string directory;
    for (size_t i = open + 1; i < line.size(); ++i) {
        if (line[i] == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
                directory += '"';
                ++i;
                continue;
            }
            break;
        }
        directory += line[i];
    }
    return directory;
}

// The current directory libcurl learnt at login, or an empty text.
std::string EntryPath(CURL* handle) {
    char* path = nullptr;
    if (curl::Library().EasyGetinfo(handle, CURLINFO_FTP_ENTRY_PATH, &path) == CURLE_OK && path) return path;
    return {};
}

// Follows the replies (FTP) and libcurl's notes (SFTP) to tell the stages.
// Commands sent are never looked at beyond their verb: one is the password.
int Trace(CURL*, curl_infotype type, char* data, size_t size, void* userdata) {
    auto* session = static_cast<Session*>(userdata);
    const std::string_view text(data, size);
    if (session->Sftp) {
        // libcurl notes the end of the authentication; the home folder is
        // known by its next note.
        if (type != CURLINFO_TEXT) return 0;
        if (session->SawLogin) session->Raise(kFtpLoggedIn, EntryPath(session->Handle));
        else if (text.find("Authentication complete") != std::string_view::npos) session->SawLogin = true;
        return 0;
    }
    if (type == CURLINFO_HEADER_IN && text.size() >= 4 && text[3] == ' ') {
        const std::string_view code = text.substr(0, 3);
        if (code == "220" && session->Stage < kFtpConnected) {
            session->Raise(kFtpConnected);
        } else if (code == "230") {
            session->SawLogin = true;
        } else if (code == "257" && session->SawLogin && session->Stage < kFtpLoggedIn) {
            session->Raise(kFtpLoggedIn, DirectoryOf257(text));
        }
    } else if (type == CURLINFO_HEADER_OUT) {
        // A server that answers PWD with something else still gets its
        // logged-in event, with no directory, before the next command.
        const bool pwd = text.size() >= 3 && text.substr(0, 3) == "PWD";
        if (session->SawLogin && !pwd && session->Stage < kFtpLoggedIn) session->Raise(kFtpLoggedIn);
        if (text.size() >= 4 && (text.substr(0, 4) == "STOR")) session->StoreStarted = true;
    }
    return 0;
}

// Stops the session once the caller wants it stopped.
int Progress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* session = static_cast<Session*>(userdata);
    if (session->CallbackFailed) return 1;
    const auto& cancelled = session->Options->Cancelled;
    try {
        return cancelled && cancelled() ? 1 : 0;
    } catch (...) {
        return 1;
    }
}

// Checks the SSH server's key; being asked at all means the server answered.
int CheckHostKey(CURL*, const curl_khkey* knownKey, const curl_khkey* foundKey, curl_khmatch match, void* userdata) {
    auto* session = static_cast<Session*>(userdata);
    session->Raise(kFtpConnected);
    (void)knownKey;
    if (match == CURLKHMATCH_OK) return CURLKHSTAT_FINE;
    const SshHostKey key = SshHostKeyOf(foundKey->key, foundKey->len, foundKey->keytype);
    const std::string host = SshKnownHostName(session->Info->Server, session->Info->Port);
    if (match == CURLKHMATCH_MISMATCH) {
        session->HostKeyError = "the host key of " + host + " (" + key.Fingerprint +
                                ") differs from the one recorded for it: refused";
        return CURLKHSTAT_REJECT;
    }
    const FtpUploadOptions& options = *session->Options;
    if (!options.AcceptedHostsFile.empty()) {
        switch (MatchAcceptedHostKey(options.AcceptedHostsFile, host, key)) {
            case HostKeyMatch::Same: return CURLKHSTAT_FINE;
            case HostKeyMatch::Different:
                session->HostKeyError = "the host key of " + host + " (" + key.Fingerprint +
                                        ") differs from the one accepted before: refused";
                return CURLKHSTAT_REJECT;
            case HostKeyMatch::Missing: break;
        }
    }
    bool accepted = false;
    try {
        accepted = options.AcceptUnknownHostKey && options.AcceptUnknownHostKey(host, key.Fingerprint);
    } catch (...) {
        accepted = false;
    }
    if (!accepted) {
        session->HostKeyError = "the host key of " + host + " is unknown (" + key.Fingerprint + "): refused";
        return CURLKHSTAT_REJECT;
    }
    if (!options.AcceptedHostsFile.empty()) RecordAcceptedHostKey(options.AcceptedHostsFile, host, key);
    return CURLKHSTAT_FINE;
}

// Percent-encodes everything in a path but unreserved characters and "/".
std::string EscapePath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

// An SFTP path argument of a quote command, in double quotes.
std::string QuoteSftpPath(std::string_view path) {
    std::string out = "\"";
    for (const char c : path) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool ValidPort(const std::string& port) {
    if (port.empty() || port.size() > 5) return false;
    if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    const long value = std::strtol(port.c_str(), nullptr, 10);
    return value >= 1 && value <= 65535;
}

// The user's first key in ~/.ssh of the kinds OpenSSH makes by default, or an
// empty text (libcurl then looks for id_rsa and id_dsa itself).
std::string DefaultSshKey() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa", "id_dsa"}) {
        const std::string path = std::string(home) + "/.ssh/" + name;
        if (::access(path.c_str(), R_OK) == 0) return path;
    }
    return {};
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl::Library().SlistFreeAll(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

Slist MakeList(const std::vector<std::string>& lines) {
    curl_slist* list = nullptr;
    for (const auto& line : lines) {
        curl_slist* grown = curl::Library().SlistAppend(list, line.c_str());
        if (!grown) {
            curl::Library().SlistFreeAll(list);
            throw std::bad_alloc();
        }
        list = grown;
    }
    return Slist(list);
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl::Library().EasyCleanup(handle); }
};

FtpUploadResult Failure(int stage, std::string error) {
    FtpUploadResult result;
    result.Stage = stage;
    result.Error = std::move(error);
    return result;
}

FtpUploadResult RunUpload(TFTPInfo& info, std::string_view bytes, const FtpUploadOptions& options) {
    info.Path = std::string(TrimControls(info.Path));
    if (!info.Path.empty() && info.Path.back() != '/') info.Path += '/';

    const std::string protocol = info.Protocol.empty() ? kFtpProtocolFtp : info.Protocol;
    const bool sftp = protocol == kFtpProtocolSftp;
    const bool ftps = protocol == kFtpProtocolFtps;

    // Names that would leave the folder, or break a command line, are refused
    // before anything is sent: the session fails as a store would.
    if (info.Filename.empty() || info.Filename.find('/') != std::string::npos || info.Filename == "." ||
        info.Filename == ".." || HasLineBreakOrNul(info.Filename) || HasLineBreakOrNul(info.Path))
        return Failure(kFtpLoggedIn, "the file name is empty or holds a \"/\" or a line break");
    if (info.Server.empty() || HasLineBreakOrNul(info.Server) ||
        info.Server.find_first_of("/?#@ ") != std::string::npos)
        return Failure(kFtpConnecting, "no valid server name");
    if (!info.Port.empty() && !ValidPort(info.Port)) return Failure(kFtpConnecting, "the port is not a number from 1 to 65535");

    const curl::Api& api = curl::Library();
    if (!api.Ready) return Failure(kFtpConnecting, "the transfer library (libcurl) could not be loaded");
    std::unique_ptr<CURL, EasyDeleter> owner(api.EasyInit());
    if (!owner) return Failure(kFtpConnecting, "the transfer library could not be initialised");
    CURL* curl = owner.get();

    Session session;
    session.Info = &info;
    session.Options = &options;
    session.Handle = curl;
    session.Sftp = sftp;

    const std::string temporary = info.Path + "." + info.Filename + ".part";
    const std::string target = info.Path + info.Filename;
    const bool absolute = !info.Path.empty() && info.Path.front() == '/';

    // A host that is an IPv6 address goes into the address in brackets.
    std::string host = info.Server;
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    // FTP addresses are relative to the login folder after the host's "/";
    // SFTP ones are absolute, with "/~/" for the home folder.
    const std::string base = (sftp ? "sftp://" : "ftp://") + host + (sftp && !absolute ? "/~/" : "/");
    const std::string url = base + EscapePath(temporary);

    std::vector<std::string> rename;
    std::vector<std::string> removal;
    if (sftp) {
        auto remote = [&](const std::string& path) { return QuoteSftpPath(absolute ? path : "/~/" + path); };
        // SFTP version 3 servers (OpenSSH's) refuse to rename over an existing
        // file: the old one goes first, an instant before the new one takes
        // its name. Either way no reader ever sees half a file.
        rename = {"*rm " + remote(target), "rename " + remote(temporary) + " " + remote(target)};
        removal = {"*rm " + remote(temporary)};
    } else {
        rename = {"RNFR " + temporary, "RNTO " + target};
        removal = {"*DELE " + temporary};
    }
    const Slist renameList = MakeList(rename);

    Source source{bytes, 0};
    char errorBuffer[CURL_ERROR_SIZE] = {};

    api.EasySetopt(curl, CURLOPT_URL, url.c_str());
    api.EasySetopt(curl, CURLOPT_PROTOCOLS_STR, sftp ? "sftp" : "ftp");
    if (!info.Port.empty()) api.EasySetopt(curl, CURLOPT_PORT, std::strtol(info.Port.c_str(), nullptr, 10));
    if (!info.Username.empty()) api.EasySetopt(curl, CURLOPT_USERNAME, info.Username.c_str());
    if (!info.Password.empty())
        api.EasySetopt(curl, CURLOPT_PASSWORD, info.Password.c_str());
    else if (options.UseNetrc)
        api.EasySetopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
    api.EasySetopt(curl, CURLOPT_UPLOAD, 1L);
    api.EasySetopt(curl, CURLOPT_READFUNCTION, &ReadSource);
    api.EasySetopt(curl, CURLOPT_READDATA, &source);
    api.EasySetopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    api.EasySetopt(curl, CURLOPT_POSTQUOTE, renameList.get());
    api.EasySetopt(curl, CURLOPT_CONNECTTIMEOUT, options.ConnectTimeoutSeconds);
    api.EasySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api.EasySetopt(curl, CURLOPT_LOW_SPEED_TIME, options.StallSeconds);
    api.EasySetopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, options.StallSeconds);
    api.EasySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.EasySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    api.EasySetopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    api.EasySetopt(curl, CURLOPT_XFERINFODATA, &session);
    api.EasySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    // The trace goes to Trace only, which keeps nothing of what it is shown.
    api.EasySetopt(curl, CURLOPT_DEBUGFUNCTION, &Trace);
    api.EasySetopt(curl, CURLOPT_DEBUGDATA, &session);
    api.EasySetopt(curl, CURLOPT_VERBOSE, 1L);
    std::string publicKey;
    if (sftp) {
        const std::string knownHosts =
            !options.KnownHostsFile.empty() ? options.KnownHostsFile
                                            : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") +
                                                  "/.ssh/known_hosts";
        api.EasySetopt(curl, CURLOPT_SSH_KNOWNHOSTS, knownHosts.c_str());
        api.EasySetopt(curl, CURLOPT_SSH_KEYFUNCTION, &CheckHostKey);
        api.EasySetopt(curl, CURLOPT_SSH_KEYDATA, &session);
        api.EasySetopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, 0L);
        const std::string privateKey = !options.SshKeyFile.empty() ? options.SshKeyFile : DefaultSshKey();
        if (!privateKey.empty()) {
            // Without its public half beside it, libssh2 derives it from the private key.
            publicKey = ::access((privateKey + ".pub").c_str(), R_OK) == 0 ? privateKey + ".pub" : std::string();
            api.EasySetopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, privateKey.c_str());
            api.EasySetopt(curl, CURLOPT_SSH_PUBLIC_KEYFILE, publicKey.c_str());
        }
    } else {
        // STOR goes to the whole path at once, without changing folders.
        api.EasySetopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        if (info.Mode == "port")
            api.EasySetopt(curl, CURLOPT_FTPPORT, "-");
        else
            api.EasySetopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
        if (ftps) {
            api.EasySetopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            api.EasySetopt(curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
            if (!options.CaFile.empty()) api.EasySetopt(curl, CURLOPT_CAINFO, options.CaFile.c_str());
        }
    }

    const CURLcode code = api.EasyPerform(curl);
    if (code == CURLE_OK && !session.CallbackFailed) {
        // The connection closes (QUIT) when the handle goes.
        session.Raise(kFtpFileSent, sftp ? EntryPath(curl) : std::string());
        owner.reset();
        session.Raise(kFtpDisconnected);
        FtpUploadResult result;
        result.Ok = !session.CallbackFailed;
        result.Stage = session.Stage;
        return result;
    }

    std::string error = !session.HostKeyError.empty() ? session.HostKeyError
                        : errorBuffer[0] != '\0'        ? std::string(errorBuffer)
                                                        : std::string(api.EasyStrerror(code));
    if (session.CallbackFailed) error = "the session was stopped by an error in its progress report";
    // A failure right after an SFTP login, before libcurl said more.
    if (sftp && session.SawLogin) session.Raise(kFtpLoggedIn, EntryPath(curl));
    const int stage = session.Stage;

    // A temporary file the server may hold is removed, unless the session was
    // stopped or timed out: then it ends now, and the next upload overwrites it.
    const bool stopped = code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_OPERATION_TIMEDOUT;
    if ((session.StoreStarted || (sftp && stage >= kFtpLoggedIn)) && !stopped) {
        session.Quiet = true;
        const Slist removalList = MakeList(removal);
        api.EasySetopt(curl, CURLOPT_URL, base.c_str());
        api.EasySetopt(curl, CURLOPT_UPLOAD, 0L);
        api.EasySetopt(curl, CURLOPT_NOBODY, 1L);
        api.EasySetopt(curl, CURLOPT_POSTQUOTE, nullptr);
        api.EasySetopt(curl, CURLOPT_QUOTE, removalList.get());
        api.EasySetopt(curl, CURLOPT_ERRORBUFFER, nullptr);
        api.EasyPerform(curl);
        api.EasySetopt(curl, CURLOPT_QUOTE, nullptr);
    }
    return Failure(stage, std::move(error));
}

}  // namespace

FtpUploadResult TFTPInfo::Upload(std::string_view bytes, const FtpUploadOptions& options) {
    try {
        return RunUpload(*this, bytes, options);
    } catch (const std::bad_alloc&) {
        return Failure(kFtpConnecting, "out of memory");
    } catch (...) {
        return Failure(kFtpConnecting, "unexpected error");
    }
}

}  // namespace feed
