// The "Export RSS Feed" window on its own: its controls, the paths it shows,
// Browse, Export with the messages it shows and the paths it remembers, and
// its place on the screen.

#include <QContextMenuEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "TfrmExport.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "feed/FeedModel.h"
#include "feed/TestSupport.h"
#include "ui/DialogSeams.h"
#include "ui/EditPopup.h"
#include "ui/TextField.h"
#include "ui_TfrmExport.h"

namespace tools_test {
namespace {

// The part between ~~~BeginItemsRecord~~~ and ~~~EndItemsRecord~~~ is written once per item.
// ~~~FeedTitle~~~ and ~~~ItemTitle~~~ take the feed's and the item's titles. With the fixture's
// feed "News" and items "One" and "Two", the tests expect
// "<h1>News</h1>\r\n<p>One</p><p>Two</p>\r\n", so each template newline comes out as CR LF.
const std::string kTemplate = "<h1>~~~FeedTitle~~~</h1>\n~~~BeginItemsRecord~~~<p>~~~ItemTitle~~~</p>~~~EndItemsRecord~~~\n";

// Each test gets fresh global settings and a fresh current feed titled "News" with two items. It
// also gets this template written to a temporary folder and a new export window built over those
// globals. The window only reaches the globals, never the fixture's members.
class ExportWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // From here until TearDown the window's dialogs are scripted. Tests read what a dialog
        // showed from its `shown` record and give it answers with QueueAnswer, so no real dialog
        // waits for a user.
        SetDialogsScripted(true);
        // The window reads and writes these globals, so each test replaces them instead of
        // inheriting another test's remembered paths.
        core::Settings = std::make_unique<core::TProgramSettings>();
        core::CurrentFeed = std::make_unique<feed::TFeed>();
        core::CurrentFeed->Channel->Title = "News";
        for (const char* title : {"One", "Two"}) {
            auto item = std::make_unique<feed::TFeedItem>();
            item->Title = title;
            core::CurrentFeed->Channel->Items.push_back(std::move(item));
        }
        // The open feed is the second of the known feeds.
        core::Settings->Feeds.push_back(std::make_unique<feed::TFeedInfo>());
        // Two known feeds with the current index at 1 let the export test check that only Feeds[1]
        // gets the remembered paths and Feeds[0] stays untouched.
        core::Settings->Feeds.push_back(std::make_unique<feed::TFeedInfo>());
        core::CurrentFeedIndex = 1;
        // The template file exists before the window is built, so any test can export with
        // folder.File("t.htm") as its template.
        feed::test::WriteAll(folder.File("t.htm"), kTemplate);
        window = std::make_unique<TfrmExport>();
        // `form` points into the window's generated UI. It is valid only while `window` lives, and
        // TearDown resets `window` first.
        form = window->Form();
    }

    void TearDown() override {
        // The window is destroyed before the globals it was built over are reset. The scripted
        // dialogs are switched off last.
        window.reset();
        core::CurrentFeed.reset();
        core::Settings.reset();
        core::CurrentFeedIndex = -1;
        SetDialogsScripted(false);
    }

    // Shows the window modally and runs `script` inside the showing.
    void Showing(const std::function<void()>& script) {
        // A script that never runs would make every EXPECT inside it pass without being checked,
        // so `ran` turns that case into a failure.
        bool ran = false;
        // ShowModal calls ModalScript while the window is shown. The lambda captures `ran` and
        // `script` by reference, which holds because ShowModal returns before Showing does.
        window->ModalScript = [&](TfrmExport&) {
            ran = true;
            script();
        };
        window->ShowModal();
        EXPECT_TRUE(ran);
    }

