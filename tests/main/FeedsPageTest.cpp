// The list of known feeds and the commands that open, create, save, download
// and forget the open feed, driven through the window's commands and seams.

#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <filesystem>
#include <functional>

#include "MainWindowFixture.h"
#include "feed/FeedModel.h"
#include "feed/LocalHttpServer.h"
#include "TfrmSource.h"
#include "ui/TextField.h"

#include "SourceEditor.h"
#include "../support/CaseNames.h"

namespace main_test {
namespace {
using test_support::operator<<;

namespace fs = std::filesystem;
using feed::test::ReadAll;
using feed::test::WriteAll;

// A complete RSS 2.0 feed: saving it asks nothing.
std::string FeedXml(const std::string& title, const std::string& version = "2.0") {
    // Builds a feed that has a title, a description, a link and one item, which are the parts
    // ValidateFeed checks, so saving it raises no warning. For example, FeedXml("B") gives the
    // channel title "B", the description "About B" and the item "First of B", and tests compare
    // Title() with "B". Passing "0.91" as the version produces the old-format notice cases.
    return "<?xml version=\"1.0\"?><rss version=\"" + version + "\"><channel><title>" + title +
           "</title><description>About " + title + "</description><link>http://example.com/" +
           "</link><item><title>First of " + title + "</title></item></channel></rss>";
}

// An Atom 0.3 document whose feed element is in the Atom 0.3 namespace. Opening it must show the
// partial-support notice, yet FormatNoticeTest still expects the open feed's Version to read
// "2.0".
const char* const kAtom03 =
    "<?xml version=\"1.0\"?><feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\"><title>Atom</title>"
    "<entry><title>One</title></entry></feed>";

// The title element is closed by </channel>, so the text is not well-formed XML. Opening it leads
// to the "unreadable format" question rather than to the missing-file message.
const char* const kUnbalanced = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>x</channel></rss>";

// The prompt shown before a changed feed is replaced by selecting a line, Open or Download.
// KeepEditTest and the selection tests compare the message texts against it.
QString SwitchPrompt() {
    return "Changes have been made to this feed. Do you want to save them before opening another feed?";
}

// Builds on MainWindowTest for window, form and folder. The dialogs used here (dlgOpen, dlgSave,
// dlgInput, dlgMessage) take queued answers through QueueAnswer and record each showing in shown,
// so a test queues every answer before running the command that asks.
class LifecycleTest : public MainWindowTest {
protected:
    // Writes feed files and makes them the list of known feeds, then fills the
    // window as at start-up. An empty text leaves the file missing.
    void StartWith(const std::vector<std::pair<std::string, std::string>>& files) {
        // Clearing first makes the known-feeds list exactly the given files, in the given order,
        // whatever an earlier test or the fixture left there.
        core::Settings->Feeds.clear();
        for (const auto& [name, text] : files) {
            // An entry is pushed even when no file is written, so a missing file still gets its
            // own line in the list.
            if (!text.empty()) WriteAll(folder.File(name), text);
            auto entry = std::make_unique<feed::TFeedInfo>();
            entry->LocalFile = folder.File(name);
            core::Settings->Feeds.push_back(std::move(entry));
        }
        // With no feed open, FillFeedList acts as at start-up: it opens the first entry that loads
        // and selects its line, as the start-up tests show.
        core::CurrentFeedIndex = -1;
        window->Feeds().FillFeedList();
    }

    // Returns the list lines from top to bottom. With FeedFilenamesOnly they hold bare file names,
    // otherwise full paths, and an untitled feed shows as "untitled.xml".
    QStringList Lines() const {
        QStringList lines;
        for (int i = 0; i < form->lstFeeds->count(); ++i) lines << form->lstFeeds->item(i)->text();
        return lines;
    }

    // Returns the text of every message box shown since the window was made, in order. Tests clear
    // dlgMessage->shown when only later messages should count.
    QStringList Shown() const {
        QStringList texts;
        for (const auto& box : window->dlgMessage->shown) texts << box.Text;
        return texts;
    }

    // Dereferences both CurrentFeed and its Channel, so call it only when a feed is open. Every
    // test here has one open after StartWith.
    std::string Title() const { return core::CurrentFeed->Channel->Title; }

