// The main window and what the desktop hands it: feeds dropped onto it and the
// feeds of the command line.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

#include "CommandLine.h"
#include "FeedDrop.h"
#include "feed/LocalHttpServer.h"
#include "main/MainWindowFixture.h"
#include "../support/CaseNames.h"

namespace desktop_test {
namespace {
using test_support::operator<<;

using feed::test::ReadAll;
using feed::test::TempDir;
using feed::test::WriteAll;
using main_test::WaitFor;

std::string FeedXml(const std::string& title) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title +
           "</title><link>http://example.com/</link><description>About " + title +
           "</description></channel></rss>";
}

std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

std::unique_ptr<QMimeData> Text(const QString& text) {
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

// --- What a drag carries ---------------------------------------------------------------

struct DropCase {
    const char* name;
    std::function<std::unique_ptr<QMimeData>(const QString& folder)> data;
    bool accepted;
    bool address;
    const char* target;  // relative to the folder for files
};

const DropCase kDropCases[] = {
    {"LocalFile", [](const QString& f) { return Urls({QUrl::fromLocalFile(f + "/a.xml")}); }, true, false, "a.xml"},
    {"FirstUsableUrl",
     [](const QString& f) { return Urls({QUrl("mailto:me@example.com"), QUrl::fromLocalFile(f + "/b.xml")}); }, true,
     false, "b.xml"},
    {"WebAddress", [](const QString&) { return Urls({QUrl("https://example.com/feed.xml")}); }, true, true,
     "https://example.com/feed.xml"},
    {"AddressAsText", [](const QString&) { return Text("  http://example.com/rss  "); }, true, true,
     "http://example.com/rss"},
    {"Folder", [](const QString& f) { return Urls({QUrl::fromLocalFile(f)}); }, false, false, ""},
    {"OtherScheme", [](const QString&) { return Urls({QUrl("ftp://example.com/feed.xml")}); }, false, false, ""},
    {"PlainText", [](const QString&) { return Text("a few words"); }, false, false, ""},
    {"TwoAddressesAsText", [](const QString&) { return Text("http://a.example/\nhttp://b.example/"); }, false, false,
     ""},
};

class DroppedFeedTest : public testing::TestWithParam<DropCase> {};

TEST_P(DroppedFeedTest, FindsTheFeedADragCarries) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.Path().string());
    const DropCase& c = GetParam();
    // The mime data made by c.data lives only until the end of this statement, so every check
    // after it reads the returned value alone.
    const std::optional<TDroppedFeed> found = DroppedFeed(c.data(folder).get());
    // ASSERT ends the case when presence differs, so the dereferences below never run on an empty
    // optional; refused cases stop at the early return.
    ASSERT_EQ(found.has_value(), c.accepted);
    if (!found) return;
    EXPECT_EQ(found->Address, c.address);
    // Addresses are compared as the table gives them. Files are expected as absolute paths: folder
    // "/tmp/x" with target "a.xml" gives "/tmp/x/a.xml". For AddressAsText the table's target is
    // already stripped of the spaces around it, so this line also checks the trimming.
    EXPECT_EQ(found->Target, c.address ? QString(c.target) : folder + "/" + c.target);
}

