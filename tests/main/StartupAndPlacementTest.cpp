// The main window's life: start-up with the splash, placement, closing and
// the settings written at the end.
#include <QLabel>
#include <QComboBox>
#include <QListWidget>
#include <QScreen>
#include <QTextEdit>
#include <QPushButton>
#include <QTimer>

#include "MainWindowFixture.h"
#include "Startup.h"
#include "TfrmSplash.h"
#include "ui/SpellChecker.h"
#include "ui/TextField.h"
#include "../support/CaseNames.h"

namespace main_test {
namespace {
using test_support::operator<<;

using feed::test::ReadAll;

// The primary screen's full geometry; the placement checks below measure centring and off-screen
// limits against this rectangle.
QRect ScreenArea() { return QGuiApplication::primaryScreen()->geometry(); }

// Fixture that sets the stored place of the "main" window; each test sets it before ShowWindow,
// and the window picks it up when it is shown.
class PlacementTest : public MainWindowTest {
protected:
    // The arguments follow the order of TWindowPlace's fields (top, left, height, width); -1 in
    // all four stands for no stored place.
    void Store(int top, int left, int height, int width) {
        // A reference, so the assignment replaces the entry held by the settings object itself.
        core::TWindowPlace& place = core::Settings->Place("main");
        place = {top, left, height, width};
    }
};

// With nothing stored, the window is centred using integer division: on a 1920x1080 screen an
// 800x600 window lands at x = 960 - 400 = 560 and y = 540 - 300 = 240.
TEST_F(PlacementTest, NothingStoredCentresTheWindow) {
    Store(-1, -1, -1, -1);
    ShowWindow();
    const QRect area = ScreenArea();
    EXPECT_EQ(window->x(), area.width() / 2 - window->width() / 2);
    EXPECT_EQ(window->y(), area.height() / 2 - window->height() / 2);
}

TEST_F(PlacementTest, AStoredPlaceOnTheScreenIsRestored) {
    Store(20, 30, 520, 640);
    ShowWindow();
    // Top 20 and left 30 become QPoint(30, 20), because QPoint takes x first. geometry() is the
    // client area without the frame, which is what the stored place holds.
    EXPECT_EQ(window->geometry().topLeft(), QPoint(30, 20)) << "the client area, where it was stored from";
    // QSize takes the width first, so width 640 and height 520 give QSize(640, 520).
    EXPECT_EQ(window->size(), QSize(640, 520));
}

// One stored place that does not fit the screen; name is what the case printer and CaseName show
// for it.
struct OffScreenCase {
    const char* name;
    // The stored place, from the screen's width and height.
    std::function<core::TWindowPlace(int width, int height)> place;
};

// Adds the off-screen cases to the placement fixture, so each case runs with its own stored place.
class OffScreenPlacementTest : public PlacementTest, public testing::WithParamInterface<OffScreenCase> {};

TEST_P(OffScreenPlacementTest, IsIgnored) {
    const QRect area = ScreenArea();
    // Size and position are captured before any place is stored, so they are what the window had
    // when it was built.
    const QSize design = window->size();
    const QPoint before = window->pos();
    // The lambda gets the screen size, so a case can be placed relative to the edges; on a
    // 1920-wide screen "BeyondTheRightEdge" gives left 1820, and a 640-wide window then ends at
    // 2460.
    core::Settings->Place("main") = GetParam().place(area.width(), area.height());
    ShowWindow();
    EXPECT_EQ(window->size(), design);
    EXPECT_EQ(window->pos(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Placement, OffScreenPlacementTest,
    testing::Values(
        OffScreenCase{"BeyondTheRightEdge", [](int w, int) { return core::TWindowPlace{10, w - 100, 520, 640}; }},
        OffScreenCase{"BeyondTheBottom", [](int, int h) { return core::TWindowPlace{h - 100, 10, 520, 640}; }},
        OffScreenCase{"NegativeTop", [](int, int) { return core::TWindowPlace{-5, 10, 520, 640}; }},
        OffScreenCase{"NegativeLeft", [](int, int) { return core::TWindowPlace{10, -5, 520, 640}; }}),
    feed::test::CaseName<OffScreenCase>);

// Closing writes the window's place into the settings, and destroying the window later writes the
// settings file and clears the globals.
TEST_F(PlacementTest, ClosingStoresThePlaceAndShutdownWritesTheSettings) {
    ShowWindow();
    window->move(40, 50);
    window->resize(700, 560);
    // The resize can reach the window later than the call, so the test waits for it; ASSERT stops
    // the test before a stale size would be stored and checked.
    ASSERT_TRUE(WaitFor([&] { return window->size() == QSize(700, 560); }));
    window->close();
    const core::TWindowPlace place = core::Settings->Place("main");
    // These are compared with the client geometry rather than with 40 and 50, because move()
    // places the frame and the client area can sit inside it by the frame's width.
    EXPECT_EQ(place.Left, window->geometry().x());
    EXPECT_EQ(place.Top, window->geometry().y());
    EXPECT_EQ(place.Width, 700);
    EXPECT_EQ(place.Height, 560);

    // Destroying the window is the shutdown; the settings file is only read after it.
    window.reset();
    const std::string settings = ReadAll(folder.File("settings"));
    // On failure, the message shows the first 400 characters of the file.
    EXPECT_NE(settings.find("<mainWidth>700</mainWidth>"), std::string::npos) << settings.substr(0, 400);
    // After shutdown both global pointers are null.
    EXPECT_EQ(core::Settings, nullptr);
    EXPECT_EQ(core::CurrentFeed, nullptr);
}

// A maximised window leaves the stored place as it was before maximising (width 640, top 20), not
// the maximised size.
TEST_F(PlacementTest, AMaximisedWindowKeepsItsStoredPlace) {
    Store(20, 30, 520, 640);
    ShowWindow();
    window->showMaximized();
    // The short wait lets the maximise take effect before close() runs.
    QTest::qWait(20);
    window->close();
    const core::TWindowPlace place = core::Settings->Place("main");
    EXPECT_EQ(place.Width, 640);
    EXPECT_EQ(place.Top, 20);
}

// --- Start-up ------------------------------------------------------------------

class StartupTest : public testing::Test {
protected:
    // The order matters: dialogs are scripted first, then the program files are copied, the
    // program folder is pointed at the copy, and InitGlobals reads from it last.
    void SetUp() override {
        SetDialogsScripted(true);
        CopyProgramFolder(folder.Path());
        core::SetProgramFolder(folder.Path().string());
        core::InitGlobals();
    }
    // The splash in each test is a local, so the global frmSplash is reset here to keep it from
    // pointing at a destroyed object.
    void TearDown() override {
        frmSplash = nullptr;
        core::SetProgramFolder("");
        SetDialogsScripted(false);
    }
    // The fixture owns the folder, so it outlives both SetUp and TearDown.
    feed::test::TempDir folder;
};

// With one pause round, CreateWindows leaves the splash at 90%. The first activation adds 100% and
// hides it, so the history holds ten steps of 10%.
TEST_F(StartupTest, SplashCountsToAHundredAndClosesBeforeTheWindowIsUsed) {
    TfrmSplash splash;
    splash.SetPauseRounds(1);
    std::unique_ptr<TfrmMain> main = CreateWindows(splash);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.ProgressText(), "Loading 90%");

    main->show();
    main->FormActivate();

    EXPECT_FALSE(splash.isVisible());
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(splash.ProgressHistory(),
              (QStringList{"Loading 10%", "Loading 20%", "Loading 30%", "Loading 40%", "Loading 50%", "Loading 60%",
                           "Loading 70%", "Loading 80%", "Loading 90%", "Loading 100%"}));
    EXPECT_EQ(splash.findChild<QLabel*>("lblVersion")->text(), "v1.0.2.0");
    EXPECT_FALSE(splash.findChild<QLabel*>("lblLoading")->isVisible());

    // This later activation adds nothing to the history, so its size stays at 10.
    main->FormActivate();  // a later activation leaves the splash alone
    EXPECT_EQ(splash.ProgressHistory().size(), 10);
    main.reset();
}

// The copied program folder has only the sample feed, so the list holds exactly that feed. The
// settings file exists once the window has been destroyed.
TEST_F(StartupTest, FirstRunListsTheSampleFeed) {
    TfrmSplash splash;
    splash.SetPauseRounds(0);
    std::unique_ptr<TfrmMain> main = CreateWindows(splash);
    auto* list = main->findChild<QListWidget*>("lstFeeds");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "sample.xml");
    main.reset();
    EXPECT_TRUE(fs::exists(folder.File("settings"))) << "the shutdown writes the settings";
}

// A settings file cut short by a crash: the feeds that came back are listed,
// the user is told once, and the copy of the damaged file is where the box says.
TEST(StartupWithDamagedSettingsTest, WarnsOnceAndKeepsTheFeedsThatCameBack) {
    // This test does not use the StartupTest fixture, because the damaged settings must be written
    // before InitGlobals, and that fixture's SetUp calls InitGlobals.
    SetDialogsScripted(true);
    feed::test::TempDir folder;
    CopyProgramFolder(folder.Path());
    const std::string news = folder.File("news.xml");
    fs::copy_file(folder.File("Feeds/sample.xml"), news);
    // One complete feed entry naming news.xml, then a second entry cut off inside its tag; only
    // the complete entry should come back.
    const std::string damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<programSettings>\r\n  <feed>\r\n    "
                                "<localFile>" + news + "</localFile>\r\n  </feed>\r\n  <feed>\r\n    <localFi";
    feed::test::WriteAll(folder.File("settings"), damaged);
    core::SetProgramFolder(folder.Path().string());
    core::InitGlobals();
    {
        TfrmSplash splash;
        splash.SetPauseRounds(0);
        std::unique_ptr<TfrmMain> main = CreateWindows(splash);
        main->show();
        // The window is activated twice, so a warning counted once shows the message is not
        // repeated.
        main->FormActivate();
        main->FormActivate();
        auto* list = main->findChild<QListWidget*>("lstFeeds");
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), "news.xml");
        ASSERT_EQ(main->dlgMessage->shown.size(), 1u);
        EXPECT_EQ(main->dlgMessage->shown[0].Kind, TMsgKind::Warning);
        const QString text = main->dlgMessage->shown[0].Text;
        EXPECT_TRUE(text.contains("damaged")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(folder.File("settings.damaged")))) << text.toStdString();
        main.reset();
        // Cleared by hand, because no fixture TearDown runs for this test.
        frmSplash = nullptr;
    }
    // The copy holds the damaged bytes unchanged, and the rewritten settings name news.xml again.
    EXPECT_EQ(feed::test::ReadAll(folder.File("settings.damaged")), damaged);
    EXPECT_NE(feed::test::ReadAll(folder.File("settings")).find(news), std::string::npos);
    core::SetProgramFolder("");
    SetDialogsScripted(false);
}