    template <typename T>
    T* Find(const char* name) {
        // findChild searches every descendant by object name. On a miss the EXPECT names the
        // missing control and null is still returned, so callers that dereference the result guard
        // it with ASSERT_NE.
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Returns a copy of the message dialog's record of every message shown since its last clear.
    // Callers that index into it therefore check its size first.
    std::vector<TMessageDialog::Shown> Messages() const { return window->dlgMessage->shown; }

    feed::test::TempDir folder;
    std::unique_ptr<TfrmExport> window;
    Ui::TfrmExport* form = nullptr;
};

// Each control is found by its object name, so a renamed control fails here before any behaviour
// test uses it.
TEST_F(ExportWindowTest, ControlsCarryTheirNamesAndTexts) {
    EXPECT_EQ(window->windowTitle(), "Export RSS Feed");
    auto* tabs = Find<QTabWidget>("pgcExport");
    ASSERT_EQ(tabs->count(), 4);
    const char* tabNames[] = {"tabHtml", "tabJavsScript", "tabText", "tabCsv"};
    const char* tabTexts[] = {"To HTML", "To JavaScript", "To Text", "To CSV"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->widget(i)->objectName(), tabNames[i]);
        EXPECT_EQ(tabs->tabText(i), tabTexts[i]);
    }
    for (const char* kind : {"Html", "JavaScript", "Text", "Csv"}) {
        for (const char* part : {"Template", "Output"}) {
            // Builds names such as "edtHtmlTemplate", "btnHtmlTemplateBrowse" and, below,
            // "btnHtmlExport", so all four export kinds are checked with one loop.
            const std::string field = std::string("edt") + kind + part;
            auto* edit = Find<TRichField>(field.c_str());
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->Mode(), FieldMode::SingleLine);
            const std::string browse = std::string("btn") + kind + part + "Browse";
            auto* button = Find<QPushButton>(browse.c_str());
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), "Browse");
            EXPECT_EQ(button->toolTip(), "Browse");
        }
        const std::string exportName = std::string("btn") + kind + "Export";
        auto* exportButton = Find<QPushButton>(exportName.c_str());
        ASSERT_NE(exportButton, nullptr);
        EXPECT_EQ(exportButton->text(), "Export");
        // Every tab's Export button is the default button, so Return in a field of that tab runs
        // its export.
        EXPECT_TRUE(exportButton->isDefault());
    }
    EXPECT_EQ(Find<QToolButton>("btnSave")->text(), "Export");
    EXPECT_EQ(Find<QToolButton>("btnSave")->toolTip(), "Export");
    EXPECT_EQ(Find<QToolButton>("btnExit")->text(), "Close");
    EXPECT_NE(window->findChild<QMenu*>("pumEdit"), nullptr);
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
}

// Each field takes the current feed's remembered value when one is set, else the global one. The
// HTML template shows "/feed/page.htm" over "/global/page.htm". The HTML output has no feed value
// and shows "/global/out.htm". The CSV output shows the feed's "/feed/out.csv".
TEST_F(ExportWindowTest, ShowingFillsTheFieldsFromTheFeedElseTheSettingsOnTheFirstTab) {
    core::Settings->LastExportHtmlTemplate = "/global/page.htm";
    core::Settings->LastExportHtmlOutput = "/global/out.htm";
    core::Settings->LastExportCsvOutput = "/global/out.csv";
    core::CurrentFeed->FeedInfo->LastExportHtmlTemplate = "/feed/page.htm";
    core::CurrentFeed->FeedInfo->LastExportCsvOutput = "/feed/out.csv";
    // The third tab is selected before the showing, so the first check proves that showing moves
    // back to the HTML tab.
    form->pgcExport->setCurrentIndex(2);
    Showing([&] {
        EXPECT_EQ(form->pgcExport->currentWidget(), form->tabHtml);
        EXPECT_EQ(form->edtHtmlTemplate->Text(), "/feed/page.htm");
        EXPECT_EQ(form->edtHtmlOutput->Text(), "/global/out.htm");
        EXPECT_EQ(form->edtCsvOutput->Text(), "/feed/out.csv");
        // The text template was set by neither the test nor the feed, so the field shows the
        // settings' own default, a path ending in Templates/BasicTextfile.txt.
        EXPECT_EQ(form->edtTextTemplate->Text(), QString::fromStdString(core::Settings->LastExportTextTemplate));
        EXPECT_TRUE(form->edtTextTemplate->Text().endsWith("Templates/BasicTextfile.txt"));
    });
}

