// Escaping layers, numeric references, name lookup and the reading of bytes.

#include "feed/text/TextRoutines.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "feed/text/Encoding.h"
#include "../support/CaseNames.h"

namespace feed {
namespace {
using test_support::operator<<;

using test::CaseName;

// One table row: name becomes the gtest case name through CaseName, so each name must be unique
// and made only of letters, digits and underscores.
struct TextCase {
    std::string name;
    std::string input;
    std::string expected;
};

class EncodeNumericRefsTest : public testing::TestWithParam<TextCase> {};

TEST_P(EncodeNumericRefsTest, Encodes) {
    EXPECT_EQ(EncodeNumericRefs(GetParam().input), GetParam().expected);
}

// Characters outside ASCII become decimal references of their code point; tab, CR, LF and DEL pass
// through; NUL, other low controls, C1 controls and non-characters are dropped; markup and
// existing entities are left as they are.
INSTANTIATE_TEST_SUITE_P(
    Text, EncodeNumericRefsTest,
    testing::ValuesIn(std::vector<TextCase>{
        {"LatinSmallEAcute", "Caf\xC3\xA9", "Caf&#233;"},
        {"TabStays", "a\tb", "a\tb"},
        {"CrLfStays", "a\r\nb", "a\r\nb"},
        {"OtherLowControlsDropped", "a\x0E\x1F" "b", "ab"},
        {"NulVerticalTabFormFeedDroppedDelStays", std::string("\0\x0B\x0C\x7F", 4), "\x7F"},
        {"EuroUsesCodePoint", "\xE2\x82\xAC", "&#8364;"},
        {"CurlyQuotesUseCodePoints", "\xE2\x80\x9C" "x" "\xE2\x80\x9D", "&#8220;x&#8221;"},
        {"CharacterOutsideCodePageUsesCodePoint", "\xE6\xBC\xA2", "&#28450;"},
        {"EmojiUsesCodePoint", "\xF0\x9F\x98\x80", "&#128512;"},
        {"C1ControlsDropped", "a\xC2\x80\xC2\x9F" "b", "ab"},
        {"NonCharactersDropped", "a\xEF\xBF\xBE\xEF\xBF\xBF" "b", "ab"},
        {"MarkupUntouched", "<a href='x'>&amp;</a>", "<a href='x'>&amp;</a>"},
    }),
    CaseName<TextCase>);

// ---- Numeric references -------------------------------------------------------

// The decoder written as the plain loop of whole-text replacements, independent
// of the library's own slow path.
std::optional<std::string> ReferenceDecode(std::string text) {
    // Scanning resumes from amp + 1 in the text as it stands after any replacement, so a decoded
    // "&" can never be the start of a reference, yet a later whole-text pass can still reach a
    // reference that an earlier pass created.
    size_t amp = text.find("&#");
    while (amp != std::string::npos) {
        // The semicolon search does not stop at a later "&#"; in "&#&#233;" the first candidate is
        // "&#&#233;", which is no number, and the next "&#" then decodes alone.
        const size_t semi = text.find(';', amp + 1);
        if (semi == std::string::npos) break;
        const size_t distance = semi - amp;
        // A distance below 4 is too short to hold a reference: "&#9;" has distance 3 and stays
        // text.
        if (distance >= 4) {
            std::string ref = text.substr(amp, distance + 1);
            // Lower-casing makes "&#X41;" and "&#x41;" the same reference, both for the hex test
            // and for matching occurrences below.
            for (char& c : ref) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const bool hex = ref[2] == 'x';
            // Strips "&#x" or "&#" from the front and ";" from the end: "&#x41;" leaves "41" and
            // "&#65;" leaves "65".
            const std::string digits = ref.substr(hex ? 3 : 2, ref.size() - (hex ? 4 : 3));
            bool number = !digits.empty();
            unsigned long long value = 0;
            for (char c : digits) {
                const bool ok = hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c));
                // Any non-digit makes the reference text; once value reaches 0x200000 it stops
                // growing, which keeps long digit runs from overflowing while staying above every
                // valid code point.
                if (!ok) number = false;
                else if (value < 0x200000) value = value * (hex ? 16 : 10) + static_cast<unsigned long long>(std::stoi(std::string(1, c), nullptr, 16));
            }
            // A reference of at most 8 characters counts as short; a longer one decodes only when
            // its value is above 255, so "&#0000065;" (distance 9, value 65) stays text while
            // "&#128512;" (distance 8) decodes.
            const bool shortRef = distance <= 7;
            std::optional<char32_t> ch;
            if (number && (shortRef || value > 255)) {
                // Values from 128 to 159 are read as code-page bytes, and a byte whose mapping is
                // below 0xA0 gives no character, which is how "&#129;" stays text.
                if (value < 128) ch = static_cast<char32_t>(value);
                else if (value < 160) {
                    const char32_t c = Cp1252ToUnicode(static_cast<unsigned char>(value));
                    if (c >= 0xA0) ch = c;
                } else if (value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
                    ch = static_cast<char32_t>(value);
                }
            }
            if (ch) {
                std::string with;
                AppendUtf8(with, *ch);
                std::string out;
                // Every occurrence in the whole text, in any letter case, is replaced in one pass:
                // "&#233;x&#233;" decodes both.
                for (size_t i = 0; i < text.size();) {
                    std::string piece = text.substr(i, ref.size());
                    for (char& c : piece) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    if (piece == ref) {
                        out += with;
                        i += ref.size();
                    } else {
                        out.push_back(text[i++]);
                    }
                }
                text = out;
            }
        }
        amp = text.find("&#", amp + 1);
    }
    // Always returns a value, so an input on which the library throws can never compare equal to
    // this model.
    return text;
}

