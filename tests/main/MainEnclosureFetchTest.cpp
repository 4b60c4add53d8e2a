// The enclosure panel's "Ask Server" button against a real local HTTP server:
// the length and type written as if typed, the messages, and giving up.
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QToolButton>

#include "../support/CaseNames.h"
#include "MainWindowFixture.h"
#include "feed/FeedModel.h"
#include "feed/LocalHttpServer.h"
#include "ui/TextField.h"

namespace main_test {
namespace {
using test_support::operator<<;

const char* const kFeed =
    "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Feed</title>"
    "<item><title>Episode</title><enclosure url=\"http://old/a.ogg\" length=\"7\" type=\"audio/ogg\"/></item>"
    "</channel></rss>";

// Every test in this fixture shares one local HTTP server. It serves files from a temporary folder
// made once for the suite, and both are deleted again after the last test.
class EnclosureFetchTest : public MainWindowTest {
protected:
    static void SetUpTestSuite() {
        data = new feed::test::TempDir();
        server = new feed::test::LocalHttpServer(data->Path().string());
    }
    static void TearDownTestSuite() {
        // The server goes before the folder whose path it was built on.
        delete server;
        delete data;
        server = nullptr;
        data = nullptr;
    }

    // Shows the feed with the enclosure panel open and `address` typed into it.
    void ShowWithAddress(const QString& address) {
        // Each call starts from the same feed, so every case begins with length 7 and type
        // audio/ogg in the enclosure.
        ShowWindow();
        ShowFeedText(kFeed);
        form->pgcMain->setCurrentWidget(form->tabItems);
        form->pgcItem->setCurrentWidget(form->tabItemsOptional);
        // Opening the panel through its values button is expected to put the focus in the address
        // field; the assertions below stop the test if it does not.
        QTest::mouseClick(form->btnItemEnclosureValues, Qt::LeftButton);
        ASSERT_TRUE(form->pnlItemEnclosure->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), form->edtItemEnclosureUrl);
        // The whole old address is selected so that the typing below replaces it. An empty address
        // is made by deleting the selection, because typing an empty string would leave the old
        // address in place.
        form->edtItemEnclosureUrl->selectAll();
        if (address.isEmpty()) QTest::keyClick(form->edtItemEnclosureUrl, Qt::Key_Delete);
        else QTest::keyClicks(form->edtItemEnclosureUrl, address);
    }

    // Tests poll this to know when the fetch started by the button has ended, whether it ended
    // with an answer, a message or a give-up.
    bool Running() const { return window->ItemEditor().EnclosureFetchRunning(); }
    // The feed in kFeed has exactly one item; at(0) throws if the current feed has none.
    feed::TFeedItem& Item() const { return *core::CurrentFeed->Channel->Items.at(0); }
    // Collects, in order, the texts of the boxes the window's message dialog recorded.
    QStringList Messages() const {
        QStringList texts;
        for (const auto& shown : window->dlgMessage->shown) texts << shown.Text;
        return texts;
    }