TEST_F(ExportWindowTest, ExportWritesTheOutputAndRemembersThePathsOnSuccessOnly) {
    const std::string out = folder.File("page.htm");
    Showing([&] {
        // Blanks around a path are no part of it.
        form->edtHtmlTemplate->SetText(QString::fromStdString("  " + folder.File("t.htm") + " \t"));
        form->edtHtmlOutput->SetText(QString::fromStdString(out));
        QTest::mouseClick(form->btnHtmlExport, Qt::LeftButton);
    });
    EXPECT_EQ(feed::test::ReadAll(out), "<h1>News</h1>\r\n<p>One</p><p>Two</p>\r\n");
    // After an export the window is enabled again and no override cursor is left on the
    // application stack.
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Kind, TMsgKind::Information);
    EXPECT_EQ(Messages()[0].Text, "Export Successful");
    EXPECT_EQ(form->edtHtmlTemplate->Text().toStdString(), folder.File("t.htm"));
    // A successful export stores both paths in three places: the global settings, the current
    // feed's info, and the known-feed entry at CurrentFeedIndex (Feeds[1]). Feeds[0] and the other
    // export kinds keep their empty values.
    EXPECT_EQ(core::Settings->LastExportHtmlTemplate, folder.File("t.htm"));
    EXPECT_EQ(core::Settings->LastExportHtmlOutput, out);
    EXPECT_EQ(core::CurrentFeed->FeedInfo->LastExportHtmlTemplate, folder.File("t.htm"));
    EXPECT_EQ(core::CurrentFeed->FeedInfo->LastExportHtmlOutput, out);
    EXPECT_EQ(core::Settings->Feeds[1]->LastExportHtmlOutput, out);
    EXPECT_EQ(core::Settings->Feeds[0]->LastExportHtmlOutput, "");
    EXPECT_EQ(core::CurrentFeed->FeedInfo->LastExportTextOutput, "");
}

// Each case shows one Error message with an OK button and stores no path anywhere. No case leaves
// a new or changed output file behind.
TEST_F(ExportWindowTest, FailuresShowTheirMessageAndRememberNothing) {
    // The end marker comes before the begin marker, which the export rejects with "Template not in
    // valid format".
    feed::test::WriteAll(folder.File("bad.txt"), "~~~EndItemsRecord~~~ ~~~BeginItemsRecord~~~");
    ::mkdir(folder.File("locked").c_str(), 0555);
    struct Case {
        const char* name;
        std::string templ;
        std::string output;
        const char* message;
    };
    std::vector<Case> cases = {
        {"MarkersOutOfOrder", folder.File("bad.txt"), folder.File("o.txt"), "Template not in valid format"},
        {"NoTemplate", folder.File("none.txt"), folder.File("o.txt"), "Can't open template file."},
        {"MissingOutputFolder", folder.File("t.htm"), folder.File("missing/o.txt"), "Can't write to output file"},
    };
    // The file exists with content and is made read-only (0444). The export must fail on it and
    // leave "kept" as it was (checked at the end).
    feed::test::WriteAll(folder.File("kept.txt"), "kept");
    ::chmod(folder.File("kept.txt").c_str(), 0444);
    cases.push_back({"ReadOnlyOutputFile", folder.File("t.htm"), folder.File("kept.txt"), "Can't write to output file"});
    // Root ignores permission bits, so the read-only-folder case only means something, and is only
    // added, when the test runs as another user.
    if (::geteuid() != 0)
        cases.push_back({"ReadOnlyOutputFolder", folder.File("t.htm"), folder.File("locked/o.txt"),
                         "Can't write to output file"});
    // The global text-template path already holds its default, so the check is "unchanged", not
    // "empty".
    const std::string globalBefore = core::Settings->LastExportTextTemplate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty message record, so the size check of 1 counts only this
        // case's message.
        window->dlgMessage->shown.clear();
        Showing([&] {
            form->edtTextTemplate->SetText(QString::fromStdString(c.templ));
            form->edtTextOutput->SetText(QString::fromStdString(c.output));
            QTest::mouseClick(form->btnTextExport, Qt::LeftButton);
        });
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0].Kind, TMsgKind::Error);
        EXPECT_EQ(Messages()[0].Buttons, TMsgButtons::Ok);
        EXPECT_EQ(Messages()[0].Text, c.message);
        EXPECT_EQ(core::Settings->LastExportTextTemplate, globalBefore);
        EXPECT_EQ(core::CurrentFeed->FeedInfo->LastExportTextTemplate, "");
        EXPECT_EQ(core::Settings->Feeds[1]->LastExportTextTemplate, "");
    }
    ::chmod(folder.File("locked").c_str(), 0755);
    EXPECT_FALSE(std::filesystem::exists(folder.File("o.txt")));
    EXPECT_EQ(feed::test::ReadAll(folder.File("kept.txt")), "kept");
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("locked")));
}