    // Clicks a line of the feed list as the user does.
    void ClickLine(int row) {
        QListWidget* list = form->lstFeeds;
        // Uses a real mouse click at the centre of the row's rectangle, so selection goes through
        // the list's own signals as it does for a user. The row must exist, or item(row) is null.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
};

// --- Start-up -------------------------------------------------------------------------

TEST_F(LifecycleTest, StartUpOpensTheFirstFeedThatLoadsWithoutAWord) {
    // The first entry has no file, so start-up skips it without a message and opens b.xml at row
    // 1. The missing entry keeps its line.
    StartWith({{"missing.xml", ""}, {"b.xml", FeedXml("B")}, {"c.xml", FeedXml("C")}});
    EXPECT_EQ(Title(), "B");
    EXPECT_EQ(form->lstFeeds->currentRow(), 1);
    EXPECT_EQ(core::CurrentFeedIndex, 1);
    EXPECT_EQ(form->edtFeedTitle->Text(), "B");
    EXPECT_FALSE(core::FeedChanged);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Lines(), (QStringList{"missing.xml", "b.xml", "c.xml"}));
}

// When no entry loads, an untitled line is put above the known ones and opened. Its settings entry
// keeps an empty LocalFile, while the open feed's FeedInfo reports "untitled.xml", and the new
// feed gets a publication date.
TEST_F(LifecycleTest, ListWhoseFilesAreAllMissingOpensAnUntitledFeedOnTop) {
    StartWith({{"gone.xml", ""}, {"lost.xml", ""}});
    EXPECT_EQ(Lines(), (QStringList{"untitled.xml", "gone.xml", "lost.xml"}));
    EXPECT_EQ(form->lstFeeds->currentRow(), 0);
    EXPECT_EQ(Title(), "(untitled)");
    EXPECT_EQ(core::CurrentFeed->FeedInfo->LocalFile, "untitled.xml");
    EXPECT_TRUE(core::Settings->Feeds[0]->LocalFile.empty());
    EXPECT_FALSE(core::CurrentFeed->Channel->PubDate.empty());
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(LifecycleTest, FullPathsAreListedWhenFileNamesOnlyIsOff) {
    // Set before StartWith because FillFeedList reads this setting while it builds the lines.
    core::Settings->FeedFilenamesOnly = false;
    StartWith({{"a.xml", FeedXml("A")}});
    EXPECT_EQ(Lines(), QStringList{QString::fromStdString(folder.File("a.xml"))});
}

// --- Open -----------------------------------------------------------------------------

TEST_F(LifecycleTest, OpenAddsTheFileSelectsItAndRemembersItsFolder) {
    StartWith({{"a.xml", FeedXml("A")}});
    // LastSavePath is emptied so the test can show that Open sets it as well as LastOpenPath.
    core::Settings->LastSavePath.clear();
    fs::create_directories(folder.Path() / "in");
    WriteAll(folder.Path() / "in" / "b.xml", FeedXml("B"));
    window->dlgOpen->QueueAnswer(QString::fromStdString((folder.Path() / "in" / "b.xml").string()));

    // The opened file is not among the known feeds, so it is added as a new line at the bottom and
    // selected.
    window->mnuFeedOpenClick();

    EXPECT_EQ(Title(), "B");
    EXPECT_EQ(Lines(), (QStringList{"a.xml", "b.xml"}));
    EXPECT_EQ(form->lstFeeds->currentRow(), 1);
    EXPECT_EQ(core::CurrentFeedIndex, 1);
    EXPECT_FALSE(core::FeedChanged);
    // Both remembered folders end in "/", and the test compares them with the exact string.
    const std::string folderIn = (folder.Path() / "in").string() + "/";
    EXPECT_EQ(core::Settings->LastOpenPath, folderIn);
    EXPECT_EQ(core::Settings->LastSavePath, folderIn);
    // Searching the settings file on disk proves the new folder was written out, not just kept in
    // memory.
    EXPECT_NE(ReadAll(folder.File("settings")).find("in/"), std::string::npos) << "settings written";
    ASSERT_EQ(window->dlgOpen->shown.size(), 1u);
    // The filter is pipe-separated, with pairs of a description and a pattern.
    EXPECT_EQ(window->dlgOpen->shown[0].Filter,
              "RSS files (*.xml)|*.xml|RSS files (*.rss)|*.rss|All files (*.*)|*.*");
    EXPECT_TRUE(Shown().isEmpty());
}

// One starting-folder case for the Open dialog. An empty starts means the program folder itself.
struct OpenFolderCase {
    const char* name;
    bool untitled;     // an untitled feed is open instead of b.xml in "feeds"
    bool lastFolder;   // a folder was opened from before
    const char* starts;  // where the dialog starts, under the program folder
};

class OpenFolderTest : public LifecycleTest, public testing::WithParamInterface<OpenFolderCase> {};

TEST_P(OpenFolderTest, TheOpenDialogStartsBesideTheOpenFeed) {
    const OpenFolderCase& c = GetParam();
    // Both folders must exist so that weakly_canonical resolves them the same way on both sides of
    // the comparison.
    fs::create_directories(folder.Path() / "feeds");
    fs::create_directories(folder.Path() / "last");
    StartWith({{"feeds/b.xml", FeedXml("B")}});
    // After NewFeed the open feed is untitled and has no folder of its own, so the dialog has to
    // fall back on another folder.
    if (c.untitled) window->Feeds().NewFeed();
    if (c.lastFolder) core::Settings->LastOpenPath = (folder.Path() / "last").string() + "/";
    // An empty answer cancels the dialog. Only the folder the dialog was started in is checked.
    window->dlgOpen->QueueAnswer(QString());
    window->Feeds().OpenFeed();
    ASSERT_EQ(window->dlgOpen->shown.size(), 1u);
    const fs::path expected = *c.starts ? folder.Path() / c.starts : fs::path(folder.Path());
    // Both paths are made canonical so that a trailing "/" or a relative segment does not make
    // equal folders compare unequal.
    EXPECT_EQ(fs::weakly_canonical(window->dlgOpen->shown[0].Folder.toStdString()), fs::weakly_canonical(expected));
}

// A known open file puts the dialog in that file's folder even when LastOpenPath is set. An
// untitled feed uses LastOpenPath when there is one, and "Feeds" under the program folder
// otherwise.
INSTANTIATE_TEST_SUITE_P(Folders, OpenFolderTest,
                         testing::Values(OpenFolderCase{"OpenFeedsFolder", false, true, "feeds"},
                                         OpenFolderCase{"LastFolderForAnUntitledFeed", true, true, "last"},
                                         OpenFolderCase{"TheDefaultFolderOtherwise", true, false, "Feeds"}),
                         feed::test::CaseName<OpenFolderCase>);

TEST_F(LifecycleTest, OpeningAKnownFileInOtherCaseSelectsItsEntryWithItsAddress) {
    StartWith({{"a.xml", FeedXml("A")}, {"known.xml", FeedXml("Known")}});
    core::Settings->Feeds[1]->RemoteFile = "http://example.com/known.xml";
    core::Settings->Feeds[1]->FeedFtp.Server = "ftp.example.com";
    QString typed = QString::fromStdString(folder.File("known.xml"));
    // The typed path differs from the known entry only in letter case.
    typed.replace("known.xml", "KNOWN.xml");
    // The copy makes the upper-case name exist even on file systems that tell case apart, so the
    // open itself succeeds.
    fs::copy_file(folder.File("known.xml"), typed.toStdString());
    window->dlgOpen->QueueAnswer(typed);

    // The opened path matches the known entry regardless of case. No line is added, row 1 is
    // selected, and the entry's RemoteFile and FTP server come with it.
    window->mnuFeedOpenClick();

    EXPECT_EQ(Lines().size(), 2);
    EXPECT_EQ(form->lstFeeds->currentRow(), 1);
    EXPECT_EQ(core::CurrentFeed->FeedInfo->RemoteFile, "http://example.com/known.xml");
    EXPECT_EQ(core::CurrentFeed->FeedInfo->FeedFtp.Server, "ftp.example.com");
}

TEST_F(LifecycleTest, OpeningWhileUntitledForgetsTheUntitledLine) {
    StartWith({{"a.xml", FeedXml("A")}});
    // NewFeed puts the untitled line at the top, above a.xml.
    window->mnuFeedNewClick();
    ASSERT_EQ(Lines(), (QStringList{"untitled.xml", "a.xml"}));
    WriteAll(folder.File("b.xml"), FeedXml("B"));
    window->dlgOpen->QueueAnswer(QString::fromStdString(folder.File("b.xml")));

    // Opening b.xml drops the untitled line and adds b.xml below a.xml, so b.xml ends up at row 1.
    window->mnuFeedOpenClick();

    EXPECT_EQ(Lines(), (QStringList{"a.xml", "b.xml"}));
    EXPECT_EQ(form->lstFeeds->currentRow(), 1);
}

// One failing open. A null text leaves bad.xml absent, answers are given to the fix question in
// order, and messages lists every message box expected.
struct OpenFailureCase {
    const char* name;
    const char* text;  // nullptr: the file does not exist
    std::vector<TMsgResult> answers;
    QStringList messages;
};

class OpenFailureTest : public LifecycleTest, public testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenFailureTest, LeavesTheOpenFeedAndTheListAlone) {
    const OpenFailureCase& c = GetParam();
    StartWith({{"a.xml", FeedXml("A")}});
    // Captured before the attempt, to show that a failed open leaves LastOpenPath unchanged.
    const std::string lastOpenPath = core::Settings->LastOpenPath;
    if (c.text) WriteAll(folder.File("bad.xml"), c.text);
    for (TMsgResult answer : c.answers) window->dlgMessage->QueueAnswer(answer);
    window->dlgOpen->QueueAnswer(QString::fromStdString(folder.File("bad.xml")));

    window->mnuFeedOpenClick();

