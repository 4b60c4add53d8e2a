// Viewing and fixing the XML source through the main window: the edited text
// parsed back into the open feed, the retry after a parse error, and the
// manual fix of a feed that could not be read.
#include <QAction>
#include <QListWidget>
#include <QProgressBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <functional>

#include "MainWindowFixture.h"
#include "SourceEditor.h"
#include "TfrmSource.h"
#include "feed/FeedModel.h"
#include "ui_TfrmSource.h"
#include "../support/CaseNames.h"

namespace main_test {
namespace {
using test_support::operator<<;

// The feed every MainSourceTest opens. Tests search its text for "Old title</title>" and "First
// item", so changing these words breaks their Replace calls. The "One &amp; only" description
// checks that an untouched escaped ampersand comes back as "One & only" after a round trip.
const std::string kFeed =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
    "<rss version=\"2.0\"><channel><title>Old title</title><description>Daily</description>"
    "<link>http://example.com/</link><language>en-us</language>"
    "<item><title>First item</title><description>One &amp; only</description><guid>g1</guid></item>"
    "<item><title>Second item</title><pubDate>Tue, 01 Jun 2004 10:00:00 +0000</pubDate></item>"
    "</channel></rss>";

// Only the opening of the question the main window asks when saved source text does not parse. The
// dialog text can go on after it, so tests compare with startsWith rather than equality.
const char* const kNotValidQuestion =
    "The source document is not in a valid RSS/XML format. Would you like to edit it again "
    "(otherwise it will revert back to its original version)?";

// The feed as the writer puts it down, with the build date fixed.
std::string WrittenXml(feed::TFeed& written) {
    // The clock is set to one moment so that the build date the writer stamps is the same on every
    // call. That lets two writings of a feed, taken before and after a showing, be compared as
    // plain strings.
    feed::test::ScopedClock clock({2024, 5, 6, 7, 8, 9});
    // BuildXml acts on the feed passed in, so calling this helper rebuilds written.XmlDoc from the
    // feed's current fields before it is written.
    written.BuildXml();
    // The compact layout is used here, not the indented text the source window shows, so results
    // can be compared directly with each other.
    return written.XmlDoc->WriteToString(feed::XmlLayout::Compact);
}

// Waits until the source window has taken the activation from the main
// window (a window owned by the active one counts as active before that).
bool WaitForActivation(TfrmSource& source) {
    // Returns whatever WaitFor reports. Checks that depend on the source window being active, such
    // as its own message dialog, must come after this returns true.
    return WaitFor([&source] { return QApplication::activeWindow() == &source; });
}

// Replaces the first `from` in the source editor as the user would; false when it is not there.
bool Replace(TfrmSource& source, const QString& from, const QString& to) {
    // QTextDocument::find starts at the top of the document and, without FindCaseSensitively,
    // ignores case. It returns a null cursor when the text is absent.
    QTextCursor found = source.Editor()->document()->find(from);
    if (found.isNull()) return false;
    // insertText replaces the selected match through the document, so the editor sees the change
    // as it would see typing. EditedTextLandsInTheFeedAndItsPages relies on this when it expects
    // SourceChanged to be set.
    found.insertText(to);
    return true;
}

// Fixture for every test in this file: the main window is shown, kFeed is open, and source points
// at the main window's single source window.
class MainSourceTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ShowWindow();
        // kFeed is read from text, so the open feed has no raw source;
        // ViewSourceShowsTheOpenFeedAsWritten checks that the raw tab is hidden for this reason.
        ShowFeedText(kFeed);
        // The pointer is taken once here. SourceWindowIsMadeOnceAndOwnedByTheMainWindow checks
        // that later calls return the same window.
        source = window->SourceWindow();
    }

    // Scripts every modal showing of the source window; counts them.
    void Script(std::function<void(TfrmSource&)> script) {
        // The script is captured by value because the lambda outlives this call's parameter. The
        // counter rises before the script runs, so a script can branch on showings, which is 1
        // during the first showing.
        source->ModalScript = [this, script](TfrmSource& shown) {
            ++showings;
            script(shown);
        };
    }

