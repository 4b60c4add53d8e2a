// The feed creation wizard as the main window runs it: pages, buttons,
// limits, the feed it builds, and the questions around it.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <fstream>
#include <sstream>

#include "Startup.h"
#include "TfrmSplash.h"
#include "authoring/TfrmWizard.h"
#include "main/MainWindowFixture.h"
#include "ui/TextField.h"

namespace {

using main_test::MainWindowTest;

// Drives the feed creation wizard through the main window fixture. Run puts a script into the
// wizard's ModalScript and triggers mnuFeedWizard, and the script plays the user with clicks and
// keys while the wizard is modal. Checks after Run read the feed it left in core::CurrentFeed.
// Message and save dialogs are scripted: answers are queued with QueueAnswer before the step that
// asks, and shown records every question. The question texts here are compared exactly.
// FirstRunTest starts the whole program from a copied program folder to check the question asked
// on the first start.
const char* const kExitQuestion = "Are you sure you want to exit the Feed Creation Wizard?";
const char* const kSaveQuestion = "Your new feed has been created. Would you like to save it now?";
const char* const kFirstRun =
    "Would you like to use Quorvane's Feed Creation Wizard to walk you through creating a new feed?";

// Open before every test; its title "Old" shows whether the wizard replaced the feed.
std::string OpenFeedXml() {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Old</title><link>http://old/</link>"
           "<description>old</description><item><title>Old item</title></item></channel></rss>";
}

class WizardTest : public MainWindowTest {
protected:
    // The window is shown and a feed loaded before the wizard window is fetched.
    void SetUp() override {
        MainWindowTest::SetUp();
        ShowWindow();
        ShowFeedText(OpenFeedXml());
        wizard = window->Tools().WizardWindow();
    }

    // Runs the wizard from the Feed menu with `script` playing the user.
    void Run(const std::function<void(TfrmWizard&)>& script) {
        // ran catches a trigger that never opened the wizard, since the script would then not run
        // and the test would pass empty.
        bool ran = false;
        wizard->ModalScript = [&](TfrmWizard& w) {
            ran = true;
            script(w);
        };
        window->findChild<QAction*>("mnuFeedWizard")->trigger();
        EXPECT_TRUE(ran);
    }

    static void Type(TfrmWizard& w, const QString& text) {
        w.Field()->setFocus();
        QTest::keyClicks(w.Field(), text);
    }
    // Button slot 2 holds Next (Finish on the last page) and slot 1 Back, as kPages lists.
    static void Next(TfrmWizard& w) { QTest::mouseClick(w.Button(2), Qt::LeftButton); }
    static void Back(TfrmWizard& w) { QTest::mouseClick(w.Button(1), Qt::LeftButton); }
    // Fills the channel pages and stops on the item introduction.
    static void Channel(TfrmWizard& w) {
        // Page 0 leads to title (1), description (2) and link (3), each filled before Next.
        Next(w);
        Type(w, "My feed");
        Next(w);
        Type(w, "About things");
        Next(w);
        Type(w, "http://example.org/");
        Next(w);
        ASSERT_EQ(w.WizardPage, 4);
    }
    // Starts on an item's title page and ends on Finalize, page 8, after its link.
    static void AddItem(TfrmWizard& w, const QString& name) {
        Type(w, name);
        Next(w);
        Type(w, name + " text");
        Next(w);
        Type(w, "http://example.org/" + name);
        Next(w);
    }

    // Titles in the order the feed stores its items.
    QStringList ItemTitles() const {
        QStringList titles;
        for (const auto& item : core::CurrentFeed->Channel->Items) titles << QString::fromStdString(item->Title);
        return titles;
    }