    static inline feed::test::TempDir* data = nullptr;
    static inline feed::test::LocalHttpServer* server = nullptr;
};

struct FetchCase {
    const char* name;
    const char* address;  // a path on the local server when it starts with "/"
    const char* length;   // the length and type afterwards, in the fields and the item
    const char* type;
    const char* message;  // the start of the message shown; empty for none
};

// Paths starting with "/" are read by LocalHttpServer. In TypeWithoutParameters the escaped ";
// charset=binary" must be dropped from the type. In HeadRefused, 6000000000 is beyond the 32-bit
// range and must still come back exactly. NoLength keeps the old length 7 but takes the new type.
const FetchCase kFetchCases[] = {
    {"LengthAndType", "/media/5000/audio/mpeg", "5000", "audio/mpeg", ""},
    {"TypeWithoutParameters", "/media/12/audio/mpeg%3B%20charset%3Dbinary", "12", "audio/mpeg", ""},
    {"HeadRefused", "/nohead/405/redirect/1/media/6000000000/video/mp4", "6000000000", "video/mp4", ""},
    {"NotFound", "/status/404", "7", "audio/ogg", "The server did not answer with the enclosure's length and type."},
    {"NoLength", "/nolength/audio/mpeg", "7", "audio/mpeg", "The server did not give the enclosure's length."},
    {"NoAddress", "", "7", "audio/ogg", "Type the enclosure's address first"},
    {"NotWeb", "ftp://files/a.mp3", "7", "audio/ogg", "Only a web server can be asked about the enclosure"},
};

class EnclosureFetchCaseTest : public EnclosureFetchTest, public testing::WithParamInterface<FetchCase> {};

TEST_P(EnclosureFetchCaseTest, FillsTheFieldsOrSaysWhy) {
    const FetchCase& c = GetParam();
    // An empty or non-web address is typed exactly as given. For "", address[0] is the terminating
    // zero, so the test does not build a server URL for it.
    const std::string address = c.address[0] == '/' ? server->Url(c.address) : c.address;
    ShowWithAddress(QString::fromStdString(address));
    // Cleared after the typing, so the check further down sees only what the click on the button
    // caused.
    core::FeedChanged = false;

    QTest::mouseClick(form->btnItemEnclosureFetch, Qt::LeftButton);
    // Waiting is needed even for NoAddress and NotWeb, since the test does not assume which cases
    // end inside the click itself.
    ASSERT_TRUE(WaitFor([&] { return !Running(); }));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";

    // In every case, failures included, the typed address ends up in the item, and the fields and
    // the item agree on length and type.
    EXPECT_EQ(Item().EnclosureUrl, address);
    EXPECT_EQ(Item().EnclosureLength, c.length);
    EXPECT_EQ(Item().EnclosureType, c.type);
    EXPECT_EQ(form->edtItemEnclosureLength->Text().toStdString(), c.length);
    EXPECT_EQ(form->edtItemEnclosureType->Text().toStdString(), c.type);
    EXPECT_TRUE(core::FeedChanged) << "at least the address changed";
    const QStringList messages = Messages();
    // An empty message text in the case means no box at all; otherwise exactly one box, matched by
    // its start only.
    if (*c.message) {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(c.message)) << messages[0].toStdString();
    } else {
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    }
    // The panel is still open; leaving it shows the new values in its summary.
    EXPECT_TRUE(form->pnlItemEnclosure->isVisible());
    // The summary joins the three values with two spaces between them, each value quoted.
    EXPECT_EQ(form->edtItemEnclosureValues->Text().toStdString(),
              "url=\"" + address + "\"  length=\"" + c.length + "\"  type=\"" + c.type + "\"");
}

INSTANTIATE_TEST_SUITE_P(Server, EnclosureFetchCaseTest, testing::ValuesIn(kFetchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The fetch button sits between the address and length fields in the tab order, and tabbing
// through it keeps the panel open.
TEST_F(EnclosureFetchTest, TabReachesTheButtonRightAfterTheAddress) {
    ShowWithAddress("http://e/a.mp3");
    QTest::keyClick(form->edtItemEnclosureUrl, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->btnItemEnclosureFetch);
    QTest::keyClick(form->btnItemEnclosureFetch, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->edtItemEnclosureLength);
    EXPECT_TRUE(form->pnlItemEnclosure->isVisible());
}

struct CancelCase {
    const char* name;
    bool byEscape;  // else by pressing the button again
};

const CancelCase kCancelCases[] = {{"Escape", true}, {"ButtonAgain", false}};

class EnclosureCancelTest : public EnclosureFetchTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(EnclosureCancelTest, GivingUpLeavesTheFieldsAsTheyWere) {
    // The slow path holds back the server's answer. The four-second wait further down is meant to
    // outlast that delay, so a late answer would still have time to fill the fields.
    const std::string address = server->Url("/slow/3/media/5000/audio/mpeg");
    ShowWithAddress(QString::fromStdString(address));

    QTest::mouseClick(form->btnItemEnclosureFetch, Qt::LeftButton);
    // The fetch runs without blocking the click: it is still running, with the wait cursor shown,
    // when the click returns.
    ASSERT_TRUE(Running());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // While the fetch runs, the button stays checked, and clicking it again gives up; this is the
    // ButtonAgain case.
    EXPECT_TRUE(form->btnItemEnclosureFetch->isChecked());

    // Escape goes to whichever widget has the focus, not to a chosen one.
    if (GetParam().byEscape) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else QTest::mouseClick(form->btnItemEnclosureFetch, Qt::LeftButton);
    // Giving up takes effect at once, without waiting for the server, and puts the cursor and the
    // button back.
    EXPECT_FALSE(Running());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(form->btnItemEnclosureFetch->isChecked());

    // Long enough for the server's answer to have come, had it not been given up.
    QTest::qWait(4000);
    // The values from kFeed stay in both the fields and the item, and no message box appears, even
    // after the answer would have arrived.
    EXPECT_EQ(form->edtItemEnclosureLength->Text(), "7");
    EXPECT_EQ(form->edtItemEnclosureType->Text(), "audio/ogg");
    EXPECT_EQ(Item().EnclosureLength, "7");
    EXPECT_EQ(Item().EnclosureType, "audio/ogg");
    EXPECT_TRUE(Messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cancel, EnclosureCancelTest, testing::ValuesIn(kCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace main_test