    // Title, title field, list and last folder are all checked unchanged, so nothing of the failed
    // file reaches the window.
    EXPECT_EQ(Shown(), c.messages);
    EXPECT_EQ(Title(), "A");
    EXPECT_EQ(form->edtFeedTitle->Text(), "A");
    EXPECT_EQ(Lines(), QStringList{"a.xml"});
    EXPECT_EQ(core::Settings->LastOpenPath, lastOpenPath);
}

// A missing file gets a plain notice. Both unbalanced XML and a well-formed rss element that has
// no channel get the fix question, which is declined here.
INSTANTIATE_TEST_SUITE_P(
    Statuses, OpenFailureTest,
    testing::Values(
        OpenFailureCase{"MissingFile", nullptr, {}, {"The file could not be opened."}},
        OpenFailureCase{"UnreadableDeclined",
                        kUnbalanced,
                        {TMsgResult::No},
                        {"The file is in an unreadable format. Would you like to try to fix it manually?"}},
        OpenFailureCase{"NotAFeedDeclined",
                        "<?xml version=\"1.0\"?><rss version=\"2.0\"><title>t</title></rss>",
                        {TMsgResult::No},
                        {"The file is in an unreadable format. Would you like to try to fix it manually?"}}),
    feed::test::CaseName<OpenFailureCase>);

// One file format to open, with the notices expected on Open. An empty notices list means a silent
// open.
struct NoticeCase {
    const char* name;
    std::string text;
    QStringList notices;
};

class FormatNoticeTest : public LifecycleTest, public testing::WithParamInterface<NoticeCase> {};

// The notice comes with Open, but opening the same file again by selecting its line shows nothing.
// The Version is "2.0" after loading in every case, the Atom one included.
TEST_P(FormatNoticeTest, OpenTellsTheFormatButSelectionDoesNot) {
    const NoticeCase& c = GetParam();
    StartWith({{"a.xml", FeedXml("A")}});
    WriteAll(folder.File("old.xml"), c.text);
    window->dlgOpen->QueueAnswer(QString::fromStdString(folder.File("old.xml")));

    window->mnuFeedOpenClick();
    EXPECT_EQ(Shown(), c.notices);
    EXPECT_EQ(core::CurrentFeed->Version, "2.0");

    // Only messages caused by the clicks below should count.
    window->dlgMessage->shown.clear();
    // Clicking row 0 and then row 1 reloads old.xml through selection rather than through Open.
    ClickLine(0);
    ClickLine(1);
    EXPECT_EQ(form->lstFeeds->currentRow(), 1);
    EXPECT_TRUE(Shown().isEmpty());
}

// A current RSS 2.0 feed opens silently, an RSS 0.91 feed announces the upgrade on save, and Atom
// 0.3 announces partial support.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatNoticeTest,
    testing::Values(NoticeCase{"Rss20", FeedXml("New"), {}},
                    NoticeCase{"Rss091",
                               FeedXml("Old", "0.91"),
                               {"The feed was in RSS 0.91 format.  It will automatically be upgraded to RSS version "
                                "2.0 format when it is saved or uploaded."}},
                    NoticeCase{"Atom03",
                               kAtom03,
                               {"Atom 0.3 formatted feeds are not fully supported in this release.  Some fields "
                                "may be unreadable."}}),
    feed::test::CaseName<NoticeCase>);

// --- Fixing a broken feed by hand ---------------------------------------------------------

TEST_F(LifecycleTest, ABrokenFeedFixedByHandOpensAsChanged) {
    StartWith({{"a.xml", FeedXml("A")}});
    // None of these three texts has an XML declaration. Only the third is well formed.
    const std::string file = "<rss version=\"2.0\"><channel><title>Mended</channel></rss>";
    const std::string stillBroken = "<rss version=\"2.0\"><channel><title>Mended</title></channel";
    const std::string fixed = "<rss version=\"2.0\"><channel><title>Mended</title></channel></rss>";
    WriteAll(folder.File("broken.xml"), file);
    // Counts the showings of the source window, so the script can tell the first showing from the
    // second.
    int showings = 0;
    // ModalScript runs in place of the user each time the source window is shown modally. Whatever
    // the script puts in the editor and saves is parsed again.
    window->Tools().SourceWindow()->ModalScript = [&](TfrmSource& shown) {
        ++showings;
        EXPECT_TRUE(QString::fromStdString(core::RawSourceText).startsWith(QString::fromStdString(file)))
            << "the Original tab keeps the file's text";
        EXPECT_FALSE(core::SourceError.empty()) << "the parse error is shown with the text";
        if (showings == 1) {
            EXPECT_TRUE(QString::fromStdString(core::SourceText).startsWith(QString::fromStdString(file)));
            // The first edit is still broken: the rss element is never closed.
            shown.Editor()->setPlainText(QString::fromStdString(stillBroken));
        } else {
            // The second showing receives the text as edited the first time, not the original
            // file.
            EXPECT_EQ(core::SourceText, stillBroken) << "the text as edited comes back";
            shown.Editor()->setPlainText(QString::fromStdString(fixed));
        }
        // Saving in the source window hands the editor text back for another parse, which the two
        // showings depend on.
        shown.mnuFileSaveClick();
    };
    // One Yes for each fix question: one after the file itself and one after the still-broken
    // edit.
    for (int i = 0; i < 2; ++i) window->dlgMessage->QueueAnswer(TMsgResult::Yes);
    window->dlgOpen->QueueAnswer(QString::fromStdString(folder.File("broken.xml")));

    window->mnuFeedOpenClick();

    EXPECT_EQ(showings, 2);
    EXPECT_EQ(Shown(), (QStringList{"The file is in an unreadable format. Would you like to try to fix it manually?",
                                    "The file is in an unreadable format. Would you like to try to fix it manually?"}));
    EXPECT_EQ(Title(), "Mended");
    EXPECT_EQ(form->edtFeedTitle->Text(), "Mended");
    EXPECT_EQ(Lines(), (QStringList{"a.xml", "broken.xml"}));
    // The mended text differs from the file on disk, so the feed opens marked as changed.
    EXPECT_TRUE(core::FeedChanged) << "the fixed text is not saved yet";
    EXPECT_TRUE(core::SourceError.empty());
    EXPECT_TRUE(QString::fromStdString(core::CurrentFeed->XmlDoc->RawSource).startsWith(QString::fromStdString(file)))
        << "View Source still offers the text as it was read";
}

TEST_F(LifecycleTest, GivingUpTheFixLeavesTheOpenFeed) {
    StartWith({{"a.xml", FeedXml("A")}});
    WriteAll(folder.File("broken.xml"), kUnbalanced);
    // Closing the source window without saving hands no text back.
    window->Tools().SourceWindow()->ModalScript = [](TfrmSource& shown) { shown.close(); };
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);
    // The second message box is answered No, which gives up the fix.
    window->dlgMessage->QueueAnswer(TMsgResult::No);
    window->dlgOpen->QueueAnswer(QString::fromStdString(folder.File("broken.xml")));

    window->mnuFeedOpenClick();

    // Exactly two message boxes were shown, and A stays open and unchanged.
    EXPECT_EQ(Shown().size(), 2);
    EXPECT_EQ(Title(), "A");
    EXPECT_EQ(Lines(), QStringList{"a.xml"});
    EXPECT_FALSE(core::FeedChanged);
}

// --- Save prompts -------------------------------------------------------------------------

struct PromptCase {
    // One save-prompt case. command is a TFeedsPage member that may replace the open feed,
    // replaced says whether the title moved off A, and changedAfterNo is the expected FeedChanged
    // after answering No.
    const char* name;
    void (TFeedsPage::*command)();
    const char* prompt;
    TMsgResult answer;
    bool replaced;         // the open feed was replaced (or the window may close)
    bool changedAfterNo;   // FeedChanged left set by No
};

class SavePromptTest : public LifecycleTest, public testing::WithParamInterface<PromptCase> {};