    // After a showing ends, the main window must be back in its idle state: the page control is
    // enabled again, no override cursor is left on the stack, and the status progress bar is
    // hidden.
    void ExpectWindowRestored() {
        EXPECT_TRUE(form->pgcMain->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(window->findChild<QProgressBar*>("gagStatus")->isVisible());
    }

    TfrmSource* source = nullptr;
    // Counts the showings made through Script, across every ViewSource or FixSource call in one
    // test.
    int showings = 0;
};

TEST_F(MainSourceTest, WithNoPlaceStoredTheSourceOpensOverTheMainWindow) {
    // All four coordinates are -1; the test treats this as no stored place for the source window.
    core::Settings->Place("source") = core::TWindowPlace{-1, -1, -1, -1};
    // The main window is moved off its first position, so a source window that is centred on it
    // can be told apart from one placed elsewhere.
    window->move(150, 90);
    QPoint sourceCentre;
    Script([&](TfrmSource& shown) {
        // The centre is read inside the modal script, while the source window is actually shown.
        sourceCentre = shown.frameGeometry().center();
        shown.close();
    });
    window->ViewSource();
    const QPoint offset = sourceCentre - window->frameGeometry().center();
    // A few pixels of drift are allowed; for example, 2 across plus 2 down gives a Manhattan
    // length of 4, which still passes.
    EXPECT_LE(offset.manhattanLength(), 4) << "centre " << sourceCentre.x() << "," << sourceCentre.y();
}

TEST_F(MainSourceTest, SourceWindowIsMadeOnceAndOwnedByTheMainWindow) {
    EXPECT_EQ(window->SourceWindow(), source);
    // The main window is the Qt parent, yet isWindow holds, so the source window is a separate
    // top-level window and not a child widget of the main window.
    EXPECT_EQ(source->parent(), window.get());
    EXPECT_TRUE(source->isWindow());
}

TEST_F(MainSourceTest, ViewSourceShowsTheOpenFeedAsWritten) {
    Script([](TfrmSource& shown) {
        // The writer's layout keeps the declaration with its CRLF, puts each element on its own
        // line, and indents the channel title by eight spaces.
        const QString text = shown.Editor()->Text();
        EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<rss version=\"2.0\">\r\n"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("\r\n        <title>Old title</title>\r\n"));
        EXPECT_TRUE(text.contains("<lastBuildDate>")) << "the build stamps the date";
        EXPECT_FALSE(shown.Form()->pgcSource->isTabVisible(shown.Form()->pgcSource->indexOf(shown.Form()->tabRaw)))
            << "a feed read from text has no raw source";
        shown.close();
    });
    // The menu action is triggered here rather than ViewSource, so the action's connection is
    // covered too.
    Find<QAction>("mnuViewSource")->trigger();
    EXPECT_EQ(showings, 1);
    // Closing the window without saving leaves SourceSaved false. FixSource, by contrast, sets it
    // whatever the user did.
    EXPECT_FALSE(core::SourceSaved);
    EXPECT_TRUE(window->dlgMessage->shown.empty());
}

// The name becomes the test-name suffix through CaseName. feedChanged is the value
// core::FeedChanged holds before the save.
struct ChangedCase {
    const char* name;
    bool feedChanged;
};

class SaveUnchangedTest : public MainSourceTest, public testing::WithParamInterface<ChangedCase> {};

TEST_P(SaveUnchangedTest, ReplacesTheFeedWithAnEqualOne) {
    core::FeedChanged = GetParam().feedChanged;
    feed::TFeedInfo& info = *core::CurrentFeed->FeedInfo;
    // RemoteFile, the FTP server and the CSV output path are not part of the XML. The new feed
    // must take them over from the old one.
    info.RemoteFile = "http://example.com/feed.xml";
    info.FeedFtp.Server = "ftp.example.com";
    info.LastExportCsvOutput = "/tmp/out.csv";
    const std::string localFile = info.LocalFile;
    // The old feed is kept only as an address to compare with. It is never read after ViewSource
    // returns.
    const feed::TFeed* before = core::CurrentFeed.get();
    const std::string written = WrittenXml(*core::CurrentFeed);

    Script([](TfrmSource& shown) {
        // The Save button is clicked with the text untouched, so the feed is rebuilt from its own
        // writing.
        QTest::mouseClick(shown.findChild<QToolButton*>("btnSave"), Qt::LeftButton);
    });
    window->ViewSource();

    EXPECT_EQ(showings, 1);
    EXPECT_NE(core::CurrentFeed.get(), before) << "the saved text was parsed into a new feed";
    EXPECT_EQ(WrittenXml(*core::CurrentFeed), written);
    const feed::TFeedInfo& kept = *core::CurrentFeed->FeedInfo;
    EXPECT_EQ(kept.LocalFile, localFile);
    EXPECT_EQ(kept.RemoteFile, "http://example.com/feed.xml");
    EXPECT_EQ(kept.FeedFtp.Server, "ftp.example.com");
    EXPECT_EQ(kept.LastExportCsvOutput, "/tmp/out.csv");
    // Saving text that says nothing new leaves the mark as it was: false stays false, and true
    // stays true.
    EXPECT_EQ(core::FeedChanged, GetParam().feedChanged);
    EXPECT_TRUE(core::SourceError.empty());
    EXPECT_TRUE(window->dlgMessage->shown.empty());
    ExpectWindowRestored();
}