// Folds a ConversionError into nullopt so the comparisons with the models below can report a throw
// as a mismatch instead of aborting the test.
std::optional<std::string> LibraryDecode(const std::string& text) {
    try {
        return DecodeNumericRefs(text);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

class DecodeNumericRefsTest : public testing::TestWithParam<TextCase> {};

// The same table checks the library and the reference model, so every row also confirms that the
// model agrees with the expected text.
TEST_P(DecodeNumericRefsTest, Decodes) {
    EXPECT_EQ(DecodeNumericRefs(GetParam().input), GetParam().expected);
    EXPECT_EQ(ReferenceDecode(GetParam().input), GetParam().expected);
}

// Traced through the model: "&#38;#65;" first becomes "&#65;", and the search restarts at position
// 1, past the new "&#", so it stays; in "&#38;#65; &#65;" the second reference's pass also
// replaces the "&#65;" created at the start, giving "A A".
INSTANTIATE_TEST_SUITE_P(
    Text, DecodeNumericRefsTest,
    testing::ValuesIn(std::vector<TextCase>{
        {"Decimal", "&#65;", "A"},
        {"Hex", "&#x41;", "A"},
        {"HexUpperCase", "&#X41;", "A"},
        {"FourCharactersStayText", "&#9;", "&#9;"},
        {"TooLongAndNoCharacterStaysText", "&#12345678;", "&#12345678;"},
        {"LongButSmallStaysText", "&#0000065;", "&#0000065;"},
        {"EuroFromCodePageByte", "&#128;", "\xE2\x82\xAC"},
        {"UnassignedCodePageByteStaysText", "&#129;", "&#129;"},
        {"LatinOne", "Caf&#233;", "Caf\xC3\xA9"},
        {"EmojiOfOurOwnWriterRoundTrips", "&#128512;", "\xF0\x9F\x98\x80"},
        {"HexEmoji", "&#x1F600;", "\xF0\x9F\x98\x80"},
        {"SurrogateStaysText", "&#55357;", "&#55357;"},
        {"AmpersandAloneIsText", "a & b; c", "a & b; c"},
        {"EveryOccurrenceReplaced", "&#233;x&#233;", "\xC3\xA9x\xC3\xA9"},
        {"DecodedAmpersandDoesNotStartANewReference", "&#38;#65;", "&#65;"},
        {"LaterReplaceAllReachesCreatedReference", "&#38;#65; &#65;", "A A"},
        {"NoReference", "plain text", "plain text"},
    }),
    CaseName<TextCase>);

TEST(DecodeNumericRefsTextTest, DigitsThatAreNoNumberStayText) {
    // Each text holds a sign, a letter outside the base or a name where digits belong, so none is
    // a number and each comes back unchanged.
    for (const char* text : {"&#abc;", "&#x4G;", "&#-65;", "x &#1a2; y", "&#a;", "&#abcdefgh;", "&#bull;"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DecodeNumericRefs(text), text);
    }
    // What our writer makes of "&#" before a character it spells as a reference.
    EXPECT_EQ(DecodeNumericRefs("&#&#233;"), "&#\xC3\xA9");
    // "&#128;" becomes the euro sign everywhere, leaving "&#1" followed by that sign and ";"; that
    // candidate holds bytes that are no digits, so it stays text.
    EXPECT_EQ(DecodeNumericRefs("&#128;&#1&#128;;"), "\xE2\x82\xAC&#1\xE2\x82\xAC;");
}

// Random texts built from reference fragments must decode the same way in the library, in the
// reference model and in DecodeNumericRefsByPasses.
TEST(DecodeNumericRefsDifferentialTest, FastDecoderMatchesReplacePasses) {
    static const std::vector<std::string> kTokens = {
        "&#", "&", "#", ";", "x", "X", "0", "3", "5", "6", "8", "9", "A", "f", "g", "&#38;", "&#35;", "&#59;",
        "&#53;", "&#120;", "&#65;", "&#x41;", "&#233;", "&#128;", "&#128512;", " ", "é", "&#38;#", "&#x26;"};
    // A fixed seed gives the same 20000 inputs on every run, so a failure printed with its input
    // number can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // Up to 23 tokens per text, so the empty text is among the inputs too.
        const size_t n = rng() % 24;
        for (size_t k = 0; k < n; ++k) text += kTokens[rng() % kTokens.size()];
        ASSERT_EQ(LibraryDecode(text), ReferenceDecode(text)) << "input #" << i << ": " << text;
        ASSERT_EQ(LibraryDecode(text), [&]() -> std::optional<std::string> {
            try {
                return DecodeNumericRefsByPasses(text);
            } catch (const ConversionError&) {
                return std::nullopt;
            }
        }()) << "slow path, input #" << i << ": " << text;
    }
}

// ---- Markup escaper and lookup ---------------------------------------------------

class EscapeMarkupTest : public testing::TestWithParam<TextCase> {};

TEST_P(EscapeMarkupTest, Escapes) {
    EXPECT_EQ(EscapeMarkup(GetParam().input), GetParam().expected);
}

// An ampersand is kept when a ";" follows within seven characters of the escaped output, so "&lt;"
// produced for "<" can bring a semicolon into reach; the distance is counted in characters, so the
// multi-byte letters in "&ééééé;" still leave it in reach.
INSTANTIATE_TEST_SUITE_P(
    Text, EscapeMarkupTest,
    testing::ValuesIn(std::vector<TextCase>{
        {"AmpersandsOutsideEntities", "a & b &amp; c & d", "a &amp; b &amp; c &amp; d"},
        {"AngleBracketsAndApostrophe", "<a href='x'>", "&lt;a href=&apos;x&apos;&gt;"},
        {"DoubleQuotesUntouched", "\"q\"", "\"q\""},
        {"SemicolonLastInReach", "&abcdef;", "&abcdef;"},
        {"SemicolonOneTooFar", "&abcdefg;", "&amp;abcdefg;"},
        {"ExpandedBracketBringsSemicolonInReach", "& <", "& &lt;"},
        {"WindowCountsCharactersNotBytes", "&ééééé;", "&ééééé;"},
    }),
    CaseName<TextCase>);

TEST(DecodeBase64Test, DecodesOrSaysItIsNoBase64) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> bytes;
    };
    // Line breaks are skipped and padding is optional, but a lone leftover character, text after
    // padding, or padding before two data characters means the text is not Base64; the empty text
    // decodes to empty bytes rather than nullopt.
    const Case cases[] = {
        {"Markup", "PHA+SGVsbG88L3A+", "<p>Hello</p>"},
        {"PaddedAndBrokenIntoLines", "Q2Fmw6kg\r\n4oCUIOKC\r\nrA==\r\n", "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC"},
        {"OnePadding", "YWI=", "ab"},
        {"NoPaddingNeeded", "YWJj", "abc"},
        {"PaddingLeftOut", "YWI", "ab"},
        {"Empty", "", ""},
        {"WordsAreNoBase64", "Hello world!", std::nullopt},
        {"OneCharacterTooMany", "YWJjZ", std::nullopt},
        {"TextAfterPadding", "YWI=YWI=", std::nullopt},
        {"PaddingTooEarly", "Y===", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeBase64(c.text), c.bytes);
    }
}