TEST_P(SavePromptTest, AsksBeforeAChangedFeedIsReplaced) {
    const PromptCase& c = GetParam();
    StartWith({{"a.xml", FeedXml("A")}});
    WriteAll(folder.File("b.xml"), FeedXml("B"));
    // Forced to true so that the command must ask before it goes on.
    core::FeedChanged = true;
    window->dlgMessage->QueueAnswer(c.answer);
    // Open and Download find their dialogs already answered. The cancelled address stops
    // DownloadFeed right after the prompt.
    window->dlgOpen->QueueAnswer(QString::fromStdString(folder.File("b.xml")));
    window->dlgInput->QueueAnswer(std::nullopt);

    (window->Feeds().*c.command)();

    ASSERT_FALSE(Shown().isEmpty());
    EXPECT_EQ(Shown()[0], c.prompt);
    EXPECT_EQ(window->dlgMessage->shown[0].Buttons, TMsgButtons::YesNoCancel);
    // Cancel stops the command before its own dialog is shown, so the open dialog never appears.
    if (c.answer == TMsgResult::Cancel) {
        EXPECT_EQ(Title(), "A");
        EXPECT_TRUE(core::FeedChanged);
        EXPECT_TRUE(window->dlgOpen->shown.empty());
    } else {
        EXPECT_EQ(core::FeedChanged, c.changedAfterNo);
        EXPECT_EQ(Title() != "A", c.replaced);
    }
}

// Open and New replace the feed after No, which clears the flag. Download stopped at its address
// question and the wizard do not replace it, so the flag stays set.
INSTANTIATE_TEST_SUITE_P(
    Commands, SavePromptTest,
    testing::Values(
        PromptCase{"OpenCancel", &TFeedsPage::OpenFeed, "Changes have been made to this feed. Do you want to save "
                   "them before opening another feed?", TMsgResult::Cancel, false, false},
        PromptCase{"OpenNo", &TFeedsPage::OpenFeed, "Changes have been made to this feed. Do you want to save them "
                   "before opening another feed?", TMsgResult::No, true, false},
        PromptCase{"NewNo", &TFeedsPage::NewFeed, "Changes have been made to this feed. Do you want to save them "
                   "before creating a new one?", TMsgResult::No, true, false},
        PromptCase{"DownloadNoThenCancelKeepsTheChange", &TFeedsPage::DownloadFeed, "Changes have been made to "
                   "this feed. Do you want to save them before opening another feed?", TMsgResult::No, false, true},
        PromptCase{"WizardCancel", &TFeedsPage::RunWizard, "Changes have been made to this feed. Do you want to save "
                   "them before running the feed creation wizard?", TMsgResult::Cancel, false, false},
        PromptCase{"WizardNoKeepsTheChange", &TFeedsPage::RunWizard, "Changes have been made to this feed. Do you "
                   "want to save them before running the feed creation wizard?", TMsgResult::No, false, true}),
    feed::test::CaseName<PromptCase>);

TEST_F(LifecycleTest, RemovePromptComesAfterTheConfirmation) {
    StartWith({{"a.xml", FeedXml("A")}, {"b.xml", FeedXml("B")}});
    core::FeedChanged = true;
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);
    window->dlgMessage->QueueAnswer(TMsgResult::Cancel);
    // Removing asks for confirmation first and only then about saving. Cancel at the save prompt
    // keeps both lines.
    window->Feeds().RemoveFeed();
    EXPECT_EQ(Shown(), (QStringList{"Are you sure you want to remove this feed from your list?",
                                    "Changes have been made changes to this feed. Do you want to save them before "
                                    "closing it?"}));
    EXPECT_EQ(Lines().size(), 2);
}

TEST_F(LifecycleTest, ExitAsksAndCancelKeepsTheWindowOpen) {
    StartWith({{"a.xml", FeedXml("A")}});
    // The window has to be shown so that close() and isVisible() behave as they do for a user.
    ShowWindow();
    core::FeedChanged = true;
    window->dlgMessage->QueueAnswer(TMsgResult::Cancel);
    // Cancel at the exit prompt makes close() return false and the window stay visible. No on the
    // next attempt lets it close.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Shown(), QStringList{"Changes have been made to this feed. Do you want to save them before exiting?"});
    window->dlgMessage->QueueAnswer(TMsgResult::No);
    EXPECT_TRUE(window->close());
}

TEST_F(LifecycleTest, YesSavesAndTheCommandGoesOn) {
    StartWith({{"a.xml", FeedXml("A")}});
    // The model is edited directly; only the flag makes the command ask.
    core::CurrentFeed->Channel->Title = "A edited";
    core::FeedChanged = true;
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);
    // Yes saves to a.xml, its known file, without a save dialog, and NewFeed then carries on.
    window->Feeds().NewFeed();
    EXPECT_EQ(Title(), "(untitled)");
    EXPECT_NE(ReadAll(folder.File("a.xml")).find("<title>A edited</title>"), std::string::npos);
}

// --- Selection in the list -------------------------------------------------------------------

TEST_F(LifecycleTest, SelectingTheOpenFeedsLineDoesNothing) {
    StartWith({{"a.xml", FeedXml("A")}, {"b.xml", FeedXml("B")}});
    // Even with unsaved changes, clicking the open feed's own line shows no prompt and leaves the
    // flag set.
    core::FeedChanged = true;
    ClickLine(0);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_TRUE(core::FeedChanged);
}

TEST_F(LifecycleTest, SelectingAnotherLineOpensItsFeed) {
    StartWith({{"a.xml", FeedXml("A")}, {"b.xml", FeedXml("B")}});
    ClickLine(1);
    EXPECT_EQ(Title(), "B");
    EXPECT_EQ(core::CurrentFeedIndex, 1);
    EXPECT_EQ(form->edtFeedTitle->Text(), "B");
    EXPECT_FALSE(core::FeedChanged);
    // The page control stays enabled after a feed is switched by selection.
    EXPECT_TRUE(form->pgcMain->isEnabled());
}

TEST_F(LifecycleTest, CancelOnTheSelectionPromptPutsTheSelectionBack) {
    StartWith({{"a.xml", FeedXml("A")}, {"b.xml", FeedXml("B")}});
    core::FeedChanged = true;
    window->dlgMessage->QueueAnswer(TMsgResult::Cancel);
    ShowWindow();
    ClickLine(1);
    EXPECT_EQ(Shown(), QStringList{SwitchPrompt()});
    // Cancel moves the current row back to the open feed's line, and A stays open.
    EXPECT_EQ(form->lstFeeds->currentRow(), 0);
    EXPECT_EQ(Title(), "A");
    QTest::qWait(20);  // the click has finished with the list
    ASSERT_EQ(form->lstFeeds->selectedItems().size(), 1);
    EXPECT_EQ(form->lstFeeds->selectedItems()[0], form->lstFeeds->item(0)) << "the open feed's line is highlighted";
}

TEST_F(LifecycleTest, SelectingAMissingFileOffersToRemoveIt) {
    StartWith({{"a.xml", FeedXml("A")}, {"b.xml", FeedXml("B")}, {"c.xml", FeedXml("C")}});
    // The file is removed after StartWith, so its line is listed but no longer loads.
    fs::remove(folder.File("b.xml"));
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);  // remove it
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);  // sure
    ClickLine(1);
    // First comes the offer to remove the entry, then the usual removal confirmation, both
    // answered Yes.
    EXPECT_EQ(Shown(), (QStringList{"The file could not be opened. Would you like to remove this feed from the list?",
                                    "Are you sure you want to remove this feed from your list?"}));
    EXPECT_EQ(Lines(), (QStringList{"a.xml", "c.xml"}));
    // After removal a.xml is at row 0 and is still the open feed, with its index matching.
    EXPECT_EQ(Title(), "A") << "the open feed stays open";
    EXPECT_EQ(form->lstFeeds->currentRow(), 0);
    EXPECT_EQ(core::CurrentFeedIndex, 0);
}