INSTANTIATE_TEST_SUITE_P(FeedChanged, SaveUnchangedTest,
                         testing::Values(ChangedCase{"Unchanged", false}, ChangedCase{"Changed", true}),
                         feed::test::CaseName<ChangedCase>);

TEST_F(MainSourceTest, EditedTextLandsInTheFeedAndItsPages) {
    Script([](TfrmSource& shown) {
        // Both edits are checked, because Replace returns false when its text is not there and the
        // save would then test nothing.
        EXPECT_TRUE(Replace(shown, "<title>Old title</title>", "<title>New title</title>"));
        EXPECT_TRUE(Replace(shown, "First item", "Renamed item"));
        EXPECT_TRUE(shown.SourceChanged);
        shown.mnuFileSaveClick();
    });
    window->ViewSource();

    EXPECT_EQ(core::CurrentFeed->Channel->Title, "New title");
    ASSERT_EQ(core::CurrentFeed->Channel->Items.size(), 2u);
    EXPECT_EQ(core::CurrentFeed->Channel->Items[0]->Title, "Renamed item");
    // The second edit leaves the item's description alone, and its escaped ampersand still comes
    // back decoded.
    EXPECT_EQ(core::CurrentFeed->Channel->Items[0]->Description, "One & only");
    ASSERT_EQ(form->lstItems->count(), 2);
    // The list widget is refilled from the parsed feed, not only the model updated.
    EXPECT_EQ(form->lstItems->item(0)->text(), "Renamed item") << "the pages are filled from the new feed";
    EXPECT_TRUE(core::FeedChanged) << "the edit is saved or asked about";
    ExpectWindowRestored();
}

TEST_F(MainSourceTest, ClosingWithoutSavingLeavesTheFeed) {
    const feed::TFeed* before = core::CurrentFeed.get();
    Script([](TfrmSource& shown) {
        // Exit asks the source window's own dialog whether to save, and the queued No discards the
        // edit. The main window's dialog stays empty, as the assertions below check.
        Replace(shown, "Old title", "Dropped title");
        shown.dlgMessage->QueueAnswer(TMsgResult::No);
        shown.mnuFileExitClick();
    });
    window->ViewSource();
    EXPECT_EQ(showings, 1);
    EXPECT_EQ(core::CurrentFeed.get(), before);
    EXPECT_EQ(core::CurrentFeed->Channel->Title, "Old title");
    EXPECT_TRUE(window->dlgMessage->shown.empty());
}

TEST_F(MainSourceTest, ViewSourceReachedDuringItsShowingDoesNothing) {
    Script([this](TfrmSource& shown) {
        // A View Source that arrives while the window is modal is ignored. Both the script's
        // counter and ModalShowings stay at 1.
        Find<QAction>("mnuViewSource")->trigger();
        shown.close();
    });
    window->ViewSource();
    EXPECT_EQ(showings, 1);
    EXPECT_EQ(source->ModalShowings, 1);

    // The guard only lasts while a showing is in progress, so a call made after the first one
    // returned shows the window again.
    window->ViewSource();
    EXPECT_EQ(showings, 2) << "the next View Source shows the window again";
}

// An end tag taken out of the channel title: the parser finds the channel's
// end tag where the title's should be.
void BreakTitle(TfrmSource& shown) {
    // In the indented layout the title line then ends right after "Old title"; the retry test
    // looks for "<title>Old title\r\n" for that reason.
    EXPECT_TRUE(Replace(shown, "Old title</title>", "Old title"));
    shown.mnuFileSaveClick();
}