// The whole name must match, in any letter case; the first match wins, so index 1 comes back
// rather than 2.
TEST(IndexOfTextTest, FindsWithoutRegardToCase) {
    const std::vector<std::string> list = {"title", "webMaster", "WEBMASTER"};
    EXPECT_EQ(IndexOfText("WEBMASTER", list), 1);
    EXPECT_EQ(IndexOfText("webmaster", list), 1);
    EXPECT_EQ(IndexOfText("web", list), -1);
    EXPECT_EQ(IndexOfText("", {}), -1);
}

TEST(BooleanTextTest, ReadsNumbersAndWordsElseTheFallback) {
    struct Case {
        const char* text;
        bool fallback;
        bool expected;
    };
    // "True" and "FALSE" are read in any case, any integer other than zero is true and "00" is
    // false; empty text and "+" give the fallback, while "yes", " true" and "1.0" give false when
    // the fallback is false.
    for (const Case& c : std::vector<Case>{{"True", false, true},   {"FALSE", true, false}, {"0", true, false},
                                           {"-1", false, true},     {"00", true, false},    {"7", false, true},
                                           {"", true, true},        {"", false, false},     {"yes", false, false},
                                           {" true", false, false}, {"+", true, true},      {"1.0", false, false}}) {
        SCOPED_TRACE(std::string("'") + c.text + "' fallback " + (c.fallback ? "true" : "false"));
        EXPECT_EQ(BooleanText(c.text, c.fallback), c.expected);
    }
}