// An empty folder holds no settings, no language list and no feeds.
TEST(StartupWithoutFilesTest, StartsWithDefaultsAndAnEmptyLanguageList) {
    SetDialogsScripted(true);
    feed::test::TempDir empty;
    core::SetProgramFolder(empty.Path().string());
    core::InitGlobals();
    {
        TfrmMain main;
        EXPECT_EQ(main.findChild<QComboBox*>("cmbFeedLanguage")->count(), 0);
        // Nothing to open: the window works on a new untitled feed.
        auto* feeds = main.findChild<QListWidget*>("lstFeeds");
        ASSERT_EQ(feeds->count(), 1);
        EXPECT_EQ(feeds->item(0)->text(), "untitled.xml");
        // "pasv" is the FTP mode used when no settings file is present.
        EXPECT_EQ(core::Settings->LastFtpMode, "pasv");
    }
    // The settings file exists once the window goes out of scope at the end of the block.
    EXPECT_TRUE(fs::exists(empty.File("settings")));
    core::SetProgramFolder("");
    SetDialogsScripted(false);
}

// The checks after ShowAbout run once it returns; the timer, which belongs to the splash, fires
// while the about box is up and its click closes the box.
TEST_F(StartupTest, AboutBoxClosesOnAClickOnItsPicture) {
    TfrmSplash splash;
    QTimer::singleShot(50, &splash, [&splash] {
        EXPECT_TRUE(splash.AboutMode());
        EXPECT_FALSE(splash.findChild<QLabel*>("lblLoading")->isVisible());
        QTest::mouseClick(splash.findChild<QLabel*>("imgSplash"), Qt::LeftButton);
    });
    // Height and width of -1 mean only a position is stored for the about box.
    core::Settings->Place("about") = {30, 40, -1, -1};
    splash.ShowAbout();
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.AboutMode());
    EXPECT_EQ(core::Settings->Place("about").Top, 30) << "the about box opened where it was left";
    EXPECT_EQ(core::Settings->Place("about").Left, 40);
}

