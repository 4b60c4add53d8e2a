// Black-box tests of `quorvane-cli export`: the kind from --kind or the
// template's extension, the exit codes and messages, and the templates the
// program ships.

#include "CliRunner.h"
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quorvane::cli::test {
namespace {

// Built from the compile-time QUORVANE_TEST_DIR, one folder up into the program's resources; it
// ends in a slash so TheShippedTemplates can append a bare file name.
const std::string kTemplates = std::string(QUORVANE_TEST_DIR) + "/../resources/program/Templates/";

// The channel title holds an entity and double quotes so that each kind's escaping shows. The
// first item adds a non-ASCII title with an apostrophe, a two-line description, a guid and an
// enclosure, while the second has only a title and a link, which leaves CSV columns empty.
const std::string kFeed = Rss(
    "<title>News &amp; \"Views\"</title><description>Daily</description><link>http://example.com/</link>"
    "<item><title>Caf\xC3\xA9's first</title><link>http://example.com/1</link><guid>g1</guid>"
    "<description>one\ntwo</description><enclosure url=\"http://example.com/a.mp3\" length=\"1\" type=\"audio/mpeg\"/>"
    "</item>"
    "<item><title>Second</title><link>http://example.com/2</link></item>");

// A feed-title line, then a record block repeated once per item. With two items the output is the
// title, CR LF, the two bracketed titles side by side, CR LF, so the template's LF comes out as CR
// LF.
const std::string kRecordTemplate =
    "~~~FeedTitle~~~\n~~~BeginItemsRecord~~~[~~~ItemTitle~~~]~~~EndItemsRecord~~~\n";

// Each test gets a fresh temporary folder that already holds feed.xml.
class CliExportTest : public testing::Test {
protected:
    TempDir dir;
    // Initialized after dir because members are built in declaration order; moving dir below this
    // line would write into an unbuilt folder.
    std::string feed = dir.File("feed.xml", kFeed);
    std::string Out(const char* name) const { return (dir / name).string(); }
};

TEST_F(CliExportTest, KindFromTheExtensionOrFromKind) {
    struct Case {
        const char* name;
        const char* templateName;
        std::vector<std::string> kind;
        std::string expected;
    };
    // The same template gives each kind's escaping: HTML and text keep the decoded title as is,
    // CSV doubles the quotes, and JavaScript wraps each line in document.write('...') with
    // backslashes before quotes and the apostrophe. The extension matches regardless of case
    // (t.HTML), and --kind overrides it or stands in for an unknown one.
    const Case cases[] = {
        {"HtmlByExtension", "t.HTML", {}, "News & \"Views\"\r\n[Caf\xC3\xA9's first][Second]\r\n"},
        {"TextByExtension", "t.txt", {}, "News & \"Views\"\r\n[Caf\xC3\xA9's first][Second]\r\n"},
        {"CsvByExtension", "t.csv", {}, "News & \"\"Views\"\"\r\n[Caf\xC3\xA9's first][Second]\r\n"},
        {"JavaScriptByExtension", "t.js", {},
         "document.write('News & \\\"Views\\\"');\r\ndocument.write('[Caf\xC3\xA9\\'s first][Second]');\r\n"},
        {"KindOverridesTheExtension", "t.js", {"--kind", "CSV"}, "News & \"\"Views\"\"\r\n[Caf\xC3\xA9's first][Second]\r\n"},
        {"KindForAnyExtension", "t.tpl", {"--kind", "text"}, "News & \"Views\"\r\n[Caf\xC3\xA9's first][Second]\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Same content under each case's name, so only the name or --kind decides the kind.
        const std::string templ = dir.File(c.templateName, kRecordTemplate);
        std::vector<std::string> args = {"export", feed, "--template", templ, "--output", Out("out")};
        args.insert(args.end(), c.kind.begin(), c.kind.end());
        const Outcome o = RunCli(args);
        EXPECT_EQ(o.exitCode, 0) << Describe(o);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "");
        // The whole file is compared, so bytes left over from the previous case's output would
        // show.
        EXPECT_EQ(ReadBytes(Out("out")), c.expected);
    }
}

TEST_F(CliExportTest, UsageErrors) {
    const std::string tpl = dir.File("t.tpl", kRecordTemplate);
    const std::string htm = dir.File("t.htm", kRecordTemplate);
    // In order: an extension with no kind and no --kind, an unknown kind, no --template, no
    // --output, --template without a value, no feed, and export's options given to convert and
    // dump.
    const std::vector<std::vector<std::string>> cases = {
        {"export", feed, "--template", tpl, "--output", Out("o")},
        {"export", feed, "--template", htm, "--output", Out("o"), "--kind", "pdf"},
        {"export", feed, "--output", Out("o")},
        {"export", feed, "--template", htm},
        {"export", feed, "--template"},
        {"export", "--template", htm, "--output", Out("o")},
        {"convert", feed, "--template", htm},
        {"dump", feed, "--kind", "html"},
    };
    for (const auto& args : cases) {
        const Outcome o = RunCli(args);
        EXPECT_EQ(o.exitCode, 64) << Describe(o);
        EXPECT_EQ(o.out, "");
        // The first line is a message specific to each error and is skipped; the rest must be the
        // full help text. Without any LF, find gives npos and npos + 1 wraps to 0, so the whole of
        // err is compared.
        EXPECT_EQ(o.err.substr(o.err.find('\n') + 1), HelpText());
    }
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"feed.xml", "t.htm", "t.tpl"}));
}

