/*
 * Turns the raw bytes of a feed into UTF-8 text. DecodeTextBytes chooses the decoding in a fixed
 * order: a byte-order mark, then the zero bytes around an unmarked "<?" that give away UTF-16 or
 * UTF-32, then the encoding named in the XML declaration, and last a UTF-8 validity check that
 * falls back to Windows-1252. The one Windows-1252 table serves DecodeCp1252, UnicodeToCp1252 and
 * NextCodePoint, which reads any byte that starts no valid UTF-8 sequence as Windows-1252.
 * EnsureUtf8 uses that to repair text that mixes both. Other named encodings go through the C
 * library's iconv, which is opened and closed within each call.
 */
#include "feed/text/Encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>

namespace feed {
namespace {

// Windows-1252 0x80..0x9F; the five unassigned bytes keep their C1 code point.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// These five bytes keep their own C1 code point in the table, so UnicodeToCp1252 must not map back
// to them: U+0081 matches entry 1, is refused here, and gives -1.
bool IsUnassigned1252(unsigned char b) {
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// Length of the valid UTF-8 sequence at `pos`, or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s, size_t pos) {
    // pos must be below s.size(); the byte is read before any length check.
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) return 1;
    // Each branch checks `left` before calling cont, so no continuation byte is read past the end.
    const size_t left = s.size() - pos;
    auto cont = [&](size_t i) { return (static_cast<unsigned char>(s[pos + i]) & 0xC0) == 0x80; };
    // 0xC0 and 0xC1 are left out because they could only start overlong encodings of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) return (left >= 2 && cont(1)) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left < 3 || !cont(1) || !cont(2)) return 0;
        const auto b1 = static_cast<unsigned char>(s[pos + 1]);
        if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
        if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
        const auto b1 = static_cast<unsigned char>(s[pos + 1]);
        if (b0 == 0xF0 && b1 < 0x90) return 0;   // overlong
        if (b0 == 0xF4 && b1 >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

// Every byte becomes one code point, so this cannot fail. The extra reserve covers bytes above
// 0x7F, which take two or three UTF-8 bytes.
std::string DecodeCp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char b : bytes) {
        if (b < 0x80) out.push_back(static_cast<char>(b));
        else AppendUtf8(out, Cp1252ToUnicode(b));
    }
    return out;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    // Two bytes make one code unit in the given byte order; i + 1 must be in range.
    auto unit = [&](size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
    };
    size_t i = 0;
    // A trailing odd byte never makes a unit and is dropped.
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t lo = unit(i + 2);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // A pair combines into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = U+1F600.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A high surrogate not followed by a low one becomes U+FFFD, and the unit after it is then
        // read on its own.
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;  // lone surrogate
        AppendUtf8(out, u);
    }
    return out;
}

std::string DecodeUtf32(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    // Up to three trailing bytes that do not fill a unit are ignored.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i + k])); };
        char32_t u = bigEndian ? (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3))
                               : (b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0));
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
        AppendUtf8(out, u);
    }
    return out;
}

