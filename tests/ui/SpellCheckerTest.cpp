// Live spell checking: what is underlined in attached fields under each
// option, the dictionary search, and the corrections made while typing, with
// small dictionaries of our own (tests/ui/data/spell).

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "ui/SpellChecker.h"
#include "ui/TextField.h"
#include "../support/CaseNames.h"

namespace {
using test_support::operator<<;

// Folder of the small test dictionaries, built from the test-folder macro by string literal
// pasting. Its trailing slash lets file names be appended directly, as the constants below and
// SpellDictionaryFolderTest do.
const QString kDataDir = QStringLiteral(QUORVANE_TEST_DIR "/ui/data/spell/");
// Loaded in every SetUp. Its affix file test.aff sits beside it, and SpellDictionaryFolderTest
// copies that file as en_US.aff.
const QString kTestDictionary = kDataDir + QStringLiteral("test.dic");
// Holds the same words kept in ISO 8859-1, and is loaded only by EightBitDictionary.
const QString kLatin1Dictionary = kDataDir + QStringLiteral("latin1.dic");

using OptionChange = std::function<void(TSpellOptions&)>;

// Leaves the options as constructed, so ChangeOptions(NoChange) puts every option back to its
// default. That is how tests turn live checking on again after switching it off.
void NoChange(TSpellOptions&) {}

// Texts are compared as UTF-8 so that failures print them as texts (a
// printer for QString is not reliably ours: other test files instantiate
// gtest's printer for it too).
using Words = std::vector<std::string>;

// QString::toStdString converts to UTF-8, so accented words compare equal to the UTF-8 literals in
// the tables.
std::string Utf8(const QString& text) {
    return text.toStdString();
}

// The words of `text` at `ranges`.
Words WordsAt(const QString& text, const QList<TSpellRange>& ranges) {
    // Each range is a Start and a Length into `text`. The result keeps the order of `ranges`, so a
    // table lists a repeated word once per occurrence, as with both "exampel" in InternetChecked.
    Words words;
    for (const TSpellRange& range : ranges)
        words.push_back(Utf8(text.mid(range.Start, range.Length)));
    return words;
}

// The words a field shows with the spelling underline, in order.
Words Underlined(const TRichField* field) {
    // Reads the formats laid over each block's layout rather than the document's character
    // formats, because the underline must show without being part of the text. Range starts are
    // relative to their block, hence mid on block.text(). Ranges with any other underline style
    // are skipped, so only the spelling underline counts.
    Words words;
    for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words.push_back(Utf8(block.text().mid(range.start, range.length)));
        }
    }
    return words;
}

// Each test gets a shown window holding a single-line title and an HTML-break description. Both
// are attached to a checker that has already loaded the test dictionary with default options.
class SpellCheckerTest : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        title = new TRichField(window.get());
        description = new TRichField(window.get());
        description->SetMode(FieldMode::MultiLineHtmlBreaks);
        layout->addWidget(title);
        layout->addWidget(description);
        window->resize(400, 300);
        window->show();
        window->activateWindow();
        // Typing with QTest needs an active window to deliver focus and keys. The ASSERT ends the
        // test here if the platform never activates it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The dictionary loads before the fields are attached, so each field is checked against it
        // from its first text.
        ASSERT_TRUE(checker.LoadDictionary(kTestDictionary));
        checker.Attach(title);
        checker.Attach(description);
    }

    // Runs after every test, including SpellDictionaryFolderTest, whose SetUp points the program
    // folder at a temporary folder. The clipboard is emptied because PasteIsNotCorrected fills it.
    void TearDown() override {
        core::SetProgramFolder("");
        QApplication::clipboard()->clear();
    }

    // Starts from default-constructed options, so a change never builds on an earlier call. For
    // example, ChangeOptions with IgnoreUpper=false followed by ChangeOptions(NoChange) ignores
    // upper-case words again.
    void ChangeOptions(const OptionChange& change) {
        TSpellOptions options;
        change(options);
        checker.SetOptions(options);
    }

    // Types `keys` at the end of `field`, which starts out holding `before`.
    void TypeInto(TRichField* field, const QString& before, const QString& keys) {
        // SetText replaces the text without an undo step. Then the caret goes to the end with
        // focus, so keyClicks sends one key event per character and the checker can correct a word
        // when the key that finishes it arrives.
        field->SetText(before);
        field->setFocus(Qt::OtherFocusReason);
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, keys);
    }

    // Declared before window, so on destruction the window and its fields go first and the checker
    // last. FieldsAndCheckerMayGoInEitherOrder covers the opposite order.
    TSpellChecker checker;
    std::unique_ptr<QWidget> window;
    // Owned by window through Qt parenting, not by the fixture.
    TRichField* title = nullptr;
    TRichField* description = nullptr;
};

