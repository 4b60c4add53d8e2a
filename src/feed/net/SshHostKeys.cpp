/*
 * Turns an SSH host key, as libcurl hands it over, into a type, base64 text and SHA-256
 * fingerprint, and keeps a known_hosts-style file of keys the user accepted. SshHostKeyOf works
 * from the raw blob in both cases: text is decoded and raw bytes are encoded, so Base64 and
 * Fingerprint describe the same bytes. The digest and the base64 coding are computed here, without
 * a crypto library. MatchAcceptedHostKey and RecordAcceptedHostKey share only the "host type
 * base64" line format, which SshKnownHostName and the SshHostKey fields fill.
 */
#include "feed/net/SshHostKeys.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace feed {

namespace {

// The standard base64 alphabet. A character's index is the 6-bit value it stands for, and both
// EncodeBase64 and DecodeBase64 rely on that.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One constant for each of the 64 rounds of the compression loop in Sha256; round i adds kRound[i]
// into t1.
constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Right rotation of a 32-bit word. Callers pass n from 2 to 25, so neither shift reaches 32.
uint32_t Rotate(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The type name a key blob starts with (a 32-bit length and the name), or an
// empty text when the blob is too short.
std::string TypeInBlob(const std::string& blob) {
    if (blob.size() < 4) return {};
    // A big-endian length prefix, as the SSH wire format writes strings. Example: the bytes 00 00
    // 00 0b followed by "ssh-ed25519" give a length of 11 and that name.
    const uint32_t length = (uint32_t(uint8_t(blob[0])) << 24) | (uint32_t(uint8_t(blob[1])) << 16) |
                            (uint32_t(uint8_t(blob[2])) << 8) | uint32_t(uint8_t(blob[3]));
    // A zero length, a length over 64, or one that runs past the blob means the bytes carry no
    // readable name, and the caller falls back to libcurl's type.
    if (length == 0 || length > 64 || blob.size() < 4 + length) return {};
    return blob.substr(4, length);
}

// Maps libcurl's key type code to its known_hosts name; any code not listed gives "unknown".
std::string TypeOfCurl(int type) {
    switch (type) {
        case CURLKHTYPE_RSA: return "ssh-rsa";
        case CURLKHTYPE_DSS: return "ssh-dss";
        case CURLKHTYPE_ECDSA: return "ecdsa-sha2-nistp256";
        case CURLKHTYPE_ED25519: return "ssh-ed25519";
        default: return "unknown";
    }
}

}  // namespace

std::string Sha256(const std::string& bytes) {
    std::array<uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // The input is copied so the padding can be appended to it; the bit length is taken from the
    // input before padding.
    std::string data = bytes;
    const uint64_t bits = uint64_t(bytes.size()) * 8;
    // Padding is a 0x80 byte, then zeros until 8 bytes short of a 64-byte boundary, then the bit
    // length big-endian. Example: 3 input bytes become 4, are padded to 56, and plus 8 make one
    // block; 56 input bytes need two blocks (128 bytes).
    data += char(0x80);
    while (data.size() % 64 != 56) data += char(0);
    for (int i = 7; i >= 0; --i) data += char((bits >> (8 * i)) & 0xff);
    for (size_t block = 0; block < data.size(); block += 64) {
        std::array<uint32_t, 64> w{};
        // The first 16 schedule words are the block's bytes read big-endian; the loop below
        // extends them to 64.
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t(uint8_t(data[block + 4 * i])) << 24) | (uint32_t(uint8_t(data[block + 4 * i + 1])) << 16) |
                   (uint32_t(uint8_t(data[block + 4 * i + 2])) << 8) | uint32_t(uint8_t(data[block + 4 * i + 3]));
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        // A working copy of the eight state words; after 64 rounds it is added back into h at the
        // end of the block.
        auto v = h;
        for (int i = 0; i < 64; ++i) {
            const uint32_t s1 = Rotate(v[4], 6) ^ Rotate(v[4], 11) ^ Rotate(v[4], 25);
            const uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const uint32_t t1 = v[7] + s1 + ch + kRound[i] + w[i];
            const uint32_t s0 = Rotate(v[0], 2) ^ Rotate(v[0], 13) ^ Rotate(v[0], 22);
            const uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            const uint32_t t2 = s0 + maj;
            // Each round shifts the eight words down one place, with new values entering at
            // positions 0 and 4.
            v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
        }
        for (int i = 0; i < 8; ++i) h[i] += v[i];
    }
    std::string digest;
    // The digest is the eight state words written big-endian, 32 bytes in all.
    for (const uint32_t word : h)
        for (int shift = 24; shift >= 0; shift -= 8) digest += char((word >> shift) & 0xff);
    return digest;
}

