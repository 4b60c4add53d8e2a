/*
 * Covers ASCII-case comparison and lookup, finding and removing characters XML forbids, the two
 * numeric-reference layers, markup escaping, base64 and Boolean parsing. EncodeNumericRefs turns
 * every non-ASCII character into one "&#n;". DecodeNumericRefs reverses that with a single
 * left-to-right pass, and falls back to the whole-text replace passes only when a decoded
 * character could spell a new reference. Both decoders read each reference through ReadNumericRef,
 * which chains ReferenceValue and ReferencedCharacter. The forbidden-character search uses the
 * sixteen-byte scanners of Scan.h to skip runs of ordinary bytes.
 */
#include "feed/text/TextRoutines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cctype>
#include <optional>

#include "feed/text/Encoding.h"
#include "feed/text/Scan.h"

#ifndef QUORVANE_FILE_VERSION
#define QUORVANE_FILE_VERSION "1.0.2.0"
#endif

namespace feed {
namespace {

// Folds only ASCII capitals; bytes from 128 up pass unchanged, so UTF-8 sequences compare byte for
// byte.
char LowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Characters that can take part in the spelling of a reference; a decoded
// character of this set may form a new reference with its neighbours.
bool CanFormReference(char32_t c) {
    // The c < 128 guard keeps std::isxdigit within the range it accepts; together with 'x', 'X',
    // '&', '#' and ';' this covers every character a reference can be spelled with.
    return c == '&' || c == '#' || c == ';' || (c < 128 && std::isxdigit(static_cast<int>(c))) || c == 'x' ||
           c == 'X';
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
    // Texts of different byte lengths can never match, because folding keeps every byte in place.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i])) return false;
    return true;
}

int IndexOfText(std::string_view text, const std::vector<std::string>& list) {
    // Linear search that returns the first match, so with duplicate entries the earlier index
    // wins.
    for (size_t i = 0; i < list.size(); ++i)
        if (SameText(text, list[i])) return static_cast<int>(i);
    return -1;
}

bool IsXmlForbidden(char32_t c) {
    // Below 32 only tab, line feed and carriage return are allowed; surrogates are not checked
    // here because valid UTF-8 cannot hold them.
    if (c < 0x20) return c != '\t' && c != '\n' && c != '\r';
    return c == 0xFFFE || c == 0xFFFF;
}

size_t FindXmlForbidden(std::string_view text) {
    // U+FFFE and U+FFFF are the only forbidden characters above ASCII; both start with 0xEF in UTF-8.
    static constexpr char kLead[] = {'\xEF'};
    const char* p = text.data();
    const size_t n = text.size();
    // Each scan stops only at a control byte or a 0xEF lead, and the next scan starts one byte
    // later, so allowed controls such as tab cost one stop each.
    for (size_t i = FindControlOrAnyOf(p, 0, n, kLead); i < n; i = FindControlOrAnyOf(p, i + 1, n, kLead)) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b < 0x20) {
            if (IsXmlForbidden(b)) return i;
        } else if (n - i >= 3 && p[i + 1] == '\xBF' && (p[i + 2] == '\xBE' || p[i + 2] == '\xBF')) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string DropXmlForbidden(std::string text) {
    size_t at = FindXmlForbidden(text);
    if (at == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    while (at != std::string::npos) {
        out.append(text, from, at - from);
        // Skips the whole forbidden character: a control is one byte, and U+FFFE or U+FFFF is the
        // three bytes FindXmlForbidden matched.
        from = at + (static_cast<unsigned char>(text[at]) < 0x20 ? 1 : 3);
        // The search restarts on the remaining suffix, so its result is relative and is shifted
        // back by from.
        const size_t next = FindXmlForbidden(std::string_view(text).substr(from));
        at = next == std::string_view::npos ? std::string::npos : from + next;
    }
    out.append(text, from, std::string::npos);
    return out;
}

void AppendNumericRef(std::string& out, unsigned long value) {
    char digits[24];
    // Writes decimal digits; 24 bytes hold the 20 digits of the largest 64-bit value, so to_chars
    // cannot run out of room.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out += "&#";
    out.append(digits, end);
    out += ';';
}

std::string EncodeNumericRefs(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    size_t from = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const auto b = static_cast<unsigned char>(text[pos]);
        // Printable ASCII and DEL stay in the pending run and are copied later in one append.
        if (b >= 0x20 && b < 0x80) {
            ++pos;
            continue;
        }
        if (b < 0x80 && !IsXmlForbidden(b)) {
            ++pos;
            continue;
        }
        out.append(text, from, pos - from);
        if (b < 0x80) {
            ++pos;  // forbidden: dropped
        } else {
            // NextCodePoint reads a byte that is not valid UTF-8 as its Windows-1252 character.
            // For example, C3 A9 gives 233 and becomes "&#233;".
            const char32_t cp = NextCodePoint(text, pos);
            // Forbidden characters and C1 controls are written as nothing; a reference 128..159
            // would read back as a Windows-1252 character, not the control.
            if (!IsXmlForbidden(cp) && !(cp >= 0x80 && cp < 0xA0)) AppendNumericRef(out, cp);
        }
        from = pos;
    }
    out.append(text, from, std::string_view::npos);
    return out;
}

std::optional<unsigned long> ReferenceValue(std::string_view digits) {
    bool hex = false;
    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
        hex = true;
        digits.remove_prefix(1);
    }
    // A bare "x", or no digits at all, is no number.
    if (digits.empty()) return std::nullopt;
    unsigned long value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(d);
        // Clamping to 0x110000 stops unsigned overflow on long digit runs, and ReferencedCharacter
        // still rejects the value. For example, "x41" gives 4*16+1 = 65.
        if (value > 0x10FFFF) value = 0x110000;  // names no character; stop growing
    }
    return value;
}