TEST(FileVersionTextTest, KnowsTheFileVersion) {
    EXPECT_EQ(FileVersionText("FileVersion"), "1.0.2.0");
    EXPECT_EQ(FileVersionText("NoSuchString"), "");
}

// ---- Reading bytes ------------------------------------------------------------------

class DecodeTextBytesTest : public testing::TestWithParam<TextCase> {};

TEST_P(DecodeTextBytesTest, DecodesToUtf8) {
    EXPECT_EQ(DecodeTextBytes(GetParam().input), GetParam().expected);
}

// Byte order marks pick UTF-8, UTF-16 or UTF-32 and are dropped; an encoding declaration wins over
// bytes that look like UTF-8; text without a declaration that is not valid UTF-8 is read as the
// code page, and so is a stray byte in declared UTF-8; an unknown name counts as no declaration, a
// wide encoding named in ASCII text is ignored, and undefined sequences become the replacement
// character.
INSTANTIATE_TEST_SUITE_P(
    Text, DecodeTextBytesTest,
    testing::ValuesIn(std::vector<TextCase>{
        {"Utf8WithoutDeclaration", "<a>Caf\xC3\xA9</a>", "<a>Caf\xC3\xA9</a>"},
        {"Utf8ByteOrderMarkDropped", "\xEF\xBB\xBF<a>\xC3\xA9</a>", "<a>\xC3\xA9</a>"},
        {"DeclaredWindows1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>Caf\xE9 \x80</a>",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>Caf\xC3\xA9 \xE2\x82\xAC</a>"},
        {"DeclaredLatin1ReadAsCodePage", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>",
         "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xC3\xA9</a>"},
        {"DeclarationWinsOverValidUtf8Look", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\xC3\xA9",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\xC3\x83\xC2\xA9"},
        {"UndeclaredInvalidUtf8IsCodePage", "<a>Caf\xE9</a>", "<a>Caf\xC3\xA9</a>"},
        {"DeclaredUtf8WithStrayByte", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\xE9\xC3\xA9",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\xC3\xA9\xC3\xA9"},
        {"Utf16LittleEndianWithMark", std::string("\xFF\xFE<\0\xE9\0", 6), "<\xC3\xA9"},
        {"Utf16BigEndianSurrogatePair", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), "\xF0\x9F\x98\x80"},
        {"Utf32LittleEndianWithMark", std::string("\xFF\xFE\0\0<\0\0\0\xE9\0\0\0", 12), "<\xC3\xA9"},
        {"Utf32BigEndianWithMark", std::string("\0\0\xFE\xFF\0\0\0<\0\x01\xF6\x00", 12), "<\xF0\x9F\x98\x80"},
        {"Utf32WithoutMark", std::string("<\0\0\0?\0\0\0", 8), "<?"},
        {"DeclaredIso8859_2", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\xB1\xE6",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\xC4\x85\xC4\x87"},
        {"DeclaredIso8859_15EuroSign", "<?xml version='1.0' encoding='iso-8859-15'?>\xA4",
         "<?xml version='1.0' encoding='iso-8859-15'?>\xE2\x82\xAC"},
        {"DeclaredKoi8R", "<?xml version=\"1.0\" encoding=\"koi8-r\"?>\xF0\xD2\xC9\xD7\xC5\xD4",
         "<?xml version=\"1.0\" encoding=\"koi8-r\"?>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"DeclaredWindows1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\xCF\xF0\xE8\xE2\xE5\xF2",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"DeclaredShiftJis", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\x93\xFA\x96\x7B",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\xE6\x97\xA5\xE6\x9C\xAC"},
        {"DeclaredEucJp", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\xC6\xFC\xCB\xDC",
         "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\xE6\x97\xA5\xE6\x9C\xAC"},
        {"DeclaredGb2312", "<?xml version=\"1.0\" encoding=\"gb2312\"?>\xD6\xD0\xCE\xC4",
         "<?xml version=\"1.0\" encoding=\"gb2312\"?>\xE4\xB8\xAD\xE6\x96\x87"},
        {"DeclaredBig5", "<?xml version=\"1.0\" encoding=\"Big5\"?>\xA4\xA4\xA4\xE5",
         "<?xml version=\"1.0\" encoding=\"Big5\"?>\xE4\xB8\xAD\xE6\x96\x87"},
        {"UndefinedSequenceBecomesReplacementCharacter", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>a\xFF" "b\x81",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        {"UnknownEncodingReadAsIfNoneWereNamed", "<?xml version=\"1.0\" encoding=\"x-no-such-set\"?>\xE9",
         "<?xml version=\"1.0\" encoding=\"x-no-such-set\"?>\xC3\xA9"},
        {"WideEncodingNamedInAsciiIsIgnored", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\xC3\xA9",
         "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\xC3\xA9"},
    }),
    CaseName<TextCase>);

}  // namespace
}  // namespace feed

namespace feed {
namespace {
using test_support::operator<<;

// A text that makes every reference need a whole-text pass of its own still
// decodes in about linear time, and the result is what the references say.
TEST(DecodeNumericRefsDifferentialTest, ManyDistinctReferencesAfterAnAmpersandStayTractable) {
    // The leading "&#38;" decodes to an ampersand directly before the first reference, and each
    // following reference has a different value, so a whole-text replacement per reference would
    // be quadratic.
    std::string text = "&#38;";
    std::string expected = "&";
    // Values run from 1000 to 50999, below the surrogates, and each reference is at most 8
    // characters long, so every one decodes.
    for (int i = 0; i < 50000; ++i) {  // stays below the surrogates
        text += "&#" + std::to_string(1000 + i) + ";";
        AppendUtf8(expected, static_cast<char32_t>(1000 + i));
    }
    EXPECT_EQ(DecodeNumericRefs(text), expected);
}

}  // namespace
}  // namespace feed