// ---- Underlines in fields ---------------------------------------------------

TEST_F(SpellCheckerTest, UnderlinesMisspelledWordsInRedWaves) {
    // The description writes its line breaks as "<br>" plus CR LF, so this text spans two blocks
    // and Underlined must walk both to find "ovr".
    description->SetText(QStringLiteral("The quick brwn fox<br>\r\njumps ovr the lazy dog"));
    EXPECT_EQ(Underlined(description), (Words{"brwn", "ovr"}));

    // The first format range of the first block is the underline under "brwn", since "The",
    // "quick" and "fox" are correct and carry no format.
    const QTextLayout::FormatRange range =
        description->document()->begin().layout()->formats().first();
    EXPECT_EQ(range.format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
    EXPECT_EQ(range.format.underlineColor(), QColor(Qt::red));
}

TEST_F(SpellCheckerTest, ChecksWhatIsTyped) {
    // The underline appears while the word is still being typed, with no space after it. One more
    // letter moves the underline to "wrldx", so ranges are recomputed on each edit rather than
    // kept.
    TypeInto(title, QString(), QStringLiteral("the wrld"));
    EXPECT_EQ(Underlined(title), Words{"wrld"});
    QTest::keyClicks(title, QStringLiteral("x"));
    EXPECT_EQ(Underlined(title), Words{"wrldx"});
}

// Neither field is typed into, so "teh" is only underlined, never corrected. Turning live off
// removes the existing underlines, and going back to defaults checks both fields again without any
// edit.
TEST_F(SpellCheckerTest, LiveOffUnderlinesNothingAndOnAgainRechecks) {
    description->SetText(QStringLiteral("teh feed"));
    title->SetText(QStringLiteral("wrld"));
    ChangeOptions([](TSpellOptions& o) { o.Live = false; });
    EXPECT_TRUE(Underlined(description).empty());
    EXPECT_TRUE(Underlined(title).empty());
    ChangeOptions(NoChange);
    EXPECT_EQ(Underlined(description), Words{"teh"});
    EXPECT_EQ(Underlined(title), Words{"wrld"});
}

// Under the defaults "NASA" is skipped as an upper-case word and "mp3" as a word with digits.
// Clearing both options underlines them at once in each attached field.
TEST_F(SpellCheckerTest, NewOptionsRecheckEveryFieldWithoutAnEdit) {
    description->SetText(QStringLiteral("NASA feeds"));
    title->SetText(QStringLiteral("mp3 feeds"));
    EXPECT_TRUE(Underlined(description).empty());
    ChangeOptions([](TSpellOptions& o) {
        o.IgnoreUpper = false;
        o.IgnoreNumbers = false;
    });
    EXPECT_EQ(Underlined(description), Words{"NASA"});
    EXPECT_EQ(Underlined(title), Words{"mp3"});
}

// Main window fields mark the feed changed on a change of their text; checking
// again must not look like one.
TEST_F(SpellCheckerTest, RecheckingIsNoChangeOfText) {
    // Rechecks come from both SetOptions and a second LoadDictionary, and removal comes from
    // Detach. None of these may emit textChanged, set the modified flag or leave an undo step.
    description->SetText(QStringLiteral("teh feed"));
    QSignalSpy textChanges(description, &QTextEdit::textChanged);
    ChangeOptions([](TSpellOptions& o) { o.IgnoreUpper = false; });
    ASSERT_TRUE(checker.LoadDictionary(kTestDictionary));
    EXPECT_EQ(textChanges.count(), 0);
    EXPECT_FALSE(description->document()->isModified());
    EXPECT_FALSE(description->document()->isUndoAvailable());
    EXPECT_EQ(Underlined(description), Words{"teh"});
    checker.Detach(description);
    EXPECT_EQ(textChanges.count(), 0);
}

// The field is created and filled before it is attached, and nothing edits it afterwards.
TEST_F(SpellCheckerTest, FieldHoldingTextIsCheckedAsItIsAttached) {
    TRichField field(window.get());
    field.SetText(QStringLiteral("teh feed<br>\r\nwrld"));
    QSignalSpy textChanges(&field, &QTextEdit::textChanged);
    // Attaching checks at once: the underlines are already there on the next line, before any
    // event is processed.
    checker.Attach(&field);
    EXPECT_EQ(Underlined(&field), (Words{"teh", "wrld"}));
    // Lets any queued work run, to show that it neither removes the underlines nor counts as an
    // edit.
    QCoreApplication::processEvents();
    EXPECT_EQ(textChanges.count(), 0);
    EXPECT_EQ(Underlined(&field), (Words{"teh", "wrld"}));
}

// Each name fails for a different reason: a bare name that is not found, a name with another
// extension, and a full path to no file. The failure also drops the dictionary SetUp loaded, so
// every check below is made with no dictionary at all.
TEST_F(SpellCheckerTest, MissingDictionaryTurnsCheckingOffQuietly) {
    description->SetText(QStringLiteral("teh feed"));
    ASSERT_EQ(Underlined(description), Words{"teh"});
    for (const QString& name : {QStringLiteral("nosuch.dic"), QStringLiteral("american.adm"),
                                kDataDir + QStringLiteral("nosuch.dic")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(checker.LoadDictionary(name));
        EXPECT_FALSE(checker.HasDictionary());
        EXPECT_TRUE(checker.DictionaryPath().isEmpty());
        EXPECT_TRUE(Underlined(description).empty());
        // With no dictionary, no word is misspelled and nothing is suggested, rather than every
        // word being reported.
        EXPECT_FALSE(checker.IsMisspelled(QStringLiteral("teh")));
        EXPECT_TRUE(checker.Suggestions(QStringLiteral("teh")).isEmpty());
        // TypeInto resets the title each round, and "teh " stays as typed because correction needs
        // a dictionary too.
        TypeInto(title, QString(), QStringLiteral("teh "));
        EXPECT_EQ(Utf8(title->Text()), "teh ");
    }
}

// Only the detached field loses checking; title stays attached.
TEST_F(SpellCheckerTest, DetachedFieldLosesItsUnderlinesAndCorrections) {
    description->SetText(QStringLiteral("teh feed"));
    // Detaching removes the underline that "teh" already had.
    checker.Detach(description);
    EXPECT_FALSE(checker.IsAttached(description));
    EXPECT_TRUE(checker.IsAttached(title));
    EXPECT_TRUE(Underlined(description).empty());
    TypeInto(description, QString(), QStringLiteral("teh "));
    EXPECT_EQ(Utf8(description->Text()), "teh ");
    EXPECT_TRUE(Underlined(description).empty());
}

// Attaching a field that is already attached adds nothing. One Detach is enough to stop checking
// it and clear its underlines.
TEST_F(SpellCheckerTest, AttachingTwiceChecksOnce) {
    checker.Attach(title);
    title->SetText(QStringLiteral("wrld"));
    EXPECT_EQ(Underlined(title), Words{"wrld"});
    checker.Detach(title);
    EXPECT_FALSE(checker.IsAttached(title));
    EXPECT_TRUE(Underlined(title).empty());
}

TEST_F(SpellCheckerTest, FieldsAndCheckerMayGoInEitherOrder) {
    // The title is deleted while still attached. The checker must not reach it again, which the
    // options change below would do if it kept the pointer.
    delete title;
    // The fixture does not delete the title itself; window owns the remaining fields.
    title = nullptr;
    EXPECT_FALSE(checker.IsAttached(nullptr));
    ChangeOptions([](TSpellOptions& o) { o.IgnoreUpper = false; });

    // A second checker that goes away before its field. The reset runs while the field is alive,
    // and afterwards the field has no underline and typing into it is not corrected.
    auto early = std::make_unique<TSpellChecker>();
    ASSERT_TRUE(early->LoadDictionary(kTestDictionary));
    TRichField field;
    early->Attach(&field);
    field.SetText(QStringLiteral("wrld"));
    ASSERT_EQ(Underlined(&field), Words{"wrld"});
    early.reset();
    EXPECT_TRUE(Underlined(&field).empty());
    field.moveCursor(QTextCursor::End);
    QTest::keyClicks(&field, QStringLiteral("teh "));
    EXPECT_EQ(Utf8(field.Text()), "wrldteh ");
}

// ---- What is checked --------------------------------------------------------

struct ParagraphCase {
    // Used as the test name by the lambda at the end of the instantiation, so it must hold only
    // letters, digits and underscores.
    std::string name;
    OptionChange options;  // applied to the defaults, where every ignore option is on
    QString text;
    Words misspelled;
};

// Makes gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ParagraphCase& c, std::ostream* os) {
    *os << c.name;
}

class SpellParagraphTest : public SpellCheckerTest,
                           public testing::WithParamInterface<ParagraphCase> {};

// Checks the same text twice: first the ranges Misspellings returns for a plain string, then the
// underlines the description shows after SetText. Both must give the same words in the same order.
TEST_P(SpellParagraphTest, UnderlinesTheMisspelledWords) {
    const ParagraphCase& c = GetParam();
    ChangeOptions(c.options);
    EXPECT_EQ(WordsAt(c.text, checker.Misspellings(c.text)), c.misspelled);
    description->SetText(c.text);
    EXPECT_EQ(Underlined(description), c.misspelled);
}

// Clears all five ignore options while Live and the corrections keep their defaults. A case using
// it shows what the checker skips even with nothing ignored.
const auto kAllIgnoresOff = [](TSpellOptions& o) {
    o.IgnoreUpper = o.IgnoreNumbers = o.IgnoreInternet = o.IgnoreQuoted = o.IgnoreAbbreviations =
        false;
};

// Cases worth knowing: with IgnoreInternet off, a URL splits at its punctuation into plain words.
// An "@" with no dot after it makes no address. An unclosed quote or a trailing apostrophe quotes
// nothing, and quote marks inside a tag don't start a quote. "etc." is known only with its period.
// Tags and character references are skipped even with every ignore off, while a lone "<" or an
// unknown "&name" is text. A run of 120 letters is not checked.
INSTANTIATE_TEST_SUITE_P(
    Spell, SpellParagraphTest,
    testing::ValuesIn(std::vector<ParagraphCase>{
        {"CorrectWords", NoChange, "The quick brown fox jumps over the lazy dog", {}},
        {"MisspelledWords", NoChange, "The quikc brown fxo", {"quikc", "fxo"}},
        {"SuffixOfTheDictionary", NoChange, "feeds titles feedz", {"feedz"}},
        {"UpperIgnored", NoChange, "NASA and THE feeds", {}},
        {"UpperChecked",
         [](TSpellOptions& o) { o.IgnoreUpper = false; },
         "NASA and THE feeds",
         {"NASA"}},
        {"NumbersIgnored", NoChange, "mp3 feeds in 2024", {}},
        {"NumbersChecked",
         [](TSpellOptions& o) { o.IgnoreNumbers = false; },
         "mp3 feeds in 2024",
         {"mp3"}},
        {"InternetIgnored",
         NoChange,
         "see http://exampel.info/pth or me@exampel.info or www.exampel.info",
         {}},
        {"InternetChecked",
         [](TSpellOptions& o) { o.IgnoreInternet = false; },
         "see http://exampel.info/pth or me@exampel.info",
         {"http", "exampel", "info", "pth", "me", "exampel", "info"}},
        {"AtWithoutDotIsNoAddress", NoChange, "wrld@home", {"wrld", "home"}},
        {"QuotedIgnored", NoChange, "he said \"teh wrld\" and 'quikc fxo' here", {}},
        {"TypographicQuotesIgnored",
         NoChange,
         "he said \u201cteh\u201d and \u2018wrld\u2019 and \u00abfxo\u00bb",
         {}},
        {"QuotedChecked",
         [](TSpellOptions& o) { o.IgnoreQuoted = false; },
         "he said \"teh wrld\" and 'quikc fxo' here",
         {"teh", "wrld", "quikc", "fxo"}},
        {"UnclosedQuoteQuotesNothing", NoChange, "he said \"teh wrld", {"teh", "wrld"}},
        {"ApostrophesQuoteNothing", NoChange, "the dogs' feed and 'teh", {"teh"}},
        {"QuotesInsideTagsDoNotCount", NoChange, "<a href=\"x\">teh</a> said \"wrld\"", {"teh"}},
        {"AbbreviationsIgnored", NoChange, "Dept. and e.g. Ph.D. more teh.", {"teh"}},
        {"AbbreviationsChecked",
         [](TSpellOptions& o) { o.IgnoreAbbreviations = false; },
         "Dept. and e.g. Ph.D. more teh.",
         {"Dept", "e", "g", "Ph", "teh"}},
        {"DictionaryKnowsThePeriod", kAllIgnoresOff, "etc. and etc", {"etc"}},
        {"TagsAndReferencesSkipped",
         kAllIgnoresOff,
         "<a href=\"http://exampel.info\" title='wrld'>the feed</a> &amp; &nbsp; &#233; &#xE9; "
         "teh<br />",
         {"teh"}},
        {"LoneAngleBracketsAreText", NoChange, "teh < wrld and <fxo", {"teh", "wrld", "fxo"}},
        {"UnknownReferenceIsText", NoChange, "&wrld feed &amp", {"wrld", "amp"}},
        {"Utf8Words", NoChange, "caf\u00e9 na\u00efve cafe", {"cafe"}},
        {"DecomposedAccents", NoChange, "cafe\u0301 feed", {}},
        {"TypographicApostrophe", NoChange, "don\u2019t don't teh", {"teh"}},
        {"OverlongRunNotChecked", NoChange, QString(120, QLatin1Char('x')) + " teh", {"teh"}},
    }),
    [](const auto& info) { return info.param.name; });

// One word given to IsMisspelled on its own, with whether it must be reported.
struct WordCase {
    std::string name;
    QString text;
    bool misspelled;
};

// IsMisspelled applies the same ignore rules as a paragraph under the default options. Quotes,
// capitals, addresses and the dictionary's own "etc." all count as not misspelled, and text with
// no letters is not misspelled either.
TEST_F(SpellCheckerTest, IsMisspelledAppliesTheIgnoreRules) {
    const std::vector<WordCase> cases = {
        {"Misspelled", "teh", true},
        {"Correct", "the", false},
        {"Capitalised", "The", false},
        {"KnownWithPeriod", "etc.", false},
        {"Quoted", "\"teh\"", false},
        {"Upper", "NASA", false},
        {"Address", "www.teh.info", false},
        {"Empty", "", false},
        {"NoLetters", "2024", false},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checker.IsMisspelled(c.text), c.misspelled);
    }
}