TEST_F(LifecycleTest, SelectingAMissingFileAndKeepingItReopensTheOpenFeed) {
    StartWith({{"a.xml", FeedXml("A")}, {"b.xml", ""}});
    // No keeps the line. The selection returns to row 0 and A is shown again.
    window->dlgMessage->QueueAnswer(TMsgResult::No);
    ClickLine(1);
    EXPECT_EQ(Lines(), (QStringList{"a.xml", "b.xml"}));
    EXPECT_EQ(Title(), "A");
    EXPECT_EQ(form->lstFeeds->currentRow(), 0);
    EXPECT_EQ(form->edtFeedTitle->Text(), "A");
}

TEST_F(LifecycleTest, SelectingAFeedForgetsTheUntitledOne) {
    StartWith({{"a.xml", FeedXml("A")}});
    window->Feeds().NewFeed();
    ASSERT_EQ(Lines(), (QStringList{"untitled.xml", "a.xml"}));
    // Selecting a.xml drops the untitled line, so a.xml moves from row 1 to row 0 and the index
    // follows.
    ClickLine(1);
    EXPECT_EQ(Lines(), QStringList{"a.xml"});
    EXPECT_EQ(form->lstFeeds->currentRow(), 0);
    EXPECT_EQ(core::CurrentFeedIndex, 0);
    EXPECT_EQ(Title(), "A");
}

// --- New, Remove, moves ----------------------------------------------------------------------

TEST_F(LifecycleTest, NewMakesOneUntitledFeedAtTheTop) {
    StartWith({{"a.xml", FeedXml("A")}});
    // NewFeed uses this language for the new channel.
    core::Settings->DefFeedLanguage = "de";
    window->Feeds().NewFeed();
    // A second NewFeed while untitled still leaves a single untitled line, since the old one is
    // replaced rather than stacked.
    window->Feeds().NewFeed();
    EXPECT_EQ(Lines(), (QStringList{"untitled.xml", "a.xml"}));
    EXPECT_EQ(Title(), "(untitled)");
    EXPECT_EQ(core::CurrentFeed->Channel->Language, "de");
    EXPECT_FALSE(core::FeedChanged);
    EXPECT_EQ(core::CurrentFeed->Channel->Items.size(), 1u);
}

// One removal case: how many files a.xml, b.xml, ... to list, which row to remove, and the lines
// and title expected afterwards.
struct RemoveCase {
    const char* name;
    int files;
    int removed;
    QStringList lines;
    const char* title;
};

class RemoveTest : public LifecycleTest, public testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveTest, OpensTheNeighbourAndKeepsTheFile) {
    const RemoveCase& c = GetParam();
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < c.files; ++i) {
        // For i from 0, the name is 'a' plus i, so three files give a.xml, b.xml and c.xml, each
        // titled with its letter.
        const std::string name(1, static_cast<char>('a' + i));
        files.push_back({name + ".xml", FeedXml(name)});
    }
    StartWith(files);
    // Clicking the row opens that feed, so RemoveFeed acts on it.
    ClickLine(c.removed);
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);
    window->Feeds().RemoveFeed();
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(Title(), c.title);
    // Maps the removed row back to its letter; for example, row 2 gives c.xml. Removing from the
    // list never deletes the file.
    EXPECT_TRUE(fs::exists(folder.File(std::string(1, static_cast<char>('a' + c.removed)) + ".xml")));
    EXPECT_TRUE(form->pgcMain->isEnabled());
}

// Removing the first line opens the next one, removing the last opens the one above, and removing
// the only line leaves an untitled feed.
INSTANTIATE_TEST_SUITE_P(
    Lines, RemoveTest,
    testing::Values(RemoveCase{"FirstOpensTheNext", 3, 0, {"b.xml", "c.xml"}, "b"},
                    RemoveCase{"LastOpensTheOneAbove", 3, 2, {"a.xml", "b.xml"}, "b"},
                    RemoveCase{"OnlyLineLeavesAnUntitledFeed", 1, 0, {"untitled.xml"}, "(untitled)"}),
    feed::test::CaseName<RemoveCase>);

TEST_F(LifecycleTest, RemoveAnsweredNoKeepsEverything) {
    StartWith({{"a.xml", FeedXml("A")}});
    window->dlgMessage->QueueAnswer(TMsgResult::No);
    window->Feeds().RemoveFeed();
    EXPECT_EQ(Lines(), QStringList{"a.xml"});
    EXPECT_EQ(Title(), "A");
}

TEST_F(LifecycleTest, MovingTheOpenFeedUpThenSavingWritesItsOwnEntry) {
    StartWith({{"a.xml", FeedXml("A")}, {"b.xml", FeedXml("B")}});
    ClickLine(1);
    // Set only on the open feed's FeedInfo.
    core::CurrentFeed->FeedInfo->RemoteFile = "http://example.com/b.xml";
    // The open feed's line moves from row 1 to row 0, and CurrentFeedIndex follows it without
    // marking the feed changed.
    window->Feeds().MoveFeedUp();
    EXPECT_EQ(Lines(), (QStringList{"b.xml", "a.xml"}));
    EXPECT_EQ(form->lstFeeds->currentRow(), 0);
    EXPECT_EQ(core::CurrentFeedIndex, 0);
    EXPECT_FALSE(core::FeedChanged);

    // Saving stores the remote address in the entry at the feed's new position, Feeds[0], and
    // leaves a.xml's entry, now at Feeds[1], without one.
    ASSERT_TRUE(window->Feeds().SaveFeed(false));
    EXPECT_EQ(core::Settings->Feeds[0]->RemoteFile, "http://example.com/b.xml");
    EXPECT_TRUE(core::Settings->Feeds[1]->RemoteFile.empty());
    EXPECT_EQ(core::Settings->Feeds[1]->LocalFile, folder.File("a.xml"));

    // MoveFeedUp at the top changes nothing. MoveFeedDown then restores the order and moves the
    // index to 1.
    window->Feeds().MoveFeedUp();  // already first
    window->Feeds().MoveFeedDown();
    EXPECT_EQ(Lines(), (QStringList{"a.xml", "b.xml"}));
    EXPECT_EQ(core::CurrentFeedIndex, 1);
}

// --- Save ---------------------------------------------------------------------------------------

TEST_F(LifecycleTest, SavingAKnownFileAsksNoFileName) {
    StartWith({{"a.xml", FeedXml("A")}});
    core::CurrentFeed->Channel->Title = "Renamed";
    core::FeedChanged = true;
    // The feed has a known file, so no dialog is shown. The file is rewritten, the flag is
    // cleared, and LastSavePath becomes its folder with a trailing "/".
    EXPECT_TRUE(window->Feeds().SaveFeed(false));
    EXPECT_TRUE(window->dlgSave->shown.empty());
    EXPECT_FALSE(core::FeedChanged);
    EXPECT_NE(ReadAll(folder.File("a.xml")).find("<title>Renamed</title>"), std::string::npos);
    EXPECT_EQ(core::Settings->LastSavePath, folder.Path().string() + "/");
}

TEST_F(LifecycleTest, SaveAsAsksAndTheEntryFollowsTheNewFile) {
    StartWith({{"a.xml", FeedXml("A")}});
    window->dlgSave->QueueAnswer(QString::fromStdString(folder.File("copy.xml")));
    // Save As proposes the current path. Its filter has no *.rss pair, unlike Open's.
    EXPECT_TRUE(window->Feeds().SaveFeed(true));
    ASSERT_EQ(window->dlgSave->shown.size(), 1u);
    EXPECT_EQ(window->dlgSave->shown[0].FileName, QString::fromStdString(folder.File("a.xml")));
    EXPECT_EQ(window->dlgSave->shown[0].Filter, "RSS files (*.xml)|*.xml|All files (*.*)|*.*");
    // The entry, the line and the status-bar label all follow the newly written file.
    EXPECT_EQ(Lines(), QStringList{"copy.xml"});
    EXPECT_EQ(core::Settings->Feeds[0]->LocalFile, folder.File("copy.xml"));
    EXPECT_TRUE(fs::exists(folder.File("copy.xml")));
    EXPECT_EQ(Find<QLabel>("pnlFilename")->text(), QString::fromStdString(folder.File("copy.xml")))
        << "the status bar names the file now written";
}