TEST_F(CliExportTest, FailuresGiveTheMessageAndExitSeven) {
    const std::string good = dir.File("good.htm", kRecordTemplate);
    // The end marker comes before the begin marker.
    const std::string bad = dir.File("bad.htm", "~~~EndItemsRecord~~~~~~BeginItemsRecord~~~");
    // old.htm is the target in the template failures; every run must leave its bytes as they were.
    WriteBytes(dir / "old.htm", "old");
    struct Case {
        const char* name;
        std::string templ;
        std::string output;
        std::string message;
    };
    // TemplateIsAFolder names a folder ending in .htm, so the kind comes from the extension and
    // only opening fails; OutputIsAFolder writes to the temporary folder itself.
    const Case cases[] = {
        {"MarkersOutOfOrder", bad, Out("old.htm"), "Template not in valid format\n"},
        {"NoTemplateFile", Out("none.htm"), Out("old.htm"), "Can't open template file.\n"},
        {"TemplateIsAFolder", dir.Path().string() + "/.htm", Out("old.htm"), "Can't open template file.\n"},
        {"OutputInAMissingFolder", good, Out("missing/o.htm"), "Can't write to output file\n"},
        {"OutputIsAFolder", good, dir.Path().string(), "Can't write to output file\n"},
    };
    // Made after the cases, which only hold its path, but before any run.
    std::filesystem::create_directory(dir / ".htm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = RunCli({"export", feed, "--template", c.templ, "--output", c.output});
        EXPECT_EQ(o.exitCode, 7) << Describe(o);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, c.message);
        EXPECT_EQ(ReadBytes(dir / "old.htm"), "old");
    }
    // Nothing was created beside the inputs; ".htm" sorts first because '.' comes before letters
    // in ASCII.
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{".htm", "bad.htm", "feed.xml", "good.htm", "old.htm"}));
}