// The toolbar's Export button exports for the tab being shown, here CSV. The HTML template is used
// as the CSV template, so the output matches the same expansion as the HTML export.
TEST_F(ExportWindowTest, ToolBarExportRunsTheShownTabAndCloseCloses) {
    const std::string out = folder.File("out.csv");
    Showing([&] {
        form->edtCsvTemplate->SetText(QString::fromStdString(folder.File("t.htm")));
        form->edtCsvOutput->SetText(QString::fromStdString(out));
        form->pgcExport->setCurrentWidget(form->tabCsv);
        QTest::mouseClick(window->findChild<QToolButton*>("btnSave"), Qt::LeftButton);
        // Close hides the window while the script is still running. That is also what ends the
        // modal showing.
        QTest::mouseClick(window->findChild<QToolButton*>("btnExit"), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
    });
    EXPECT_EQ(feed::test::ReadAll(out), "<h1>News</h1>\r\n<p>One</p><p>Two</p>\r\n");
    EXPECT_EQ(core::Settings->LastExportCsvOutput, out);
}

// Template fields browse with the open dialog and output fields with the save dialog. Each dialog
// is offered the field's current path and a filter for its kind, and a non-empty answer replaces
// the field.
TEST_F(ExportWindowTest, BrowseOffersTheFieldAndTakesTheChoice) {
    Showing([&] {
        form->edtJavaScriptTemplate->SetText("/t/inc.js");
        window->dlgOpen->QueueAnswer("/chosen/other.js");
        QTest::mouseClick(form->btnJavaScriptTemplateBrowse, Qt::LeftButton);
        form->edtHtmlOutput->SetText("/o/page.htm");
        // An empty answer stands for a cancelled dialog and leaves "/o/page.htm" in the field
        // (checked below).
        window->dlgSave->QueueAnswer(QString());  // cancelled
        QTest::mouseClick(form->btnHtmlOutputBrowse, Qt::LeftButton);
        window->dlgSave->QueueAnswer("/o/new.csv");
        QTest::mouseClick(form->btnCsvOutputBrowse, Qt::LeftButton);
    });
    EXPECT_EQ(form->edtJavaScriptTemplate->Text(), "/chosen/other.js");
    EXPECT_EQ(form->edtHtmlOutput->Text(), "/o/page.htm");
    EXPECT_EQ(form->edtCsvOutput->Text(), "/o/new.csv");
    ASSERT_EQ(window->dlgOpen->shown.size(), 1u);
    // The dialog is given the field's path as the file name and the folder part of that path, "/t"
    // for "/t/inc.js".
    EXPECT_EQ(window->dlgOpen->shown[0].FileName, "/t/inc.js");
    EXPECT_EQ(window->dlgOpen->shown[0].Folder, "/t");
    // Filters are "description|pattern" pairs joined by '|', each ending with an all-files pair.
    EXPECT_EQ(window->dlgOpen->shown[0].Filter, "JavaScript files (*.js)|*.js|All files (*.*)|*.*");
    ASSERT_EQ(window->dlgSave->shown.size(), 2u);
    EXPECT_EQ(window->dlgSave->shown[0].FileName, "/o/page.htm");
    EXPECT_EQ(window->dlgSave->shown[0].Filter,
              "HTML files (*.htm)|*.htm|HTML files (*.html)|*.html|All files (*.*)|*.*");
    EXPECT_EQ(window->dlgSave->shown[1].Filter, "CSV files (*.csv)|*.csv|All files (*.*)|*.*");
}

TEST_F(ExportWindowTest, LeavingAPathFieldTrimsIt) {
    Showing([&] {
        // Focus only moves between the window's controls while it is the active window, so the
        // test waits for that before moving focus.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        form->pgcExport->setCurrentWidget(form->tabText);
        form->edtTextOutput->setFocus();
        form->edtTextOutput->SetText(" \t/x/out.txt  ");
        form->edtTextTemplate->setFocus();
        // The short wait lets the focus-out event reach the output field, which trims it on
        // leaving.
        QTest::qWait(20);
        EXPECT_EQ(form->edtTextOutput->Text(), "/x/out.txt");
        form->edtTextTemplate->SetText("  /x/t.txt ");
        // Return trims the field as leaving does, without focus moving away.
        QTest::keyClick(form->edtTextTemplate, Qt::Key_Return);
        EXPECT_EQ(form->edtTextTemplate->Text(), "/x/t.txt");
    });
}

TEST_F(ExportWindowTest, RightClickOpensTheWindowsEditMenuOnTheField) {
    Showing([&] {
        form->pgcExport->setCurrentWidget(form->tabCsv);
        const QPoint pos(5, 5);
        // The event carries the click point both in the viewport's coordinates and in global
        // coordinates, as a real right-click would.
        QContextMenuEvent click(QContextMenuEvent::Mouse, pos, form->edtCsvOutput->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(form->edtCsvOutput->viewport(), &click);
        // The edit popup belongs to the window, not to each field. PopupTarget records the field
        // the right-click was on, so the menu's actions apply to that field.
        TEditPopup* popup = TEditPopup::OfWindow(window.get());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->PopupTarget(), form->edtCsvOutput);
        EXPECT_EQ(popup->Menu()->objectName(), "pumEdit");
        EXPECT_TRUE(popup->Menu()->isVisible());
        QStringList entries;
        for (QAction* action : popup->Menu()->actions())
            if (!action->isSeparator()) entries << action->text().remove(QLatin1Char('&'));
        EXPECT_EQ(entries, (QStringList{"Undo", "Cut", "Copy", "Paste", "Delete", "Select All"}));
        // The menu is hidden before the script returns, so no popup stays open once the showing
        // ends.
        popup->Menu()->hide();
    });
}

// On closing, the window's position and width are stored under the "export" place in the settings.
// The next showing puts the window back where that place says.
TEST_F(ExportWindowTest, ThePlaceIsKeptAcrossShowings) {
    Showing([&] { window->move(40, 50); });
    const core::TWindowPlace& place = core::Settings->Place("export");
    EXPECT_EQ(place.Left, window->x());
    EXPECT_EQ(place.Top, window->y());
    EXPECT_EQ(place.Width, window->width());
    // The stored top is never negative.
    EXPECT_GE(place.Top, 0);
    // Changing the stored place between showings moves the window to (60, 70) on the next showing.
    core::Settings->Place("export").Left = 60;
    core::Settings->Place("export").Top = 70;
    Showing([&] {
        EXPECT_EQ(window->x(), 60);
        EXPECT_EQ(window->y(), 70);
    });
}

}  // namespace
}  // namespace tools_test