struct ProposalCase {
    const char* name;
    std::string remote;
    QString proposed;
};

class SaveProposalTest : public LifecycleTest, public testing::WithParamInterface<ProposalCase> {};

TEST_P(SaveProposalTest, AnUntitledFeedProposesItsAddressOrTitle) {
    const ProposalCase& c = GetParam();
    StartWith({{"a.xml", FeedXml("A")}});
    window->Feeds().NewFeed();
    core::CurrentFeed->Channel->Title = "My News";
    core::CurrentFeed->FeedInfo->RemoteFile = c.remote;
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);  // save although incomplete
    EXPECT_FALSE(window->Feeds().SaveFeed(false));               // the dialog is cancelled
    ASSERT_EQ(window->dlgSave->shown.size(), 1u);
    EXPECT_EQ(window->dlgSave->shown[0].FileName, c.proposed);
    // With the dialog cancelled, the feed keeps its untitled name.
    EXPECT_EQ(core::CurrentFeed->FeedInfo->LocalFile, "untitled.xml");
}

INSTANTIATE_TEST_SUITE_P(Names, SaveProposalTest,
                         testing::Values(ProposalCase{"Title", "", "My News"},
                                         ProposalCase{"AddressDocument", "http://example.com/news/daily.xml?x=1",
                                                      "daily.xml"}),
                         feed::test::CaseName<ProposalCase>);

TEST_F(LifecycleTest, AFailedSaveSaysSoAndOffersTheDialogAgain) {
    StartWith({{"a.xml", FeedXml("A")}});
    // The first answer names a folder, so the write fails and the message appears.
    fs::create_directories(folder.Path() / "dir.xml");  // a folder cannot be written as a file
    window->dlgSave->QueueAnswer(QString::fromStdString((folder.Path() / "dir.xml").string()));
    // The second answer, offered after the failure, succeeds. SaveFeed(true) then returns true and
    // clears the flag.
    window->dlgSave->QueueAnswer(QString::fromStdString(folder.File("good.xml")));
    core::FeedChanged = true;

    EXPECT_TRUE(window->Feeds().SaveFeed(true));

    EXPECT_EQ(Shown(), QStringList{"Unable to save the file."});
    EXPECT_EQ(window->dlgSave->shown.size(), 2u);
    EXPECT_TRUE(fs::exists(folder.File("good.xml")));
    EXPECT_FALSE(core::FeedChanged);
}

TEST_F(LifecycleTest, SavingOverAReadOnlyFileFailsAndOffersTheDialog) {
    StartWith({{"a.xml", FeedXml("A")}});
    const std::string before = ReadAll(folder.File("a.xml"));
    // Replaces all permissions with read-only bits, which removes every write permission.
    fs::permissions(folder.File("a.xml"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    window->dlgSave->QueueAnswer(QString());  // cancelled
    core::FeedChanged = true;

    // A plain Save on a known file falls back to the dialog after the write fails. Cancelling that
    // dialog makes SaveFeed return false.
    EXPECT_FALSE(window->Feeds().SaveFeed(false));

    EXPECT_EQ(Shown(), QStringList{"Unable to save the file."});
    EXPECT_EQ(window->dlgSave->shown.size(), 1u) << "plain Save offers the dialog after a failure too";
    // The file on disk, the entry's file name and the changed flag all stay as they were.
    EXPECT_EQ(ReadAll(folder.File("a.xml")), before);
    EXPECT_EQ(core::CurrentFeed->FeedInfo->LocalFile, folder.File("a.xml"));
    EXPECT_TRUE(core::FeedChanged);
}

TEST_F(LifecycleTest, AFailedSaveThenCancelKeepsTheOldFileName) {
    StartWith({{"a.xml", FeedXml("A")}});
    fs::create_directories(folder.Path() / "dir.xml");
    // Only the failing answer is queued, so the repeated dialog is cancelled and the feed keeps
    // a.xml as its file.
    window->dlgSave->QueueAnswer(QString::fromStdString((folder.Path() / "dir.xml").string()));
    core::FeedChanged = true;
    EXPECT_FALSE(window->Feeds().SaveFeed(true));
    EXPECT_EQ(core::CurrentFeed->FeedInfo->LocalFile, folder.File("a.xml"));
    EXPECT_TRUE(core::FeedChanged);
}

// --- Validation -----------------------------------------------------------------------------------

struct ValidationCase {
    const char* name;
    std::string title, description, link;
    std::vector<std::pair<std::string, std::string>> items;  // title, description
    // missing holds the exact lines placed between the warning's header and its question. Each
    // line begins with "\r\n", which leaves a blank line after the header.
    std::string missing;  // the lines between the header and the question; empty: no question
};

class ValidationTest : public LifecycleTest, public testing::WithParamInterface<ValidationCase> {};

TEST_P(ValidationTest, ListsWhatIsMissingAndLetsTheUserGoOn) {
    const ValidationCase& c = GetParam();
    feed::TFeedChannel& channel = *core::CurrentFeed->Channel;
    channel.Title = c.title;
    channel.Description = c.description;
    channel.Link = c.link;
    // Cleared so that only the case's items are counted.
    channel.Items.clear();
    for (const auto& [title, description] : c.items) {
        channel.Items.push_back(std::make_unique<feed::TFeedItem>());
        channel.Items.back()->Title = title;
        channel.Items.back()->Description = description;
    }
    // A complete feed passes with no message at all.
    if (c.missing.empty()) {
        EXPECT_TRUE(window->Feeds().ValidateFeed());
        EXPECT_TRUE(Shown().isEmpty());
        return;
    }
    // No makes ValidateFeed return false and Yes makes it return true. Each call shows the same
    // warning with Yes and No buttons.
    window->dlgMessage->QueueAnswer(TMsgResult::No);
    EXPECT_FALSE(window->Feeds().ValidateFeed());
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);
    EXPECT_TRUE(window->Feeds().ValidateFeed());
    ASSERT_EQ(Shown().size(), 2);
    EXPECT_EQ(window->dlgMessage->shown[0].Kind, TMsgKind::Warning);
    EXPECT_EQ(window->dlgMessage->shown[0].Buttons, TMsgButtons::YesNo);
    // The text is the header, then missing, then "\r\n\r\n" and the question. For example, NewFeed
    // lists the missing title, description and link, plus the need for one item.
    EXPECT_EQ(Shown()[0].toStdString(),
              "Your feed is missing some information that is required for it to be a valid RSS feed.\r\n"
              "A description of the missing information follows:\r\n" +
                  c.missing + "\r\n\r\nWould you like to continue anyways?");
}

// A title of "(untitled)" counts as missing, even with trailing blanks. An item counts as bad when
// its title is empty, blank or "(untitled)" and it has no description; the message gives the
// count, as in "2 Items didn't have either."
INSTANTIATE_TEST_SUITE_P(
    Feeds, ValidationTest,
    testing::Values(
        ValidationCase{"Complete", "T", "D", "L", {{"i", ""}}, ""},
        ValidationCase{"NewFeed", "(untitled)", "", "", {{"(untitled)", ""}},
                       "\r\nThe feed's Title is missing.\r\nThe feed's Description is missing.\r\nThe feed's Link "
                       "is missing.\r\nThe feed must have at least one Item."},
        ValidationCase{"UntitledWithBlanks", "(untitled)  ", "D", "L", {{"i", ""}}, "\r\nThe feed's Title is missing."},
        ValidationCase{"TwoBadItems", "T", "D", "L", {{"", ""}, {" ", ""}},
                       "\r\nEach Item must have at least a Title or a Description,\r\n2 Items didn't have either."},
        ValidationCase{"OneBadAmongSeveral", "T", "D", "L", {{"a", ""}, {"(untitled)", ""}, {"", "text"}},
                       "\r\nEach Item must have at least a Title or a Description,\r\n1 Items didn't have either."},
        ValidationCase{"UntitledItemWithDescriptionCounts", "T", "D", "L", {{"(untitled)", "text"}}, ""}),
    feed::test::CaseName<ValidationCase>);

TEST_F(LifecycleTest, DecliningTheValidationShowsTheFirstItemToFix) {
    StartWith({{"a.xml", FeedXml("A")}});
    // The window has to be shown so that the focus check below can pass.
    ShowWindow();
    auto& items = core::CurrentFeed->Channel->Items;
    for (const char* title : {"", "(untitled)", "Fine"}) {
        // Each insert goes to the front, so the order ends up the reverse of the loop.
        items.insert(items.begin(), std::make_unique<feed::TFeedItem>());
        items.front()->Title = title;
    }
    items[0]->Description = "has text";  // "Fine", "(untitled)", "", then the feed's own item
    // The items were changed in the model only, so the list is rebuilt before Save selects a row
    // in it.
    window->Items().ShowItemList();
    core::FeedChanged = true;
    window->dlgMessage->QueueAnswer(TMsgResult::No);
    // Declining through the menu command switches to the Items tab and selects the first bad item.
    // That is row 1, "(untitled)", even though row 2 is bad too, and the focus goes to its title
    // field.
    window->mnuFeedSaveClick();
    EXPECT_EQ(form->pgcMain->currentWidget(), form->tabItems);
    EXPECT_EQ(form->lstItems->currentRow(), 1);
    EXPECT_EQ(form->edtItemTitle->Text(), "(untitled)");
    EXPECT_EQ(QApplication::focusWidget(), form->edtItemTitle);
    EXPECT_TRUE(core::FeedChanged);
}

TEST_F(LifecycleTest, DecliningTheValidationSavesNothing) {
    StartWith({{"a.xml", FeedXml("A")}});
    const std::string before = ReadAll(folder.File("a.xml"));
    // Without a link the feed fails validation, so Save asks first.
    core::CurrentFeed->Channel->Link.clear();
    window->dlgMessage->QueueAnswer(TMsgResult::No);
    EXPECT_FALSE(window->Feeds().SaveFeed(false));
    EXPECT_EQ(ReadAll(folder.File("a.xml")), before);
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);
    EXPECT_TRUE(window->Feeds().SaveFeed(false));
    // After Yes the feed is saved anyway, and the link text is gone from the file.
    EXPECT_EQ(ReadAll(folder.File("a.xml")).find("http://example.com/"), std::string::npos);
}