// The bytes in an encoding the C library's iconv knows, as UTF-8; nothing when
// iconv does not know the name. A byte sequence the encoding does not define
// becomes U+FFFD, and the decoding goes on after its first byte.
std::optional<std::string> DecodeWithIconv(std::string_view bytes, const std::string& name) {
    const iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    struct Closer {
        iconv_t cd;
        ~Closer() { iconv_close(cd); }
    } closer{cd};
    // The first buffer guesses one and a half times the input plus some slack; room grows it by at
    // least doubling.
    std::string out(bytes.size() + bytes.size() / 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    size_t written = 0;
    auto room = [&](size_t wanted) {
        if (out.size() - written < wanted) out.resize(std::max(out.size() * 2, written + wanted));
    };
    while (inLeft > 0) {
        char* to = out.data() + written;
        size_t toLeft = out.size() - written;
        // iconv moves `in` and `to` forward and lowers both counts as it converts. errno is saved
        // at once, before any later call can change it.
        const size_t result = iconv(cd, &in, &inLeft, &to, &toLeft);
        const int error = errno;
        // Recomputed after every call, failures included, because iconv keeps what it converted
        // before it stopped.
        written = out.size() - toLeft;
        if (result != static_cast<size_t>(-1)) break;
        // E2BIG means only that the output was full: grow the buffer and go on from where iconv
        // stopped.
        if (error == E2BIG) {
            room(out.size() - written + 64);
            continue;
        }
        // EILSEQ: a sequence the encoding does not define; EINVAL: one cut short by the end.
        room(3);
        // The three UTF-8 bytes of U+FFFD, written in place of the bad sequence.
        std::memcpy(out.data() + written, "\xEF\xBF\xBD", 3);
        written += 3;
        // A sequence cut short by the end (EINVAL), or any other error, stops the loop; only
        // EILSEQ goes on to resynchronise.
        if (error != EILSEQ) break;
        // Skip only the first byte of the bad sequence, so the bytes after it get their own chance
        // to decode.
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
    }
    for (;;) {  // what a stateful decoder still holds
        char* to = out.data() + written;
        size_t toLeft = out.size() - written;
        // Null input asks iconv to write what a stateful decoder still holds, growing the buffer
        // on E2BIG as above.
        const size_t result = iconv(cd, nullptr, nullptr, &to, &toLeft);
        const int error = errno;
        written = out.size() - toLeft;
        if (result == static_cast<size_t>(-1) && error == E2BIG) {
            room(out.size() - written + 64);
            continue;
        }
        break;
    }
    // Drops the unused slack so the result holds only converted bytes.
    out.resize(written);
    return out;
}

std::string LowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Latin covers every name decoded with the Windows-1252 table, ASCII and ISO-8859-1 included.
enum class Declared { None, Utf8, Latin, Other };

// The encoding named in an XML declaration at the start of the bytes; for
// Other, its name goes to `other`.
Declared DeclaredEncoding(std::string_view bytes, std::string& other) {
    size_t start = 0;
    while (start < bytes.size() && static_cast<unsigned char>(bytes[start]) <= 32) ++start;
    // Only the first 256 bytes after leading blanks and control characters are searched.
    const std::string_view head = bytes.substr(start, 256);
    if (head.size() < 5 || head[0] != '<' || head[1] != '?') return Declared::None;
    const size_t close = head.find("?>");
    // Lowercased up to "?>", so keys and names match in any case: ENCODING="UTF-8" gives utf-8.
    const std::string decl = LowerAscii(head.substr(0, close == std::string_view::npos ? head.size() : close));
    const size_t key = decl.find("encoding");
    if (key == std::string::npos) return Declared::None;
    // Either quote opens the value, and only the same kind closes it.
    size_t q = decl.find_first_of("\"'", key);
    if (q == std::string::npos) return Declared::None;
    const size_t end = decl.find(decl[q], q + 1);
    if (end == std::string::npos) return Declared::None;
    std::string name = decl.substr(q + 1, end - q - 1);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ' '; }), name.end());
    static const char* const kUtf8[] = {"utf-8", "utf8", "unicode-1-1-utf-8"};
    static const char* const kLatin[] = {
        "windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1",
        "latin-1", "l1", "iso-ir-100", "cp819", "ibm819", "us-ascii", "ascii", "iso646-us",
        "ansi_x3.4-1968"};
    for (const char* n : kUtf8)
        if (name == n) return Declared::Utf8;
    for (const char* n : kLatin)
        if (name == n) return Declared::Latin;
    // Before a name reaches iconv it must be 1 to 40 characters of letters, digits, '-', '_', '.'
    // or ':'.
    if (name.empty() || name.size() > 40) return Declared::None;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' && c != ':')
            return Declared::None;
    // A declaration readable as ASCII is not in a two- or four-byte encoding,
    // whatever it says.
    for (const char* wide : {"utf-16", "utf16", "utf-32", "utf32", "ucs-2", "ucs2", "ucs-4", "ucs4", "unicode"})
        if (name.rfind(wide, 0) == 0) return Declared::None;
    other = name;
    return Declared::Other;
}

}  // namespace