TEST_F(CliExportTest, AFeedThatCannotBeReadFailsAsInEveryCommand) {
    const std::string htm = dir.File("t.htm", kRecordTemplate);
    // A missing feed exits with 1 and the message the other commands give, and no output file is
    // made.
    const Outcome o = RunCli({"export", Out("none.xml"), "--template", htm, "--output", Out("o.htm")});
    EXPECT_EQ(o.exitCode, 1) << Describe(o);
    EXPECT_EQ(o.err, "The file could not be opened.\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "o.htm"));
}

// Dates take the formats of the locale the environment names.
TEST_F(CliExportTest, DatesInTheUsersLocale) {
    // The channel has a pubDate and the item has none.
    const std::string dated = dir.File(
        "dated.xml", Rss("<title>T</title><pubDate>Tue, 01 Jun 2004 14:05:09 GMT</pubDate>"
                         "<item><title>A</title></item>"));
    const std::string templ = dir.File(
        "d.txt", "~~~FeedPubShortDate~~~|~~~FeedPubLongDate~~~|~~~FeedPubLongTime~~~|~~~FeedPubShortTime~~~\n"
                 "~~~BeginItemsRecord~~~~~~ItemPubShortDate~~~ ~~~ItemPubLongTime~~~~~~EndItemsRecord~~~");
    struct Case {
        const char* locale;
        std::string expected;
    };
    // RunCli sets TZ to UTC0, so 14:05:09 GMT prints as 14:05:09. The item without a pubDate
    // prints as 12/30/99 or 30.12.99 at midnight, in each locale's own format.
    const Case cases[] = {
        {"en_US.UTF-8", "6/1/04|Tuesday, June 1, 2004|2:05:09 PM|2:05 PM\r\n12/30/99 12:00:00 AM\r\n"},
        {"de_DE.UTF-8", "01.06.04|Dienstag, 1. Juni 2004|14:05:09|14:05\r\n30.12.99 00:00:00\r\n"},
    };
    // Later setenv calls may change the storage getenv's pointer refers to, so the value is copied
    // into kept before the loop.
    const char* previous = std::getenv("LC_ALL");
    const std::string kept = previous ? previous : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // RunCli passes this process's environ to the child, so setenv here reaches the program.
        setenv("LC_ALL", c.locale, 1);
        const Outcome o = RunCli({"export", dated, "--template", templ, "--output", Out("d.out")});
        EXPECT_EQ(o.exitCode, 0) << Describe(o);
        EXPECT_EQ(ReadBytes(dir / "d.out"), c.expected);
    }
    // Restores LC_ALL, or removes it if it was unset, so later tests in this process see the old
    // locale.
    if (previous) setenv("LC_ALL", kept.c_str(), 1);
    else unsetenv("LC_ALL");
}

TEST_F(CliExportTest, TheShippedTemplates) {
    // Runs export with a shipped template on the shared feed, checks the exit code and returns the
    // written file.
    const auto run = [&](const char* templ, const char* out) {
        const Outcome o = RunCli({"export", feed, "--template", kTemplates + templ, "--output", Out(out)});
        EXPECT_EQ(o.exitCode, 0) << Describe(o);
        return ReadBytes(dir / out);
    };

    const std::string html = run("BasicWebpage.htm", "page.htm");
    // rfind from position 0 only matches at the start, so this checks that the page begins with
    // the doctype.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\r\n", 0), 0u);
    // The HTML template leaves the title's & and quotes as decoded and turns the description's LF
    // into CR LF.
    for (const char* part : {"<meta charset=\"utf-8\">", "<title>News & \"Views\"</title>",
                             "<a href=\"http://example.com/1\">Caf\xC3\xA9's first</a>", "<div>one\r\ntwo</div>",
                             "<a href=\"http://example.com/2\">Second</a>"})
        EXPECT_NE(html.find(part), std::string::npos) << part;
    EXPECT_EQ(html.find("~~~"), std::string::npos);

    const std::string js = run("BasicJavaScript.js", "inc.js");
    // SplitLines cuts at LF only, so each line keeps its CR, which is why the expected ending is
    // four bytes.
    for (const std::string& line : SplitLines(js)) {
        EXPECT_EQ(line.rfind("document.write('", 0), 0u) << line;
        EXPECT_EQ(line.substr(line.size() - 4), "');\r") << line;
    }
    EXPECT_NE(js.find("Caf\xC3\xA9\\'s first"), std::string::npos);

    const std::string text = run("BasicTextfile.txt", "feed.txt");
    // The text template opens with the feed's title, link and description, one per line.
    EXPECT_EQ(text.rfind("News & \"Views\"\r\nhttp://example.com/\r\nDaily\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nSecond\r\n"), std::string::npos);

    const std::string csv = run("BasicCSVfile.csv", "feed.csv");
    // Every field is quoted; Date is empty because the feed has no pubDate, the second item leaves
    // guid, enclosure and description empty, and the description's LF becomes CR LF inside its
    // quotes.
    EXPECT_EQ(csv,
              "\"Title\",\"Link\",\"Date\",\"Guid\",\"Enclosure\",\"Description\"\r\n"
              "\"Caf\xC3\xA9's first\",\"http://example.com/1\",\"\",\"g1\",\"http://example.com/a.mp3\",\"one\r\ntwo\"\r\n"
              "\"Second\",\"http://example.com/2\",\"\",\"\",\"\",\"\"\r\n");
}

}  // namespace
}  // namespace quorvane::cli::test
