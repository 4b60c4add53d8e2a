// Tools > Export: the export window opens modally over the main window with
// the program folder's default templates, and exports the open feed.

#include <QAction>
#include <QPushButton>
#include <filesystem>

#include "MainWindowFixture.h"
#include "TfrmExport.h"
#include "ui_TfrmExport.h"

namespace main_test {
namespace {

// Only the first of the two items has a link, and the exported page is searched for that link
// below.
const std::string kFeed =
    "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title><description>Daily</description>"
    "<link>http://example.com/</link><item><title>One</title><link>http://example.com/1</link></item>"
    "<item><title>Two</title></item></channel></rss>";

class MainExportTest : public MainWindowTest {
protected:
    // The export window's default template and output paths are expected under folder.Path(), so
    // the program's Templates folder is copied there recursively and an empty Export folder is
    // made.
    void BeforeGlobals() override {
        fs::copy(fs::path(QUORVANE_PROGRAM_DIR) / "Templates", folder.Path() / "Templates", fs::copy_options::recursive);
        fs::create_directory(folder.Path() / "Export");
    }
};

TEST_F(MainExportTest, ToolsExportShowsTheWindowModallyWithTheDefaultTemplates) {
    ShowWindow();
    ShowFeedText(kFeed);
    TfrmExport* exportWindow = window->Tools().ExportWindow();
    int showings = 0;
    // The script runs while the export window is shown modally. Here it checks the default paths
    // and presses the HTML export button; showings proves it ran exactly once.
    exportWindow->ModalScript = [&](TfrmExport& shown) {
        ++showings;
        EXPECT_TRUE(shown.isVisible());
        EXPECT_EQ(shown.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(shown.Form()->edtHtmlTemplate->Text().toStdString(),
                  (folder.Path() / "Templates/BasicWebpage.htm").string());
        EXPECT_EQ(shown.Form()->edtCsvOutput->Text().toStdString(), (folder.Path() / "Export/CSVfile.csv").string());
        QTest::mouseClick(shown.Form()->btnHtmlExport, Qt::LeftButton);
    };
    Find<QAction>("mnuToolsExport")->trigger();
    EXPECT_EQ(showings, 1);
    // The export window belongs to the main window, and asking for it again returns the same
    // object.
    EXPECT_EQ(exportWindow->parent(), window.get());
    EXPECT_EQ(window->Tools().ExportWindow(), exportWindow);
    // The success box is recorded by the export window's own message dialog, not by the main
    // window's.
    ASSERT_EQ(exportWindow->dlgMessage->shown.size(), 1u);
    EXPECT_EQ(exportWindow->dlgMessage->shown[0].Text, "Export Successful");
    const std::string page = feed::test::ReadAll((folder.Path() / "Export/Webpage.htm").string());
    EXPECT_NE(page.find("<a href=\"http://example.com/1\">One</a>"), std::string::npos) << page;
    // After the export, the feed remembers the HTML output path it wrote to.
    EXPECT_EQ(core::CurrentFeed->FeedInfo->LastExportHtmlOutput, (folder.Path() / "Export/Webpage.htm").string());
}

}  // namespace
}  // namespace main_test
