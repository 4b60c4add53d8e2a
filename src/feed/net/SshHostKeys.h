#pragma once
// SSH host keys: their fingerprints, and the program's own file of keys the
// user accepted (one "host type base64" line per key, as in known_hosts).

#include <cstddef>
#include <string>

namespace feed {

struct SshHostKey {
    std::string Type;         // "ssh-ed25519", "ecdsa-sha2-nistp256", ...
    std::string Base64;       // the key blob in base64
    std::string Fingerprint;  // "SHA256:" + unpadded base64 of the blob's SHA-256
};

// The key from what libcurl hands over: base64 text when `length` is 0, else
// the raw blob of that length. `curlType` names the type when the blob does not.
SshHostKey SshHostKeyOf(const char* key, std::size_t length, int curlType);

// The name known_hosts files use for a server: "host", or "[host]:port" for
// a port other than 22.
std::string SshKnownHostName(const std::string& server, const std::string& port);

enum class HostKeyMatch { Missing, Same, Different };

// How the file's lines for the host compare with the key; Missing when the
// file cannot be read.
HostKeyMatch MatchAcceptedHostKey(const std::string& file, const std::string& host, const SshHostKey& key);

// Adds the key for the host to the file (created with owner-only access);
// false when it cannot be written.
bool RecordAcceptedHostKey(const std::string& file, const std::string& host, const SshHostKey& key);

// The SHA-256 digest of the bytes (32 bytes).
std::string Sha256(const std::string& bytes);

// Base64 of the bytes, with or without "=" padding; and back (invalid
// characters are skipped).
std::string EncodeBase64(const std::string& bytes, bool padded);
std::string DecodeBase64(const std::string& text);

}  // namespace feed