// The name lambda makes each row's name the case suffix, so a failure reads as
// Drops/DroppedFeedTest.FindsTheFeedADragCarries/LocalFile.
INSTANTIATE_TEST_SUITE_P(Drops, DroppedFeedTest, testing::ValuesIn(kDropCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The arguments of the command line -----------------------------------------------------

TEST(FeedsOfArgumentsTest, MakesFilesAbsoluteAndKeepsAddresses) {
    // Relative names resolve against the given working folder ("../b.xml" from "/work/here" gives
    // "/work/b.xml"). A file: URL becomes a path with its percent escapes decoded ("d%20e" gives
    // "d e"). The upper-case HTTPS address is kept exactly as written, and the empty argument
    // yields no entry, so six arguments give five feeds.
    EXPECT_EQ(FeedsOfArguments({"a.xml", "../b.xml", "/abs/c.xml", "file:///abs/d%20e.xml", "HTTPS://x.example/f", ""},
                               "/work/here"),
              (QStringList{"/work/here/a.xml", "/work/b.xml", "/abs/c.xml", "/abs/d e.xml", "HTTPS://x.example/f"}));
}

// --- The window --------------------------------------------------------------------------

class DesktopWindowTest : public main_test::MainWindowTest {
protected:
    // Absolute path of a file in the fixture's folder, as a QString for QUrl and for command-line
    // lists.
    QString Path(const std::string& name) { return QString::fromStdString(folder.File(name)); }
    // Reads the global current feed, so it is only meaningful while the fixture has a feed loaded.
    std::string Title() const { return core::CurrentFeed->Channel->Title; }
    QStringList Lines() const {
        QStringList lines;
        // Row texts in list order, used to see which lines a drop or the command line added.
        for (int row = 0; row < form->lstFeeds->count(); ++row) lines << form->lstFeeds->item(row)->text();
        return lines;
    }

    // Drags `data` over the window and drops it, as the window system delivers it.
    bool Drop(const QMimeData& data) {
        const QPoint middle = window->rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        // As with a real drag, the drop is delivered only after the enter event was accepted; a
        // refused drag returns false and sends no drop.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
        // Reports only whether the window accepted the drop event. Loading may finish later, which
        // is why callers wait for the title to change.
        return drop.isAccepted();
    }
};

// The window system delivers drags only to widgets with this flag set. Drop sends its events
// straight to the window, so the flag is checked here on its own.
TEST_F(DesktopWindowTest, WindowAcceptsDrops) { EXPECT_TRUE(window->acceptDrops()); }

TEST_F(DesktopWindowTest, WindowIconIsTheApplicationIcon) {
    // QUORVANE_SOURCE_DIR is a string literal set at build time; adjacent-literal concatenation
    // joins it with the icon path.
    const QString installed = QUORVANE_SOURCE_DIR "/resources/desktop/icons/hicolor/256x256/apps/org.quorvane.Quorvane.png";
    // Compared premultiplied, the form a pixmap keeps: invisible pixels have no colour then.
    const QImage expected = QImage(installed).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null image means the file could not be read, which would make the pixel comparison below
    // meaningless.
    ASSERT_FALSE(expected.isNull());
    // Requests a 256-pixel pixmap to match the installed PNG's size, so the two images can be
    // compared pixel for pixel.
    const QImage shown =
        window->windowIcon().pixmap(QSize(256, 256)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(shown == expected) << "the window shows another icon";

    // Sets the identity on the running application. The desktop file name must then equal the
    // icon's id, and the application icon must offer every hicolor size the program installs.
    SetDesktopIdentity(*qApp);
    EXPECT_EQ(QGuiApplication::desktopFileName(), "org.quorvane.Quorvane");
    EXPECT_EQ(QApplication::applicationVersion(), "1.0.2.0");
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    // Streaming side names the missing size in the failure message.
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
}

TEST_F(DesktopWindowTest, DroppedFileOpensAsOpenWouldAndJoinsTheList) {
    WriteAll(folder.File("dropped.xml"), FeedXml("Dropped"));
    ASSERT_TRUE(Drop(*Urls({QUrl::fromLocalFile(Path("dropped.xml"))})));
    // Loading has not finished when sendEvent returns, so the test polls until the title changes.
    ASSERT_TRUE(WaitFor([&] { return Title() == "Dropped"; }));
    EXPECT_EQ(core::CurrentFeed->FeedInfo->LocalFile, folder.File("dropped.xml"));
    EXPECT_TRUE(Lines().contains("dropped.xml")) << Lines().join(", ").toStdString();
    // The last open path becomes the dropped file's folder with a trailing slash, the same value
    // the open dialog would leave.
    EXPECT_EQ(core::Settings->LastOpenPath, folder.Path().string() + "/");
    // dlgOpen records each showing; an empty record proves the drop bypassed the dialog.
    EXPECT_TRUE(window->dlgOpen->shown.empty()) << "a dropped file needs no open dialog";
}

TEST_F(DesktopWindowTest, DropOnAChangedFeedAsksFirstAndCancelKeepsIt) {
    WriteAll(folder.File("dropped.xml"), FeedXml("Dropped"));
    const std::string before = Title();
    // Marks the current feed as edited, so opening another feed must first ask about saving.
    core::FeedChanged = true;
    // The answer is queued before the drop because the question is asked while the drop is
    // handled.
    window->dlgMessage->QueueAnswer(TMsgResult::Cancel);
    ASSERT_TRUE(Drop(*Urls({QUrl::fromLocalFile(Path("dropped.xml"))})));
    // The drop itself is accepted; the question appears afterwards, so the test waits for it.
    ASSERT_TRUE(WaitFor([&] { return !window->dlgMessage->shown.empty(); }));
    EXPECT_EQ(window->dlgMessage->shown[0].Text,
              "Changes have been made to this feed. Do you want to save them before opening another feed?");
    // Gives any load that Cancel failed to stop time to change the title before the comparison.
    QTest::qWait(50);
    EXPECT_EQ(Title(), before);
    EXPECT_TRUE(core::FeedChanged);
}

TEST_F(DesktopWindowTest, TextThatIsNoFeedIsRefused) {
    const std::string before = Title();
    // Text without an address is refused already at drag enter, so Drop returns false and sends no
    // drop.
    EXPECT_FALSE(Drop(*Text("a few words")));
    QTest::qWait(20);
    EXPECT_EQ(Title(), before);
}

TEST_F(DesktopWindowTest, DroppedAddressIsDownloadedWithoutAsking) {
    // A separate folder served over HTTP, so the feed can only be reached through its address.
    TempDir data;
    WriteAll(data.File("news.xml"), FeedXml("News"));
    feed::test::LocalHttpServer server(data.Path().string());
    const QString url = QString::fromStdString(server.Url("/file/news.xml"));
    // The address is dropped as plain text, the form a browser's address bar puts on a drag.
    ASSERT_TRUE(Drop(*Text(url)));
    ASSERT_TRUE(WaitFor([&] { return Title() == "News"; }));
    EXPECT_EQ(core::CurrentFeed->FeedInfo->RemoteFile, url.toStdString());
    // dlgInput is the dialog that would ask for an address; it must stay unshown.
    EXPECT_TRUE(window->dlgInput->shown.empty()) << "the dropped address is not asked for again";
}

TEST_F(DesktopWindowTest, CommandLineOpensTheFirstFeedAndListsTheOthers) {
    WriteAll(folder.File("first.xml"), FeedXml("First"));
    WriteAll(folder.File("second.xml"), FeedXml("Second"));
    WriteAll(folder.File("third.xml"), FeedXml("Third"));
    // missing.xml does not exist, yet the three others still open or join the list. The title is
    // checked without waiting, so the first feed has loaded by the time the call returns.
    OpenCommandLineFeeds(*window, {Path("first.xml"), Path("second.xml"), Path("missing.xml"), Path("third.xml")});
    EXPECT_EQ(Title(), "First");
    const QStringList lines = Lines();
    // The list may already hold other feeds, such as the sample, so only its last three lines are
    // compared.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"first.xml", "second.xml", "third.xml"}));
    // The selected row is the line of the first file given, which is the third line from the end.
    EXPECT_EQ(form->lstFeeds->currentRow(), lines.size() - 3);
    EXPECT_TRUE(window->dlgOpen->shown.empty());
    // The list is saved with them.
    const std::string settings = ReadAll(core::SettingsFile());
    EXPECT_NE(settings.find(folder.File("second.xml")), std::string::npos);
}

TEST_F(DesktopWindowTest, CommandLineAddressIsDownloadedWithoutAsking) {
    TempDir data;
    WriteAll(data.File("news.xml"), FeedXml("News"));
    feed::test::LocalHttpServer server(data.Path().string());
    const QString url = QString::fromStdString(server.Url("/file/news.xml"));
    OpenCommandLineFeeds(*window, {url});
    EXPECT_EQ(Title(), "News");
    EXPECT_EQ(core::CurrentFeed->FeedInfo->RemoteFile, url.toStdString());
    EXPECT_TRUE(window->dlgInput->shown.empty());
}

TEST_F(DesktopWindowTest, CommandLineFileAlreadyKnownKeepsItsLine) {
    WriteAll(folder.File("first.xml"), FeedXml("First"));
    WriteAll(folder.File("second.xml"), FeedXml("Second"));
    OpenCommandLineFeeds(*window, {Path("first.xml"), Path("second.xml")});
    const QStringList before = Lines();
    // Giving the files again in the other order adds no lines and keeps their order. Only the
    // current feed changes, to the first file given.
    OpenCommandLineFeeds(*window, {Path("second.xml"), Path("first.xml")});
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(Title(), "Second");
}

TEST_F(DesktopWindowTest, CommandLineFileThatDoesNotLoadIsReportedAsOpenReportsIt) {
    // The only file given does not exist. A message reports this as the open command would, and no
    // open dialog is offered instead.
    OpenCommandLineFeeds(*window, {Path("missing.xml")});
    ASSERT_FALSE(window->dlgMessage->shown.empty());
    EXPECT_TRUE(window->dlgOpen->shown.empty());
}

TEST_F(DesktopWindowTest, FeedsGivenSkipTheWizardOfferedAtTheFirstStart) {
    // The first start: the sample feed is the only known feed, which offers the wizard.
    ASSERT_EQ(core::Settings->Feeds.size(), 1u);
    // Answering No declines the wizard, so the first offer shows exactly one message.
    window->dlgMessage->QueueAnswer(TMsgResult::No);
    window->Tools().OfferWizardAtStart();
    ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
    // With SkipWizardOffer set, the second offer shows nothing, so the count stays at one.
    window->SkipWizardOffer = true;
    window->Tools().OfferWizardAtStart();
    EXPECT_EQ(window->dlgMessage->shown.size(), 1u);
}

}  // namespace
}  // namespace desktop_test