std::string EncodeBase64(const std::string& bytes, bool padded) {
    std::string out;
    size_t i = 0;
    // Each full group of 3 bytes becomes 4 characters.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += kBase64[(n >> 6) & 63];
        out += kBase64[n & 63];
    }
    // One or two leftover bytes give 2 or 3 characters, followed by "==" or "=" when padded.
    // Example: "Ma" gives "TWE", or "TWE=" padded; "M" gives "TQ", or "TQ==" padded.
    const size_t left = bytes.size() - i;
    if (left > 0) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (left == 2) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        if (left == 2) out += kBase64[(n >> 6) & 63];
        if (padded) out += left == 2 ? "=" : "==";
    }
    return out;
}

std::string DecodeBase64(const std::string& text) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text) {
        // Characters outside the alphabet, including '=' and NUL, are skipped rather than failing
        // the decode.
        const char* at = c ? std::char_traits<char>::find(kBase64, 64, c) : nullptr;
        if (!at) continue;
        // Older bits shift off the top of the 32-bit buffer. This does no harm, because at most 13
        // pending bits are ever read.
        buffer = (buffer << 6) | uint32_t(at - kBase64);
        bits += 6;
        // A byte is emitted whenever 8 bits are pending, and bits left over at the end are
        // dropped. Example: "TQ" is 12 bits; it emits 'M' and drops 4 bits.
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xff);
        }
    }
    return out;
}

SshHostKey SshHostKeyOf(const char* key, std::size_t length, int curlType) {
    SshHostKey result;
    std::string blob;
    if (key) {
        // A zero length means NUL-terminated base64 text.
        if (length == 0) {
            result.Base64 = key;
            blob = DecodeBase64(result.Base64);
        } else {
            // Raw bytes are re-encoded with padding, the form the accepted-keys lines hold.
            blob.assign(key, length);
            result.Base64 = EncodeBase64(blob, true);
        }
    }
    // The name inside the blob takes precedence over libcurl's code. A null key leaves the blob
    // empty, so the type then comes only from curlType.
    result.Type = TypeInBlob(blob);
    if (result.Type.empty()) result.Type = TypeOfCurl(curlType);
    // The fingerprint covers the decoded blob, in unpadded base64 behind "SHA256:".
    result.Fingerprint = "SHA256:" + EncodeBase64(Sha256(blob), false);
    return result;
}

std::string SshKnownHostName(const std::string& server, const std::string& port) {
    // Example: server "host" with port "2222" gives "[host]:2222". An empty port counts as 22.
    if (port.empty() || port == "22") return server;
    return "[" + server + "]:" + port;
}

HostKeyMatch MatchAcceptedHostKey(const std::string& file, const std::string& host, const SshHostKey& key) {
    std::ifstream in(file);
    // A file that is absent or cannot be read counts as holding no key.
    if (!in) return HostKeyMatch::Missing;
    HostKeyMatch found = HostKeyMatch::Missing;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, type, base64;
        // Lines with fewer than three fields are skipped and extra fields are ignored. Host and
        // type must match exactly; hashed names and wildcards are not recognised.
        if (!(fields >> name >> type >> base64) || name != host || type != key.Type) continue;
        // An exact match wins even after a differing line of the same type, so Different is
        // returned only when no line matches.
        if (base64 == key.Base64) return HostKeyMatch::Same;
        found = HostKeyMatch::Different;
    }
    return found;
}

bool RecordAcceptedHostKey(const std::string& file, const std::string& host, const SshHostKey& key) {
    // The key is appended rather than the file rewritten. Mode 0600 applies only when the file is
    // created.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string line = host + " " + key.Type + " " + key.Base64 + "\n";
    // A short write counts as a failure. The descriptor is closed whether or not the write
    // succeeded.
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    return ::close(fd) == 0 && written;
}

}  // namespace feed