TEST_F(MainSourceTest, BrokenEditAnsweredNoKeepsTheFeedExactlyAsItWas) {
    // The mark is set beforehand, so that answering No is seen to keep it rather than clear it.
    core::FeedChanged = true;
    const feed::TFeed* before = core::CurrentFeed.get();
    const std::string written = WrittenXml(*core::CurrentFeed);
    Script(BreakTitle);
    // The question comes from the main window's dialog, not the source window's. No reverts to the
    // feed as it was.
    window->dlgMessage->QueueAnswer(TMsgResult::No);

    window->ViewSource();

    EXPECT_EQ(showings, 1);
    ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
    EXPECT_EQ(window->dlgMessage->shown[0].Kind, TMsgKind::Error);
    EXPECT_EQ(window->dlgMessage->shown[0].Buttons, TMsgButtons::YesNo);
    EXPECT_TRUE(window->dlgMessage->shown[0].Text.startsWith(kNotValidQuestion));
    EXPECT_EQ(core::CurrentFeed.get(), before);
    // The reverted feed must write exactly as before, not just keep the same address.
    EXPECT_EQ(WrittenXml(*core::CurrentFeed), written);
    EXPECT_TRUE(core::FeedChanged);
    ExpectWindowRestored();
}

TEST_F(MainSourceTest, BrokenEditAnsweredYesOpensTheEditedTextAgainWithTheError) {
    Script([this](TfrmSource& shown) {
        // The first showing breaks the title and saves. The Yes queued further down then makes the
        // main window show the source again within the same ViewSource call.
        if (showings == 1) return BreakTitle(shown);
        if (showings == 2) {
            EXPECT_TRUE(WaitForActivation(shown));
            // The second showing holds the broken text the user saved, with its CRLF right after
            // the title.
            EXPECT_TRUE(shown.Editor()->Text().contains("<title>Old title\r\n")) << "the edited text, not the feed's";
            EXPECT_FALSE(core::SourceError.empty());
            EXPECT_TRUE(shown.Form()->mnuViewError->isVisible());
            // The source window's dialog has shown exactly one message, the parse error, and its
            // text equals core::SourceError.
            EXPECT_EQ(shown.dlgMessage->shown.size(), 1u);
            if (!shown.dlgMessage->shown.empty()) {
                EXPECT_EQ(shown.dlgMessage->shown.back().Kind, TMsgKind::Error);
                EXPECT_EQ(shown.dlgMessage->shown.back().Text, QString::fromStdString(core::SourceError));
            }
            // The title is closed again; the CRLF that followed it stays in place.
            EXPECT_TRUE(Replace(shown, "<title>Old title", "<title>Fixed title</title>"));
            shown.mnuFileSaveClick();
            return;
        }
        // A later view of the source shows no error.
        EXPECT_TRUE(WaitForActivation(shown));
        // The source window's dialog was not asked again, so its count is still the one error from
        // the second showing, and the error menu entry is now hidden.
        EXPECT_EQ(shown.dlgMessage->shown.size(), 1u);
        EXPECT_FALSE(shown.Form()->mnuViewError->isVisible());
        shown.close();
    });
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);

    window->ViewSource();

    // Both showings came from one ViewSource call, and the question was asked only once because
    // the second save parsed.
    EXPECT_EQ(showings, 2);
    ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
    EXPECT_TRUE(window->dlgMessage->shown[0].Text.startsWith(kNotValidQuestion));
    EXPECT_EQ(core::CurrentFeed->Channel->Title, "Fixed title");
    EXPECT_TRUE(core::SourceError.empty());
    ExpectWindowRestored();

    // A separate call, with core::SourceError now empty, runs the third branch of the script.
    window->ViewSource();
    EXPECT_EQ(showings, 3);
}

// --- Fixing a feed that could not be read -------------------------------------------------

enum class FixBy { ClosedUntouched, EditedAndDiscarded, EditedAndSaved };

// The name becomes the test-name suffix; by picks what the script does in the shown window.
struct FixCase {
    const char* name;
    FixBy by;
};

class FixSourceTest : public MainSourceTest, public testing::WithParamInterface<FixCase> {};