// value(0) gives an empty string when there are no suggestions, so the first check fails cleanly
// rather than going out of range. "cafe" must be offered its accented form somewhere in the list,
// and no text gives no suggestions.
TEST_F(SpellCheckerTest, SuggestsFromTheDictionary) {
    EXPECT_EQ(Utf8(checker.Suggestions(QStringLiteral("teh")).value(0)), "the");
    EXPECT_TRUE(checker.Suggestions(QStringLiteral("cafe")).contains(QStringLiteral("caf\u00e9")));
    EXPECT_TRUE(checker.Suggestions(QString()).isEmpty());
}

// The same words in a dictionary kept in ISO 8859-1: words go to it and
// suggestions come back in its encoding.
TEST_F(SpellCheckerTest, EightBitDictionary) {
    // Loading a second dictionary replaces the one SetUp loaded.
    ASSERT_TRUE(checker.LoadDictionary(kLatin1Dictionary));
    const QString text = QStringLiteral("caf\u00e9 na\u00efve cafe \u03a9mega");
    // "Ωmega" starts with a letter ISO 8859-1 cannot hold, so it can never be in this dictionary
    // and is reported along with "cafe".
    EXPECT_EQ(WordsAt(text, checker.Misspellings(text)), (Words{"cafe", "\u03a9mega"}));
    EXPECT_TRUE(checker.Suggestions(QStringLiteral("cafe")).contains(QStringLiteral("caf\u00e9")));
    // Starting from the accented word and typing "s teh " shows that the accented text survives
    // while "teh" is still corrected with the 8-bit dictionary.
    TypeInto(title, QStringLiteral("caf\u00e9"), QStringLiteral("s teh "));
    EXPECT_EQ(Utf8(title->Text()), "caf\u00e9s the ");
}