std::optional<char32_t> ReferencedCharacter(unsigned long value) {
    if (value < 128) return static_cast<char32_t>(value);
    if (value < 160) {
        // Values 128..159 are read as Windows-1252 bytes, not as C1 controls.
        const char32_t c = Cp1252ToUnicode(static_cast<unsigned char>(value));
        // The code page's unused bytes come back as C1 code points below 0xA0, so they name
        // nothing here.
        if (c < 0xA0) return std::nullopt;  // unassigned in the code page
        return c;
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(value);
}

NumericRef ReadNumericRef(std::string_view ref) {
    // ref is "&#" digits ";"
    const bool shortForm = ref.size() >= 5 && ref.size() <= 8;
    // Strips "&#" and the final ';'. Callers pass at least five characters, which keeps the substr
    // arguments in range.
    const std::optional<unsigned long> value = ReferenceValue(ref.substr(2, ref.size() - 3));
    // A long form is kept as text unless its value is above 255. For example, "&#000233;" stays as
    // it is, while "&#0008364;" decodes.
    if (!value || (!shortForm && *value <= 255)) return {NumericRef::Text, 0};
    const std::optional<char32_t> c = ReferencedCharacter(*value);
    if (!c) return {NumericRef::Text, 0};
    return {NumericRef::Char, *c};
}

namespace {

// One left-to-right pass that replaces each reference where it stands. When
// `exact` is set it gives up (nothing) on the only inputs where that could
// differ from the whole-text passes: a decoded character that could spell a
// new reference.
std::optional<std::string> DecodeWhereTheyStand(std::string_view text, bool exact) {
    size_t amp = text.find("&#");
    if (amp == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    // The next "&#" can lie before the ';' already found, as in "&#&#233;" where both starts share
    // the ';' at 7, so the search is repeated only once amp has passed it.
    size_t semi = 0;  // the first ';' after the last "&#" looked at, reused while it lies ahead
    while (amp != std::string_view::npos) {
        // When no ';' lies after this "&#", none lies after any later one either, so the loop
        // stops and the rest is copied unchanged.
        if (semi < amp + 2) {
            semi = text.find(';', amp + 2);
            if (semi == std::string_view::npos) break;
        }
        const size_t distance = semi - amp;
        // A distance of at least 4 means at least "&#dd;", five characters; anything shorter stays
        // as text.
        if (distance >= 4) {
            const std::string_view ref = text.substr(amp, distance + 1);
            const NumericRef r = ReadNumericRef(ref);
            // Decoding '&', '#', ';', 'x' or a hex digit could join with the text around it into a
            // new reference, which the replace passes would see and this pass would not.
            if (exact && r.What == NumericRef::Char && CanFormReference(r.Value)) return std::nullopt;
            if (r.What == NumericRef::Char) {
                out.append(text, copied, amp - copied);
                AppendUtf8(out, r.Value);
                copied = semi + 1;
                // Resumes after the ';', so the decoded character is never scanned again.
                amp = text.find("&#", semi + 1);
                continue;
            }
        }
        // A reference that stays as text moves the search on by one byte, so an inner "&#" as in
        // "&#&#233;" is still found.
        amp = text.find("&#", amp + 1);
    }
    out.append(text, copied, std::string_view::npos);
    return out;
}

}  // namespace

std::string DecodeNumericRefsByPasses(std::string_view input) {
    std::string text(input);
    // Whole-text passes cost the length of the text each. A text built to need
    // one pass per reference would take quadratic time, so past this budget the
    // rest is decoded in one pass, each reference where it stands; no real feed
    // comes near it.
    long long budget = 64LL * static_cast<long long>(text.size()) + (1LL << 22);
    // Each decoded reference replaces all its case-insensitive copies in the whole text. The
    // search then resumes one byte past amp in the rewritten text.
    size_t amp = text.find("&#");
    while (amp != std::string::npos) {
        const size_t semi = text.find(';', amp + 2);
        if (semi == std::string::npos) break;
        const size_t distance = semi - amp;
        if (distance >= 4) {
            const std::string ref = text.substr(amp, distance + 1);
            const NumericRef r = ReadNumericRef(ref);
            if (r.What == NumericRef::Char) {
                // Each pass is charged the current text length before it runs.
                budget -= static_cast<long long>(text.size());
                // Past the budget, the part before amp is already final and the rest goes through
                // the single pass. With exact unset that pass always returns a value, so the
                // dereference holds.
                if (budget < 0) return text.substr(0, amp) + *DecodeWhereTheyStand(std::string_view(text).substr(amp), false);
                std::string c;
                AppendUtf8(c, r.Value);
                std::string result;
                size_t from = 0;
                for (size_t at = 0; at + ref.size() <= text.size();) {
                    // SameText lets "&#x41;" also replace "&#X41;", since both name the same
                    // character.
                    if (text[at] == '&' && SameText(std::string_view(text).substr(at, ref.size()), ref)) {
                        result.append(text, from, at - from);
                        result += c;
                        at += ref.size();
                        from = at;
                    } else {
                        ++at;
                    }
                }
                result.append(text, from, std::string::npos);
                text.swap(result);
            }
        }
        amp = text.find("&#", amp + 1);
    }
    return text;
}

std::string DecodeNumericRefs(std::string_view text) {
    // The single pass gives up only when a decoded character is one of the reference-spelling
    // characters.
    if (auto fast = DecodeWhereTheyStand(text, true)) return std::move(*fast);
    // Characters that could spell a new reference take the slow road, so the
    // outcome is exactly that of the replace passes.
    return DecodeNumericRefsByPasses(text);
}

bool AmpersandStartsEntity(std::string_view text, size_t amp) {
    // The '&' itself counts as the first of the eight characters.
    int offset = 1;
    for (size_t p = amp + 1; p < text.size() && offset < 8; ++p) {
        const auto c = static_cast<unsigned char>(text[p]);
        if (c == ';') return true;
        // The first '<' or '>' decides the result: it becomes four characters ending in ';'. For
        // example, in "&a<" the '<' is at offset 2, and 2+3 = 5 < 8 gives true.
        if (c == '<' || c == '>') return offset + 3 < 8;  // its "&lt;" or "&gt;" ends in a ';'
        // Offset counts characters, not bytes, so a multi-byte UTF-8 character takes one place in
        // the window.
        if ((c & 0xC0) != 0x80) ++offset;                // continuation bytes belong to the character before
    }
    return false;
}

std::string EscapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            // The entity check reads the original text, so '<' and '>' ahead are weighed as their
            // escaped lengths.
            case '&': out += AmpersandStartsEntity(text, i) ? "&" : "&amp;"; break;
            case '\'': out += "&apos;"; break;
            default: out.push_back(text[i]); break;
        }
    }
    return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t group = 0;
    int count = 0;    // characters in the current group
    int padding = 0;  // '=' seen; only more '=' and blanks may follow
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Every byte up to the space is skipped, so line breaks and controls may appear anywhere.
        if (b <= 32) continue;
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else if (c == '=' && count >= 2 && count + padding < 4) {
            ++padding;
            continue;
        } else return std::nullopt;
        // A data character after '=' ends the parse as not base64, so "QQ==QQ==" is rejected.
        if (padding) return std::nullopt;
        group = group << 6 | static_cast<uint32_t>(value);
        if (++count == 4) {
            out.push_back(static_cast<char>(group >> 16));
            out.push_back(static_cast<char>(group >> 8 & 0xFF));
            out.push_back(static_cast<char>(group & 0xFF));
            group = 0;
            count = 0;
        }
    }
    // One leftover character cannot form a byte, and padding present must complete the group
    // exactly.
    if (count == 1 || (padding && count + padding != 4)) return std::nullopt;
    // For example, "QQ" or "QQ==": group = 16*64+16 = 1040, and 1040 >> 4 = 65 gives 'A'.
    if (count == 2) out.push_back(static_cast<char>(group >> 4));
    if (count == 3) {
        out.push_back(static_cast<char>(group >> 10));
        out.push_back(static_cast<char>(group >> 2 & 0xFF));
    }
    return out;
}

bool BooleanText(std::string_view text, bool fallback) {
    if (SameText(text, "true")) return true;
    if (SameText(text, "false")) return false;
    std::string_view digits = text;
    // A single leading sign is allowed, so "-0" reads false and "+" alone gives the fallback.
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    if (digits.empty()) return fallback;
    bool zero = true;
    for (char c : digits) {
        if (c < '0' || c > '9') return fallback;
        zero = zero && c == '0';
    }
    return !zero;
}

std::string_view TrimControls(std::string_view text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return text.substr(b, e - b);
}

std::string FileVersionText(std::string_view name) {
    // FileVersion and ProductVersion both give the same compiled-in version text; names are
    // matched with case.
    if (name == "FileVersion" || name == "ProductVersion") return QUORVANE_FILE_VERSION;
    if (name == "ProductName") return "Quorvane";
    return {};
}

}  // namespace feed