TEST_P(FixSourceTest, SetsSourceSavedWhateverTheUserDid) {
    // The raw text has CRLF line ends, an end tag in the wrong case, and no closing channel or rss
    // tags.
    const std::string raw = "<rss version=\"2.0\">\r\n<channel><title>Broken</TITLE>\r\n";
    feed::TFeed failed;
    // The raw source is set on an otherwise empty feed, which makes the raw tab visible.
    failed.XmlDoc->RawSource = raw;
    // Cleared first, so that FixSource setting it can be observed.
    core::SourceSaved = false;
    // The window shows this text as its single message (checked below) before the user acts.
    core::SourceError = "line 3, column 1: unexpected end";
    const FixBy by = GetParam().by;
    Script([by, raw](TfrmSource& shown) {
        const Ui::TfrmSource* form = shown.Form();
        EXPECT_TRUE(form->pgcSource->isTabVisible(form->pgcSource->indexOf(form->tabRaw)));
        // The raw tab's plain text has \n where raw has \r\n.
        EXPECT_EQ(form->redRaw->toPlainText().toStdString(), "<rss version=\"2.0\">\n<channel><title>Broken</TITLE>\n");
        EXPECT_TRUE(WaitForActivation(shown));
        EXPECT_EQ(shown.dlgMessage->shown.size(), 1u) << "the parse error";
        switch (by) {
            case FixBy::ClosedUntouched: shown.close(); break;
            case FixBy::EditedAndDiscarded:
                Replace(shown, "</TITLE>", "</title>");
                // Closing after an edit asks whether to save, and No discards the edit.
                shown.dlgMessage->QueueAnswer(TMsgResult::No);
                shown.close();
                break;
            case FixBy::EditedAndSaved:
                Replace(shown, "</TITLE>", "</title></channel></rss>");
                shown.mnuFileSaveClick();
                break;
        }
    });

    window->FixSource(failed);

    EXPECT_EQ(showings, 1);
    // SourceSaved is true in all three cases, whether the window was closed untouched, edited and
    // discarded, or edited and saved.
    EXPECT_TRUE(core::SourceSaved);
    EXPECT_EQ(core::RawSourceText, raw);
    if (by == FixBy::EditedAndSaved) {
        // The saved text keeps raw's CRLF line ends and its layout; it is not indented again.
        EXPECT_EQ(core::SourceText, "<rss version=\"2.0\">\r\n<channel><title>Broken</title></channel></rss>\r\n")
            << "the text as it was read, edited";
    } else {
        EXPECT_EQ(core::SourceText, raw) << "the text as it was read";
    }
}

// The manual fix shows the file as it holds the text, numbers its lines and
// puts the caret where the parser stopped.
TEST_F(MainSourceTest, TheFixShowsTheTextAsReadWithTheCaretAtTheError) {
    // Four CRLF lines with the fault on the third. The expected caret below is the line and column
    // that core::SourceError names.
    const std::string raw = "<rss version=\"2.0\">\r\n<channel>\r\n  <title>Broken</TITLE>\r\n  <item><title>x</title>\r\n";
    feed::TFeed failed;
    failed.XmlDoc->RawSource = raw;
    core::SourceError = "Line 3, column 17: end tag does not match";
    int line = 0;
    int column = 0;
    Script([&](TfrmSource& shown) {
        // Compared byte for byte with raw, CRLFs included.
        EXPECT_EQ(shown.Editor()->Text().toStdString(), raw) << "not indented again";
        EXPECT_TRUE(shown.Editor()->LineNumbers()->isVisible());
        EXPECT_GT(shown.Editor()->LineNumberWidth(), 0);
        // The viewport begins at or to the right of the line-number width, so no text sits under
        // the numbers.
        EXPECT_GE(shown.Editor()->viewport()->x(), shown.Editor()->LineNumberWidth()) << "the text starts right of the numbers";
        line = shown.Editor()->CaretLine();
        column = shown.Editor()->CaretColumn();
        shown.close();
    });
    window->FixSource(failed);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(column, 17);
    // ShowAsRead is off again after FixSource returns, so a later View Source indents the text as
    // usual.
    EXPECT_FALSE(source->ShowAsRead) << "View Source indents again";
}

INSTANTIATE_TEST_SUITE_P(Fix, FixSourceTest,
                         testing::Values(FixCase{"ClosedUntouched", FixBy::ClosedUntouched},
                                         FixCase{"EditedAndDiscarded", FixBy::EditedAndDiscarded},
                                         FixCase{"EditedAndSaved", FixBy::EditedAndSaved}),
                         feed::test::CaseName<FixCase>);

}  // namespace
}  // namespace main_test