// ISO 8859-15 goes through the system's conversion rather than Qt's own.
TEST_F(SpellCheckerTest, OtherEightBitEncoding) {
    // latin9.dic sits in the same data folder. ISO 8859-15 has the "œ" ligature, which ISO 8859-1
    // lacks.
    ASSERT_TRUE(checker.LoadDictionary(kDataDir + QStringLiteral("latin9.dic")));
    const QString text = QStringLiteral("c\u0153ur feed coeur \u03a9mega");
    EXPECT_EQ(WordsAt(text, checker.Misspellings(text)), (Words{"coeur", "\u03a9mega"}));
    // The first suggestion for the misspelling comes back decoded from the dictionary's encoding.
    EXPECT_EQ(Utf8(checker.Suggestions(QStringLiteral("c\u0153r")).value(0)), "c\u0153ur");
}

// ---- Finding dictionaries ---------------------------------------------------

class SpellDictionaryFolderTest : public SpellCheckerTest {
protected:
    // The base SetUp runs first, so the checker already has test.dic loaded. Then a temporary
    // program folder gets a Dictionaries folder holding en_US with its affix file, and lonely.dic
    // without one. The program folder is set only after the files are in place.
    void SetUp() override {
        SpellCheckerTest::SetUp();
        ASSERT_TRUE(programFolder.isValid());
        const QString folder = programFolder.path() + QStringLiteral("/Dictionaries/");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(kDataDir + "test.dic", folder + "en_US.dic"));
        ASSERT_TRUE(QFile::copy(kDataDir + "test.aff", folder + "en_US.aff"));
        ASSERT_TRUE(QFile::copy(kDataDir + "test.dic", folder + "lonely.dic"));
        core::SetProgramFolder(programFolder.path().toStdString());
    }

    // Absolute path of a file in the temporary Dictionaries folder, in the form that
    // DictionaryPath is compared with.
    QString Local(const QString& name) const {
        return QDir(programFolder.path() + "/Dictionaries").absoluteFilePath(name);
    }

    // Removed with its files when the fixture is destroyed, which happens after TearDown has run.
    QTemporaryDir programFolder;
};