    TfrmWizard* wizard = nullptr;
};

// buttons follow slots 1 to 4, and an empty string means the slot is hidden.
struct PageCase {
    int page;
    const char* title;
    const char* field;  // empty: no field
    const char* buttons[4];
    // Buttons are 73 wide and 96 apart, and the group stays centred at 332.5: two buttons span 248
    // to 417, four span 152 to 513.
    std::vector<int> lefts;  // of the visible buttons, left to right
};

// Slot 4 is Finish on the item introduction but Add Item on Finalize, where Finish moves to slot
// 2.
const PageCase kPages[] = {
    {0, "Introduction", "", {"", "Next", "Cancel", ""}, {248, 344}},
    {1, "Feed Title", "Title", {"Back", "Next", "Cancel", ""}, {200, 296, 392}},
    {2, "Feed Description", "Description", {"Back", "Next", "Cancel", ""}, {200, 296, 392}},
    {3, "Feed Link", "Link", {"Back", "Next", "Cancel", ""}, {200, 296, 392}},
    {4, "Item Introduction", "", {"Back", "Next", "Cancel", "Finish"}, {152, 248, 344, 440}},
    {5, "Item Title", "Title", {"Back", "Next", "Cancel", ""}, {200, 296, 392}},
    {6, "Item Description", "Description", {"Back", "Next", "Cancel", ""}, {200, 296, 392}},
    {7, "Item Link", "Link", {"Back", "Next", "Cancel", ""}, {200, 296, 392}},
    {8, "Finalize", "", {"Back", "Finish", "Cancel", "Add Item"}, {152, 248, 344, 440}},
};

TEST_F(WizardTest, EveryPageHasItsTitleFieldAndButtons) {
    Run([](TfrmWizard& w) {
        EXPECT_EQ(w.windowTitle(), "Feed Creation Wizard");
        EXPECT_EQ(w.size(), QSize(545, 392));
        EXPECT_EQ(w.findChild<QLabel*>("imgWizard")->geometry(), QRect(0, 0, 120, 392));
        // Next has the focus when the wizard opens.
        EXPECT_EQ(w.focusWidget(), w.Button(2));
        EXPECT_TRUE(w.DescriptionLabel()->text().startsWith("Welcome to the Quorvane feed creation wizard.\n\n"
                                                            "This wizard will walk you through"));
        for (const PageCase& c : kPages) {
            // ShowPage jumps straight to each page, without the checks Next would make.
            w.ShowPage(c.page);
            SCOPED_TRACE(c.title);
            EXPECT_EQ(w.TitleLabel()->text(), c.title);
            // The field sits in a container that is shown only on pages with a field.
            EXPECT_EQ(w.Field()->parentWidget()->isVisibleTo(&w), *c.field != 0);
            if (*c.field) {
                EXPECT_EQ(w.FieldLabel()->text(), c.field);
            }
            std::vector<int> lefts;
            for (int b = 1; b <= 4; ++b) {
                QPushButton* button = w.Button(b);
                EXPECT_EQ(button->isVisibleTo(&w), *c.buttons[b - 1] != 0) << b;
                if (button->isVisibleTo(&w)) {
                    EXPECT_EQ(button->text(), c.buttons[b - 1]);
                    EXPECT_EQ(button->width(), 73);
                    lefts.push_back(button->x());
                }
            }
            EXPECT_EQ(lefts, c.lefts);
            EXPECT_TRUE(w.Button(2)->isDefault());
        }
        // Hiding the wizard ends the modal run so Run can return; scripts whose last step closes
        // the wizard leave this out.
        w.hide();
    });
}

// An empty title and a blank one are each refused, giving two errors, and the wizard stays on page
// 1 with the focus back in the field.
TEST_F(WizardTest, EmptyOrBlankTitleIsRefusedWithItsMessage) {
    Run([](TfrmWizard& w) {
        Next(w);
        Next(w);
        Type(w, "   ");
        Next(w);
        ASSERT_EQ(w.dlgMessage->shown.size(), 2u);
        for (const auto& shown : w.dlgMessage->shown) {
            EXPECT_EQ(shown.Text, "You must enter a title for the feed");
            EXPECT_EQ(shown.Kind, TMsgKind::Error);
        }
        EXPECT_EQ(w.WizardPage, 1);
        EXPECT_EQ(w.focusWidget(), w.Field());
        w.hide();
    });
}

// Return in the one-line title acts as Next and stores FeedTitle. In the description it adds a
// line, stored as CR LF.
TEST_F(WizardTest, EnterInATitleIsNextAndInADescriptionANewLine) {
    Run([](TfrmWizard& w) {
        Next(w);
        Type(w, "Title");
        QTest::keyClick(w.Field(), Qt::Key_Return);
        EXPECT_EQ(w.WizardPage, 2);
        EXPECT_EQ(w.FeedTitle, "Title");
        Type(w, "one");
        QTest::keyClick(w.Field(), Qt::Key_Return);
        Type(w, "two");
        EXPECT_EQ(w.WizardPage, 2);
        Next(w);
        EXPECT_EQ(w.FeedDescription, "one\r\ntwo");
        w.hide();
    });
}

// Next stores the typed text, so Back shows "Kept". Text typed after that is dropped by Back, and
// coming back shows the stored value again.
TEST_F(WizardTest, BackForgetsTheTypedTextNextKeepsIt) {
    Run([](TfrmWizard& w) {
        Next(w);
        Type(w, "Kept");
        Next(w);
        Back(w);
        EXPECT_EQ(w.Field()->Text(), "Kept");
        Type(w, " more");
        Back(w);
        Next(w);
        EXPECT_EQ(w.Field()->Text(), "Kept");
        w.hide();
    });
}

// The counter is hidden for the first item. Back from the third item's title goes to the second
// item's title page, not its link page, and the total stays 3.
TEST_F(WizardTest, BackFromTheThirdItemShowsTheSecondWithItsCounter) {
    Run([](TfrmWizard& w) {
        Channel(w);
        Next(w);
        EXPECT_FALSE(w.Counter()->isVisibleTo(&w));
        AddItem(w, "A");
        QTest::mouseClick(w.Button(4), Qt::LeftButton);
        AddItem(w, "B");
        QTest::mouseClick(w.Button(4), Qt::LeftButton);
        EXPECT_EQ(w.WizardPage, 5);
        EXPECT_TRUE(w.Counter()->isVisibleTo(&w));
        EXPECT_EQ(w.Counter()->text(), "3 of 3");
        Back(w);
        EXPECT_EQ(w.WizardPage, 5);
        EXPECT_EQ(w.Field()->Text(), "B");
        EXPECT_EQ(w.Counter()->text(), "2 of 3");
        w.hide();
    });
}

// Finish on the item introduction with no items adds one "(untitled)" item. No to saving leaves
// the feed marked changed, and the main window shows the new title with row 0 selected.
TEST_F(WizardTest, FinishOnItemIntroductionMakesOneUntitledItem) {
    Run([](TfrmWizard& w) {
        Channel(w);
        w.dlgMessage->QueueAnswer(TMsgResult::No);
        QTest::mouseClick(w.Button(4), Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
        ASSERT_EQ(w.dlgMessage->shown.size(), 1u);
        EXPECT_EQ(w.dlgMessage->shown[0].Text, kSaveQuestion);
        EXPECT_EQ(w.dlgMessage->shown[0].Kind, TMsgKind::Confirmation);
    });
    const feed::TFeedChannel& channel = *core::CurrentFeed->Channel;
    EXPECT_EQ(channel.Title, "My feed");
    EXPECT_EQ(channel.Description, "About things");
    EXPECT_EQ(channel.Link, "http://example.org/");
    EXPECT_EQ(ItemTitles(), QStringList{"(untitled)"});
    EXPECT_TRUE(core::FeedChanged);
    EXPECT_EQ(form->edtFeedTitle->Text(), "My feed");
    EXPECT_EQ(form->lstFeeds->currentRow(), 0);
}

// Items are stored newest first. Yes to saving plus a queued path saves the feed and clears
// FeedChanged; the file is then reloaded and checked.
TEST_F(WizardTest, ItemsEnteredAsABCAreSavedAsCBA) {
    const std::string path = folder.File("wizard.xml");
    Run([&](TfrmWizard& w) {
        Channel(w);
        Next(w);
        AddItem(w, "A");
        QTest::mouseClick(w.Button(4), Qt::LeftButton);
        AddItem(w, "B");
        QTest::mouseClick(w.Button(4), Qt::LeftButton);
        AddItem(w, "C");
        EXPECT_EQ(w.WizardPage, 8);
        w.dlgMessage->QueueAnswer(TMsgResult::Yes);
        window->dlgSave->QueueAnswer(QString::fromStdString(path));
        Next(w);  // "Finish"
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(ItemTitles(), (QStringList{"C", "B", "A"}));
    EXPECT_FALSE(core::FeedChanged);
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good());
    std::stringstream bytes;
    bytes << file.rdbuf();
    feed::TFeed saved;
    ASSERT_EQ(saved.LoadFromText(bytes.str()), feed::kLoaded);
    EXPECT_EQ(saved.Channel->Title, "My feed");
    EXPECT_EQ(saved.Channel->Description, "About things");
    ASSERT_EQ(saved.Channel->Items.size(), 3u);
    EXPECT_EQ(saved.Channel->Items[0]->Title, "C");
    EXPECT_EQ(saved.Channel->Items[0]->Description, "C text");
    EXPECT_EQ(saved.Channel->Items[0]->Link, "http://example.org/C");
    EXPECT_EQ(saved.Channel->Items[2]->Title, "A");
}

// Add Item is clicked only 19 times inside the loop, so the 20th item waits on Finalize. The next
// Add Item is refused with a warning and the page stays 8. Finish then keeps all 20, newest "I19"
// first.
TEST_F(WizardTest, TwentyItemsAreTheLimit) {
    Run([](TfrmWizard& w) {
        Channel(w);
        Next(w);
        for (int i = 0; i < 20; ++i) {
            AddItem(w, QString("I%1").arg(i));
            ASSERT_EQ(w.WizardPage, 8);
            if (i < 19) QTest::mouseClick(w.Button(4), Qt::LeftButton);
        }
        QTest::mouseClick(w.Button(4), Qt::LeftButton);
        EXPECT_EQ(w.WizardPage, 8);
        ASSERT_EQ(w.dlgMessage->shown.size(), 1u);
        EXPECT_EQ(w.dlgMessage->shown[0].Text,
                  "The feed creation wizard only supports 20 items.  To add more items, finish this feed wizard "
                  "session and manually add the additional items using the 'Items' tab.");
        EXPECT_EQ(w.dlgMessage->shown[0].Kind, TMsgKind::Warning);
        w.dlgMessage->QueueAnswer(TMsgResult::No);
        Next(w);
    });
    EXPECT_EQ(core::CurrentFeed->Channel->Items.size(), 20u);
    EXPECT_EQ(ItemTitles().first(), "I19");
}

// Pasting into a field turns CR LF, LF and "<br>\r\n" each into one blank, on the title page and
// on the description page.
TEST_F(WizardTest, PastedLineBreaksBecomeBlanks) {
    Run([](TfrmWizard& w) {
        Next(w);
        QApplication::clipboard()->setText("two\r\nlines");
        w.Field()->setFocus();
        w.Field()->paste();
        EXPECT_EQ(w.Field()->Text(), "two lines");
        Next(w);
        QApplication::clipboard()->setText("a\nb<br>\r\nc");
        w.Field()->setFocus();
        w.Field()->paste();
        EXPECT_EQ(w.Field()->Text(), "a b c");
        w.hide();
    });
}

// No to the exit question keeps the page, the typed text and the stored title. close() asks the
// same question, and the queued Yes closes the wizard with the open feed untouched. A later run
// starts again on page 0 with an empty title.
TEST_F(WizardTest, CancelAsksAndNoKeepsEverything) {
    Run([](TfrmWizard& w) {
        Next(w);
        Type(w, "Typed");
        Next(w);
        Type(w, "half");
        w.dlgMessage->QueueAnswer(TMsgResult::No);
        QTest::mouseClick(w.Button(3), Qt::LeftButton);
        ASSERT_EQ(w.dlgMessage->shown.size(), 1u);
        EXPECT_EQ(w.dlgMessage->shown[0].Text, kExitQuestion);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.WizardPage, 2);
        EXPECT_EQ(w.Field()->Text(), "half");
        EXPECT_EQ(w.FeedTitle, "Typed");
        w.dlgMessage->QueueAnswer(TMsgResult::Yes);
        w.close();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(core::CurrentFeed->Channel->Title, "Old");
    EXPECT_FALSE(core::FeedChanged);
    // A new run starts empty on its first page.
    Run([](TfrmWizard& w) {
        EXPECT_EQ(w.WizardPage, 0);
        EXPECT_TRUE(w.FeedTitle.isEmpty());
        w.hide();
    });
}

// A context menu event on the field's viewport brings up the wizard's own pumEdit popup with every
// entry enabled; pasting from it also turns CR LF into a blank.
TEST_F(WizardTest, RightPressShowsTheWizardsPopupWithEverythingEnabled) {
    Run([](TfrmWizard& w) {
        Next(w);
        QWidget* viewport = w.Field()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), viewport->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(viewport, &event);
        auto* popup = w.findChild<QMenu*>("pumEdit");
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        QStringList entries;
        for (QAction* a : popup->actions()) {
            entries << (a->isSeparator() ? "-" : a->text());
            EXPECT_TRUE(a->isEnabled());
        }
        EXPECT_EQ(entries, (QStringList{"Undo", "-", "Cut", "Copy", "Paste", "Delete", "-", "Select All"}));
        popup->hide();
        QApplication::clipboard()->setText("pasted\r\ntitle");
        popup->findChild<QAction*>("mnuPaste")->trigger();
        EXPECT_EQ(w.Field()->Text(), "pasted title");
        w.hide();
    });
}

// answer to the save-first question, whether the wizard then runs, and whether the open feed gets
// saved.
struct SaveFirstCase {
    const char* name;
    TMsgResult answer;
    bool runs;
    bool saves;
};

void PrintTo(const SaveFirstCase& c, std::ostream* os) { *os << c.name; }

class WizardSaveFirstTest : public WizardTest, public testing::WithParamInterface<SaveFirstCase> {};

// FeedChanged is set before the trigger so the question is asked. Cancel stops the wizard, and
// only Yes writes shown.xml.
TEST_P(WizardSaveFirstTest, ChangedFeedIsOfferedASave) {
    core::FeedChanged = true;
    window->dlgMessage->QueueAnswer(GetParam().answer);
    bool ran = false;
    wizard->ModalScript = [&](TfrmWizard& w) {
        ran = true;
        w.hide();
    };
    window->findChild<QAction*>("mnuFeedWizard")->trigger();
    ASSERT_GE(window->dlgMessage->shown.size(), 1u);
    EXPECT_EQ(window->dlgMessage->shown[0].Text,
              "Changes have been made to this feed. Do you want to save them before running the feed creation wizard?");
    EXPECT_EQ(window->dlgMessage->shown[0].Buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(ran, GetParam().runs);
    EXPECT_EQ(std::filesystem::exists(folder.File("shown.xml")), GetParam().saves);
}

INSTANTIATE_TEST_SUITE_P(Wizard, WizardSaveFirstTest,
                         testing::Values(SaveFirstCase{"Yes", TMsgResult::Yes, true, true},
                                         SaveFirstCase{"No", TMsgResult::No, true, false},
                                         SaveFirstCase{"Cancel", TMsgResult::Cancel, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Allows up to 4 pixels for rounding when centring.
TEST_F(WizardTest, CentredOnTheMainWindow) {
    Run([&](TfrmWizard& w) {
        EXPECT_LE((w.geometry().center() - window->geometry().center()).manhattanLength(), 4);
        w.hide();
    });
}

// --- The first start -------------------------------------------------------------

class FirstRunTest : public testing::Test {
protected:
    // Dialogs are scripted and the program folder is a copy, set before InitGlobals so the
    // settings are read from that copy.
    void SetUp() override {
        SetDialogsScripted(true);
        main_test::CopyProgramFolder(folder.Path());
        core::SetProgramFolder(folder.Path().string());
        core::InitGlobals();
    }
    // Clears the splash global, the program folder and dialog scripting, in reverse order of
    // setup.
    void TearDown() override {
        frmSplash = nullptr;
        core::SetProgramFolder("");
        SetDialogsScripted(false);
    }

    // Starts as the program does; returns the questions asked once the splash is gone.
    std::vector<QString> Start(TMsgResult answer, bool* wizardRan) {
        // Zero pause rounds keep the splash from waiting. The answer is queued before the first
        // activation asks, and the questions are copied out before the main window is destroyed.
        TfrmSplash splash;
        splash.SetPauseRounds(0);
        std::unique_ptr<TfrmMain> main = CreateWindows(splash);
        main->dlgMessage->QueueAnswer(answer);
        main->Tools().WizardWindow()->ModalScript = [&](TfrmWizard& w) {
            *wizardRan = true;
            w.hide();
        };
        main->show();
        main->FormActivate();
        main->FormActivate();  // later activations ask nothing
        std::vector<QString> asked;
        for (const auto& shown : main->dlgMessage->shown) asked.push_back(shown.Text);
        main.reset();
        return asked;
    }
    feed::test::TempDir folder;
};

// A feed list holding only the sample feed asks the first-start question once, and Yes runs the
// wizard.
TEST_F(FirstRunTest, SampleFeedAloneBringsTheQuestionOnceAndYesRunsTheWizard) {
    ASSERT_EQ(core::Settings->Feeds.size(), 1u);
    bool ran = false;
    EXPECT_EQ(Start(TMsgResult::Yes, &ran), std::vector<QString>{kFirstRun});
    EXPECT_TRUE(ran);
}

TEST_F(FirstRunTest, NoKeepsTheSampleOpen) {
    bool ran = false;
    EXPECT_EQ(Start(TMsgResult::No, &ran), std::vector<QString>{kFirstRun});
    EXPECT_FALSE(ran);
}

// Pointing the single feed at a local file makes the list real, so no question comes.
TEST_F(FirstRunTest, RealFeedListAsksNothing) {
    core::Settings->Feeds[0]->LocalFile = folder.File("news.xml");
    bool ran = false;
    EXPECT_TRUE(Start(TMsgResult::Yes, &ran).empty());
    EXPECT_FALSE(ran);
}

}  // namespace