TEST_F(StartupTest, AboutBoxHasAnOkButton) {
    TfrmSplash splash;
    EXPECT_FALSE(splash.findChild<QPushButton*>("btnAboutOk")->isVisible());
    // The lambda records the button's state while the box is up; the test checks it after
    // ShowAbout returns.
    bool shown = false;
    QTimer::singleShot(50, &splash, [&] {
        auto* ok = splash.findChild<QPushButton*>("btnAboutOk");
        shown = ok->isVisible() && ok->text() == "OK";
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    splash.ShowAbout();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.findChild<QPushButton*>("btnAboutOk")->isVisible()) << "the splash at start has none";
}

}  // namespace
}  // namespace main_test

namespace main_test {
namespace {
using test_support::operator<<;

// A program folder whose settings name the test dictionary shipped in its Dictionaries folder.
class SpellingWindowTest : public MainWindowTest {
protected:
    // Copies the dictionary and its affix file as a pair, and writes settings that choose test.dic
    // with spellIgnoreUpper off.
    void BeforeGlobals() override {
        fs::create_directories(folder.Path() / "Dictionaries");
        for (const char* name : {"test.dic", "test.aff"})
            fs::copy_file(fs::path(QUORVANE_TEST_DIR) / "ui/data/spell" / name, folder.Path() / "Dictionaries" / name);
        feed::test::WriteAll(folder.File("settings"),
                             "<?xml version=\"1.0\"?><programSettings><spellDictionary>test.dic</spellDictionary>"
                             "<spellIgnoreUpper>0</spellIgnoreUpper></programSettings>");
    }
};

TEST_F(SpellingWindowTest, TitlesAndDescriptionsAreCheckedWithTheChosenDictionary) {
    // ASSERT, so the attach checks do not run when no dictionary was loaded.
    ASSERT_TRUE(window->splLive->HasDictionary());
    for (TRichField* field : {form->edtFeedTitle, form->edtFeedDescription, form->edtItemTitle,
                              form->edtItemDescription})
        EXPECT_TRUE(window->splLive->IsAttached(field)) << field->objectName().toStdString();
    // The link field is not spell-checked.
    EXPECT_FALSE(window->splLive->IsAttached(form->edtFeedLink));
    EXPECT_TRUE(window->splLive->IsMisspelled("qwxzv"));
}

}  // namespace
}  // namespace main_test