TEST_F(SpellDictionaryFolderTest, ProgramFolderComesFirst) {
    // The program folder's Dictionaries folder, with its trailing slash, is searched first.
    EXPECT_EQ(Utf8(TSpellChecker::DictionaryFolders().value(0)),
              Utf8(programFolder.path() + QStringLiteral("/Dictionaries/")));
    // A file name, a name without extension and a null name must each resolve to the copy in the
    // program folder.
    for (const QString& name : {QStringLiteral("en_US.dic"), QStringLiteral("en_US"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(checker.LoadDictionary(name));
        EXPECT_EQ(Utf8(checker.DictionaryPath()), Utf8(Local("en_US.dic")));
        // Only our small dictionary lacks this word.
        EXPECT_TRUE(checker.IsMisspelled(QStringLiteral("receive")));
    }
}

// lonely.dic exists but has no .aff beside it, so it can neither be loaded nor offered in the list
// of names.
TEST_F(SpellDictionaryFolderTest, DictionaryNeedsItsAffixFile) {
    EXPECT_FALSE(checker.LoadDictionary(QStringLiteral("lonely.dic")));
    const QStringList names = TSpellChecker::DictionaryNames();
    EXPECT_TRUE(names.contains(QStringLiteral("en_US.dic")));
    EXPECT_FALSE(names.contains(QStringLiteral("lonely.dic")));
}

// The failed load first leaves the checker with no dictionary, so ApplySettings must load one by
// the name in the settings. The same call passes the options on and rechecks the description.
TEST_F(SpellDictionaryFolderTest, SettingsGiveDictionaryAndOptions) {
    core::TProgramSettings settings;
    settings.SpellDictionary = "en_US.dic";
    settings.SpellIgnoreUpper = false;
    EXPECT_FALSE(checker.LoadDictionary(QStringLiteral("nosuch.dic")));
    description->SetText(QStringLiteral("NASA feeds"));
    checker.ApplySettings(settings);
    EXPECT_EQ(Utf8(checker.DictionaryPath()), Utf8(Local("en_US.dic")));
    EXPECT_FALSE(checker.Options().IgnoreUpper);
    EXPECT_EQ(Underlined(description), Words{"NASA"});

    // Only SpellEnableLive changes in the second call, and the underline goes away.
    settings.SpellEnableLive = false;
    checker.ApplySettings(settings);
    EXPECT_TRUE(Underlined(description).empty());
}

// For each link, default settings with that one flag cleared must give default options with only
// the matching flag cleared. Two settings wired to the same option, or one wired to the wrong
// option, fail here. Pointers to members let one loop cover all eight pairs.
TEST(SpellOptions, EachSettingSetsItsOwnOption) {
    struct Link {
        std::string name;
        // Pointer to a bool member of the settings, applied with .* in the loop.
        bool core::TProgramSettings::*setting;
        bool TSpellOptions::*option;
    };
    using S = core::TProgramSettings;
    using O = TSpellOptions;
    const std::vector<Link> links = {
        {"Live", &S::SpellEnableLive, &O::Live},
        {"Upper", &S::SpellIgnoreUpper, &O::IgnoreUpper},
        {"Numbers", &S::SpellIgnoreNumber, &O::IgnoreNumbers},
        {"Internet", &S::SpellIgnoreInternet, &O::IgnoreInternet},
        {"Quoted", &S::SpellIgnoreQuoted, &O::IgnoreQuoted},
        {"Abbreviations", &S::SpellIgnoreAbbr, &O::IgnoreAbbreviations},
        {"AutoCorrect", &S::SpellAutoCorrect, &O::AutoCorrect},
        {"AutoCorrectCaps", &S::SpellAutoCorrectCaps, &O::AutoCorrectCaps},
    };
    for (const Link& link : links) {
        SCOPED_TRACE(link.name);
        core::TProgramSettings settings;
        settings.*link.setting = false;
        TSpellOptions expected;
        expected.*link.option = false;
        // TSpellOptions is compared whole with ==, so every option is checked in each round.
        EXPECT_EQ(TSpellOptions::FromSettings(settings), expected);
    }
}

// ---- Corrections while typing -----------------------------------------------

struct TypingCase {
    std::string name;
    // Applied to default options, as in ParagraphCase.
    OptionChange options;
    // Text set before typing; the keys are then typed at its end.
    QString before;
    QString keys;
    QString after;
};

// Prints the case name for failing cases.
void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.name;
}

class SpellTypingTest : public SpellCheckerTest, public testing::WithParamInterface<TypingCase> {};

// Every case types into the single-line title.
TEST_P(SpellTypingTest, CorrectsTheWordJustFinished) {
    const TypingCase& c = GetParam();
    ChangeOptions(c.options);
    TypeInto(title, c.before, c.keys);
    EXPECT_EQ(Utf8(title->Text()), Utf8(c.after));
}

// Two corrections are at work. A word starting with two capitals followed by a lower-case letter
// loses the second capital ("THis" becomes "This"), unless it is known as typed, like "PCs". And
// "teh" and "hte" become "the". Neither correction touches "wrld", a short capitalised word ending
// in a period, a word followed by an apostrophe, or text inside an open tag, quote or address
// while those are ignored.
INSTANTIATE_TEST_SUITE_P(
    Spell, SpellTypingTest,
    testing::ValuesIn(std::vector<TypingCase>{
        {"DualCapitals", NoChange, "", "THis ", "This "},
        {"DualCapitalsOff", [](TSpellOptions& o) { o.AutoCorrectCaps = false; }, "", "THis ",
         "THis "},
        {"DualCapitalsKnownAsTyped", NoChange, "", "PCs and IDs ", "PCs and IDs "},
        {"DualCapitalsNeedALowerCaseLetter", NoChange, "", "NASA ", "NASA "},
        {"Transposition", NoChange, "", "teh ", "the "},
        {"TranspositionCapitalised", NoChange, "", "Teh,", "The,"},
        {"TranspositionWithPeriod", NoChange, "", "teh.", "the."},
        {"ShortCapitalisedWordWithPeriodIsAnAbbreviation", NoChange, "", "Teh.", "Teh."},
        {"TranspositionAtTheStart", NoChange, "", "hte,", "the,"},
        {"TranspositionOff", [](TSpellOptions& o) { o.AutoCorrect = false; }, "", "teh ", "teh "},
        {"BothCorrections", NoChange, "", "TEh ", "The "},
        {"OtherSuggestionsLeftAlone", NoChange, "", "wrld ", "wrld "},
        {"LiveOffCorrectsNothing", [](TSpellOptions& o) { o.Live = false; }, "", "teh THis ",
         "teh THis "},
        {"WordIsNotFinishedByApostrophe", NoChange, "", "teh'", "teh'"},
        {"OnlyTheWordBeforeTheCaret", NoChange, "teh ", "feed ", "teh feed "},
        {"TypingGoesOnAfterTheCorrection", NoChange, "", "teh feed", "the feed"},
        {"InsideAnOpenTag", NoChange, "", "<teh ", "<teh "},
        {"InsideAnOpenQuote", NoChange, "", "\"teh ", "\"teh "},
        {"OpenQuoteCheckedWhenQuotesAreNot", [](TSpellOptions& o) { o.IgnoreQuoted = false; }, "",
         "\"teh ", "\"the "},
        {"InsideAnAddress", NoChange, "", "www.teh.", "www.teh."},
        {"MailAddressBeingTyped", NoChange, "", "teh@exampel.info ", "teh@exampel.info "},
        {"MailAddressCheckedWhenAddressesAreNot",
         [](TSpellOptions& o) { o.IgnoreInternet = false; }, "", "teh@", "the@"},
        {"Abbreviation", NoChange, "", "THe.", "The."},
    }),
    [](const auto& info) { return info.param.name; });

// One undo gives back the word as it was typed, before the key that finished
// it; the typing before stays.
TEST_F(SpellCheckerTest, OneUndoTakesBackTheCorrection) {
    // "TEh" gets both corrections: the second capital goes and the transposition is fixed, giving
    // "The".
    TypeInto(title, QStringLiteral("feed "), QStringLiteral("TEh "));
    ASSERT_EQ(Utf8(title->Text()), "feed The ");
    // The first undo takes back the correction together with the space that triggered it.
    title->undo();
    EXPECT_EQ(Utf8(title->Text()), "feed TEh");
    // The second undo removes the typed word, leaving the text TypeInto set.
    title->undo();
    EXPECT_EQ(Utf8(title->Text()), "feed ");
}

// Enter must finish the word before the field acts on it. In the description the correction comes
// before the break tag is added, and in the title the text is already corrected when Exited is
// emitted.
TEST_F(SpellCheckerTest, EnterFinishesTheWordBeforeTheFieldSeesIt) {
    TypeInto(description, QString(), QStringLiteral("teh"));
    QTest::keyClick(description, Qt::Key_Return);
    EXPECT_EQ(Utf8(description->Text()), "the<br>\r\n");

    Words committed;
    // The lambda writes to `committed` by reference. It is disconnected before that vector goes
    // out of scope, so a later Exited, such as one on teardown, cannot reach it.
    const auto connection = QObject::connect(title, &TRichField::Exited,
                                             [&] { committed.push_back(Utf8(title->Text())); });
    TypeInto(title, QString(), QStringLiteral("feed THis"));
    QTest::keyClick(title, Qt::Key_Return);
    QObject::disconnect(connection);
    EXPECT_EQ(committed, Words{"feed This"});
}

// Pasted text is checked but not corrected: "teh" and "THis" stay as pasted and are underlined.
TEST_F(SpellCheckerTest, PasteIsNotCorrected) {
    QApplication::clipboard()->setText(QStringLiteral("teh THis "));
    title->setFocus(Qt::OtherFocusReason);
    title->paste();
    EXPECT_EQ(Utf8(title->Text()), "teh THis ");
    EXPECT_EQ(Underlined(title), (Words{"teh", "THis"}));
}

}  // namespace