// --- Download -------------------------------------------------------------------------------------

class DownloadTest : public LifecycleTest {
protected:
    // One temporary folder holding news.xml and an RSS 0.91 old.xml is served over local HTTP for
    // the whole suite. It is made once and shared by every test in it.
    static void SetUpTestSuite() {
        data_ = new feed::test::TempDir;
        WriteAll(data_->File("news.xml"), FeedXml("News"));
        WriteAll(data_->File("old.xml"), FeedXml("Old", "0.91"));
        server_ = new feed::test::LocalHttpServer(data_->Path().string());
    }
    static void TearDownTestSuite() {
        // The server is deleted before the folder it serves.
        delete server_;
        delete data_;
    }
    // Gives the full address for a served path. The tests use "/file/<name>" for the data files
    // and "/status/404" for a failure.
    static QString Url(const std::string& path) { return QString::fromStdString(server_->Url(path)); }

    // Inline statics need no definition outside the class.
    static inline feed::test::TempDir* data_ = nullptr;
    static inline feed::test::LocalHttpServer* server_ = nullptr;
};

TEST_F(DownloadTest, ANewAddressBecomesAnUnsavedFeedOfItsOwn) {
    StartWith({{"a.xml", FeedXml("A")}});
    window->dlgInput->QueueAnswer(Url("/file/news.xml"));
    // A new address is downloaded into an untitled feed added below the known lines. It is marked
    // changed because it has no local file yet.
    window->mnuFeedDownloadClick();
    EXPECT_EQ(Title(), "News");
    EXPECT_EQ(Lines(), (QStringList{"a.xml", "untitled.xml"}));
    EXPECT_EQ(form->lstFeeds->currentRow(), 1);
    EXPECT_EQ(core::CurrentFeed->FeedInfo->LocalFile, "untitled.xml");
    // The address is kept in the settings entry of the new line.
    EXPECT_EQ(core::Settings->Feeds[1]->RemoteFile, Url("/file/news.xml").toStdString());
    EXPECT_TRUE(core::FeedChanged);
    ASSERT_EQ(window->dlgInput->shown.size(), 1u);
    EXPECT_EQ(window->dlgInput->shown[0].Caption, "RSS Feed Download");
    EXPECT_EQ(window->dlgInput->shown[0].Prompt, "URL");
}

TEST_F(DownloadTest, AnAddressWithoutSchemeGetsHttpInFront) {
    StartWith({{"a.xml", FeedXml("A")}});
    QString bare = Url("/file/news.xml");
    bare.remove(0, 7);  // "http://"
    window->dlgInput->QueueAnswer(bare);
    window->Feeds().DownloadFeed();
    EXPECT_EQ(Title(), "News");
    EXPECT_EQ(core::CurrentFeed->FeedInfo->RemoteFile, "http://" + bare.toStdString());
}

TEST_F(DownloadTest, TheSameAddressAgainKeepsTheFileAndEntry) {
    StartWith({{"a.xml", FeedXml("A")}});
    // The open feed's address is stored upper-cased, so it matches the typed address only when
    // compared regardless of case.
    core::CurrentFeed->FeedInfo->RemoteFile = Url("/file/news.xml").toUpper().toStdString();
    core::CurrentFeed->FeedInfo->FeedFtp.Server = "ftp.example.com";
    window->dlgInput->QueueAnswer(Url("/file/news.xml"));
    window->Feeds().DownloadFeed();
    // The address question starts from the open feed's current address.
    EXPECT_EQ(window->dlgInput->shown[0].Default, QString::fromStdString(core::CurrentFeed->FeedInfo->RemoteFile));
    EXPECT_EQ(Title(), "News");
    // A matching address reloads into the same entry. The line, the local file and the FTP server
    // are kept, while the content is replaced and marked changed.
    EXPECT_EQ(Lines(), QStringList{"a.xml"});
    EXPECT_EQ(core::CurrentFeed->FeedInfo->LocalFile, folder.File("a.xml"));
    EXPECT_EQ(core::CurrentFeed->FeedInfo->FeedFtp.Server, "ftp.example.com");
    EXPECT_TRUE(core::FeedChanged);
}