// Encodes by range in one to four bytes: U+20AC gives E2 82 AC. Code points above U+10FFFF are not
// checked.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// pos must be below text.size(). A byte that starts no valid sequence is read alone as
// Windows-1252, so pos always moves at least one byte.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
    const size_t len = Utf8SequenceLength(text, pos);
    const auto b0 = static_cast<unsigned char>(text[pos]);
    if (len == 0) {
        ++pos;
        return Cp1252ToUnicode(b0);
    }
    char32_t cp;
    switch (len) {
        case 1: cp = b0; break;
        // The lead byte's payload bits are masked by sequence length, then six bits are added from
        // each continuation byte.
        case 2: cp = b0 & 0x1F; break;
        case 3: cp = b0 & 0x0F; break;
        default: cp = b0 & 0x07; break;
    }
    for (size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    pos += len;
    return cp;
}

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        // Fast path over ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            uint64_t word;
            // memcpy reads the eight bytes without an aligned load. Any set high bit leaves the
            // fast path for the byte-by-byte check.
            std::memcpy(&word, bytes.data() + i, 8);
            if (word & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= n) break;
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t len = Utf8SequenceLength(bytes, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// Bytes outside 0x80..0x9F are the same code point, as in Latin-1.
char32_t Cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
    return byte;
}

// Gives -1 when no Windows-1252 byte stands for the code point; the 32 high entries are searched
// in order.
int UnicodeToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == cp && !IsUnassigned1252(static_cast<unsigned char>(0x80 + i))) return 0x80 + i;
    }
    return -1;
}

std::string DecodeTextBytes(std::string bytes) {
    const std::string_view view(bytes);
    // The mark is dropped, and invalid bytes after it are repaired rather than rejected.
    if (view.substr(0, 3) == "\xEF\xBB\xBF") return EnsureUtf8(bytes.erase(0, 3));
    // The UTF-32 little-endian mark begins with the UTF-16 one (FF FE), so it must be checked
    // first.
    if (view.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4)) return DecodeUtf32(view.substr(4), false);
    if (view.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) return DecodeUtf32(view.substr(4), true);
    if (view.substr(0, 2) == "\xFF\xFE") return DecodeUtf16(view.substr(2), false);
    if (view.substr(0, 2) == "\xFE\xFF") return DecodeUtf16(view.substr(2), true);
    // UTF-16 and UTF-32 without a mark still show themselves by the zero bytes around "<?".
    if (view.substr(0, 8) == std::string_view("<\0\0\0?\0\0\0", 8)) return DecodeUtf32(view, false);
    if (view.substr(0, 8) == std::string_view("\0\0\0<\0\0\0?", 8)) return DecodeUtf32(view, true);
    if (view.substr(0, 4) == std::string_view("<\0?\0", 4)) return DecodeUtf16(view, false);
    if (view.substr(0, 4) == std::string_view("\0<\0?", 4)) return DecodeUtf16(view, true);
    std::string other;
    switch (DeclaredEncoding(view, other)) {
        case Declared::Utf8: return EnsureUtf8(std::move(bytes));
        case Declared::Latin: return DecodeCp1252(view);
        case Declared::Other:
            if (std::optional<std::string> text = DecodeWithIconv(view, other)) return std::move(*text);
            break;  // a name iconv does not know: read as if none were given
        case Declared::None: break;
    }
    // Without a usable declaration, valid UTF-8 comes back unchanged and anything else is read
    // entirely as Windows-1252.
    if (IsValidUtf8(view)) return bytes;
    return DecodeCp1252(view);
}

// Valid text comes back as is. Otherwise each valid sequence is kept and each stray byte becomes
// its Windows-1252 character.
std::string EnsureUtf8(std::string text) {
    if (IsValidUtf8(text)) return text;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t before = pos;
        const char32_t cp = NextCodePoint(text, pos);
        // Multi-byte sequences and stray bytes that map above 0x7F are encoded again, which leaves
        // a valid sequence's bytes the same. Plain ASCII bytes are copied.
        if (pos - before > 1 || cp >= 0x80) AppendUtf8(out, cp);
        else out.push_back(text[before]);
    }
    return out;
}

}  // namespace feed