namespace main_test {
namespace {
using test_support::operator<<;

// Activation moves the focus only when no field has it; which widget gets it depends on the
// current page.
TEST_F(MainWindowTest, ActivationGivesTheListTheFocusOnlyWhenNothingHasIt) {
    ShowWindow();
    EXPECT_EQ(QApplication::focusWidget(), form->lstFeeds) << "the list has the focus after the start";

    form->edtFeedTitle->setFocus();
    window->FormActivate();
    EXPECT_EQ(QApplication::focusWidget(), form->edtFeedTitle) << "a field being typed in keeps it";

    form->pgcMain->setCurrentWidget(form->tabItems);
    window->CommitField();
    window->FormActivate();
    // On the items page, activation gives the focus to the item list.
    EXPECT_EQ(QApplication::focusWidget(), form->lstItems);
}

}  // namespace
}  // namespace main_test

namespace main_test {
namespace {
using test_support::operator<<;

// Every QTextEdit in the window must be a TRichField. Its mode follows its role: the two
// descriptions keep HTML breaks, the encoded content is plain multi-line, and all the others are
// single-line.
TEST_F(MainWindowTest, EveryTextFieldSharesTheFieldBehaviour) {
    int fields = 0;
    for (QTextEdit* edit : window->findChildren<QTextEdit*>()) {
        auto* field = qobject_cast<TRichField*>(edit);
        ASSERT_NE(field, nullptr) << edit->objectName().toStdString() << " is a text field of another kind";
        ++fields;
        const bool description = field == form->edtFeedDescription || field == form->edtItemDescription;
        // An item's full content is HTML as written: its line breaks are its own.
        const bool content = field->objectName() == "edtItemContentEncoded";
        EXPECT_EQ(field->Mode(), description ? FieldMode::MultiLineHtmlBreaks
                                 : content   ? FieldMode::MultiLine
                                             : FieldMode::SingleLine)
            << field->objectName().toStdString();
    }
    // A lower bound, so adding fields does not break the check.
    EXPECT_GE(fields, 40);

    // Enter commits a field of the image page as well, and leaves its text alone.
    ShowWindow();
    form->pgcMain->setCurrentWidget(form->tabImages);
    // The connection belongs to this object and ends with it, so the lambda cannot outlive the
    // local exits counter.
    QObject context;
    int exits = 0;
    QObject::connect(form->edtImageWidth, &TRichField::Exited, &context, [&] { ++exits; });
    form->edtImageWidth->setFocus();
    QTest::keyClicks(form->edtImageWidth, "88");
    // Return raises Exited once, adds no newline to the text and leaves the focus in the field.
    QTest::keyClick(form->edtImageWidth, Qt::Key_Return);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(form->edtImageWidth->Text(), "88");
    EXPECT_EQ(QApplication::focusWidget(), form->edtImageWidth);
}

}  // namespace
}  // namespace main_test