TEST_F(DownloadTest, AFailedDownloadAsksForTheAddressAgain) {
    StartWith({{"a.xml", FeedXml("A")}});
    window->dlgInput->QueueAnswer(Url("/status/404"));
    window->dlgInput->QueueAnswer(std::nullopt);
    window->Feeds().DownloadFeed();
    // The failure message carries the HTTP status line after a "\n".
    EXPECT_EQ(Shown(), QStringList{"The file could not be downloaded.\nHTTP status 404 Not Found"});
    ASSERT_EQ(window->dlgInput->shown.size(), 2u);
    // The second question starts from the address that failed. The nullopt answer then stops the
    // download and leaves A unchanged.
    EXPECT_EQ(window->dlgInput->shown[1].Default, Url("/status/404"));
    EXPECT_EQ(Title(), "A");
    EXPECT_FALSE(core::FeedChanged);
}

// No to the save prompt, then a command that does not replace the feed: the
// edit stays, marked, and the next command asks again.
struct KeepCase {
    // One command that does not replace the feed. It gets the window, the program folder and the
    // address that returns 404, and shown lists the messages expected after the save prompt.
    const char* name;
    std::function<void(TfrmMain&, const std::string& folder, const QString& notFound)> command;
    QStringList shown;  // after the save prompt
};

class KeepEditTest : public DownloadTest, public testing::WithParamInterface<KeepCase> {};

TEST_P(KeepEditTest, NoThenNoNewFeedKeepsTheEditAndItsMark) {
    const KeepCase& c = GetParam();
    StartWith({{"a.xml", FeedXml("A")}, {"b.xml", FeedXml("B")}, {"gone.xml", ""}});
    ShowWindow();
    form->edtFeedTitle->setFocus();
    form->edtFeedTitle->selectAll();
    // The edit is typed into the title field, so the changed mark comes from the window itself
    // rather than from the test.
    QTest::keyClicks(form->edtFeedTitle, "A edited");
    // Focus leaves the field before the command, as it does when a user moves on.
    form->lstFeeds->setFocus();
    ASSERT_TRUE(core::FeedChanged);

    // No at the save prompt; the command then fails or is cancelled without replacing A.
    window->dlgMessage->QueueAnswer(TMsgResult::No);
    c.command(*window, folder.Path().string(), Url("/status/404"));
    QStringList expected{SwitchPrompt()};
    expected << c.shown;
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(Title(), "A edited");
    EXPECT_EQ(form->edtFeedTitle->Text(), "A edited");
    EXPECT_EQ(form->lstFeeds->currentRow(), 0);
    EXPECT_EQ(core::CurrentFeedIndex, 0);
    EXPECT_TRUE(core::FeedChanged);

    // Cancel answers the prompt for the next selection. The prompt appearing at all shows that the
    // mark survived.
    window->dlgMessage->QueueAnswer(TMsgResult::Cancel);
    ClickLine(1);
    EXPECT_EQ(Shown().size(), expected.size() + 1) << "the next feed asked for asks again";
    EXPECT_EQ(Shown().back(), SwitchPrompt());
    EXPECT_EQ(Title(), "A edited");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, KeepEditTest,
    testing::Values(
        KeepCase{"OpenCancelled",
                 [](TfrmMain& w, const std::string&, const QString&) {
                     // An empty answer cancels Open after the save prompt.
                     w.dlgOpen->QueueAnswer(QString());
                     w.mnuFeedOpenClick();
                 },
                 {}},
        KeepCase{"OpenFailed",
                 [](TfrmMain& w, const std::string& folder, const QString&) {
                     // This path does not exist, so Open fails with its notice.
                     w.dlgOpen->QueueAnswer(QString::fromStdString(folder + "/nowhere.xml"));
                     w.mnuFeedOpenClick();
                 },
                 {"The file could not be opened."}},
        KeepCase{"DownloadCancelled",
                 [](TfrmMain& w, const std::string&, const QString&) {
                     w.dlgInput->QueueAnswer(std::nullopt);
                     w.mnuFeedDownloadClick();
                 },
                 {}},
        KeepCase{"DownloadFailedThenCancelled",
                 [](TfrmMain& w, const std::string&, const QString& notFound) {
                     w.dlgInput->QueueAnswer(notFound);
                     w.dlgInput->QueueAnswer(std::nullopt);
                     w.mnuFeedDownloadClick();
                 },
                 {"The file could not be downloaded.\nHTTP status 404 Not Found"}},
        KeepCase{"SelectionFailedAndKept",
                 [](TfrmMain& w, const std::string&, const QString&) {
                     w.dlgMessage->QueueAnswer(TMsgResult::No);  // keep the line
                     // setCurrentRow selects gone.xml from code, which reaches the same selection
                     // path that a click does.
                     w.Feeds().Form().lstFeeds->setCurrentRow(2);
                 },
                 {"The file could not be opened. Would you like to remove this feed from the list?"}},
        KeepCase{"SelectionFailedAndRemoved",
                 [](TfrmMain& w, const std::string&, const QString&) {
                     // Removing the missing line still leaves the edited A open with its mark.
                     w.dlgMessage->QueueAnswer(TMsgResult::Yes);  // remove the line
                     w.dlgMessage->QueueAnswer(TMsgResult::Yes);  // sure
                     w.Feeds().Form().lstFeeds->setCurrentRow(2);
                 },
                 {"The file could not be opened. Would you like to remove this feed from the list?",
                  "Are you sure you want to remove this feed from your list?"}}),
    feed::test::CaseName<KeepCase>);

TEST_F(DownloadTest, YesAndACancelledSaveStopsTheCommand) {
    StartWith({{"a.xml", FeedXml("A")}});
    window->Feeds().NewFeed();
    // Title, description and link are filled in, so validation passes and Yes goes straight to the
    // save dialog.
    core::CurrentFeed->Channel->Title = "Typed";
    core::CurrentFeed->Channel->Description = "D";
    core::CurrentFeed->Channel->Link = "L";
    core::FeedChanged = true;
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);
    // The untitled feed has no file, so Yes opens the save dialog. Cancelling it stops Download
    // before the address question.
    window->dlgSave->QueueAnswer(QString());  // the untitled feed asks for a name; the user cancels
    window->dlgInput->QueueAnswer(Url("/file/news.xml"));
    window->Feeds().DownloadFeed();
    EXPECT_TRUE(window->dlgInput->shown.empty()) << "nothing is downloaded over the unsaved feed";
    EXPECT_EQ(Title(), "Typed");
    EXPECT_TRUE(core::FeedChanged);
}

TEST_F(DownloadTest, AnOldFormatIsAnnouncedAndSavedAsTheAddressDocument) {
    StartWith({{"a.xml", FeedXml("A")}});
    window->dlgInput->QueueAnswer(Url("/file/old.xml"));
    window->Feeds().DownloadFeed();
    // Downloading an RSS 0.91 feed announces the upgrade just as opening one does.
    EXPECT_EQ(Shown(), QStringList{"The feed was in RSS 0.91 format.  It will automatically be upgraded to RSS "
                                   "version 2.0 format when it is saved or uploaded."});
    window->dlgSave->QueueAnswer(QString::fromStdString(folder.File("old.xml")));
    EXPECT_TRUE(window->Feeds().SaveFeed(false));
    // The save dialog proposes the last part of the download address.
    EXPECT_EQ(window->dlgSave->shown[0].FileName, "old.xml");
    EXPECT_EQ(Lines(), (QStringList{"a.xml", "old.xml"}));
    EXPECT_EQ(core::Settings->Feeds[1]->RemoteFile, Url("/file/old.xml").toStdString());
    // The saved file is written as RSS 2.0, and its entry keeps the download address.
    EXPECT_NE(ReadAll(folder.File("old.xml")).find("<rss version=\"2.0\""), std::string::npos);
}

}  // namespace
}  // namespace main_test
