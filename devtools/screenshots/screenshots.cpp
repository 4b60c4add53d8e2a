// Saves a picture of every page of the main window (and the splash, the source
// and the export window, the HTML editor and its dialogs, the wizard's pages,
// every page of the preferences window with the order Tab walks its controls in)
// for a look by eye:
// run under a real or virtual display, e.g.
//   xvfb-run -s "-screen 0 1280x1024x24" build/bin/quorvane-screenshots /tmp/shots [skin] [feed.xml]
// The program folder is the one next to the executable; settings are not written.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "TfrmExport.h"
#include "TfrmPreferences.h"
#include "MainPages.h"
#include "TfrmSource.h"
#include "TfrmSplash.h"
#include "authoring/TfrmHtmlEditor.h"
#include "authoring/TfrmLinkInfo.h"
#include "authoring/TfrmSymbols.h"
#include "authoring/TfrmWizard.h"
#include "core/Globals.h"
#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "ui/Application.h"
#include "ui/DialogSeams.h"
#include "ui_TfrmExport.h"
#include "ui_TfrmSource.h"

namespace {

void Save(QWidget* widget, const QString& folder, const QString& name) {
    QTest::qWait(150);
    widget->grab().save(folder + "/" + name + ".png");
}

// Writes the names of the controls Tab reaches in `window`, in order, one a line.
void SaveTabOrder(QWidget* window, const QString& folder, const QString& name) {
    QFile file(folder + "/" + name + ".taborder.txt");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            file.write((w->objectName() + " " + w->metaObject()->className() + "\n").toUtf8());
    }
}

// Shows every leaf page of the tab widgets below `tabs` in turn and calls `visit` with a name for it.
void VisitPages(QTabWidget* tabs, const QString& prefix, const std::function<void(const QString&)>& visit) {
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QWidget* page = tabs->widget(tab);
        const QString name = prefix + "-" + page->objectName();
        if (auto* inner = page->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly)) VisitPages(inner, name, visit);
        else visit(name);
    }
}

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    const QString out = argc > 1 ? argv[1] : "/tmp/quorvane-shots";
    QDir().mkpath(out);
    const QString skin = argc > 2 ? argv[2] : "Default";

    core::InitGlobals();
    core::Settings->Skin = core::SkinsFolder() + skin.toStdString() + "/skin.ini";

    TfrmSplash splash;
    frmSplash = &splash;
    splash.StartProgress("Loading 50%");
    splash.show();
    Save(&splash, out, "splash");
    splash.hide();
    frmSplash = nullptr;

    TfrmMain window;
    Ui::TfrmMain* ui = window.Form();
    if (argc > 3) {
        // A real feed instead of the sample: opened as the user opens a file.
        SetDialogsScripted(true);
        window.dlgOpen->QueueAnswer(QString::fromLocal8Bit(argv[3]));
        window.Feeds().OpenFeed();
        QTest::qWait(1500);  // the channel image arrives in the background
    }
    for (const QSize size : {QSize(630, 512), QSize(1000, 720)}) {
        window.resize(size);
        window.show();
        const QString suffix = QString("-%1x%2").arg(size.width()).arg(size.height());
        struct Page {
            QWidget* page;
            QTabWidget* sub;
            int subIndex;
            const char* name;
        };
        const Page pages[] = {
            {ui->tabFeeds, &window.Channel(), 0, "feeds-required"}, {ui->tabFeeds, &window.Channel(), 1, "feeds-optional"},
            {ui->tabFeeds, &window.Channel(), 2, "feeds-podcast"},
            {ui->tabItems, &window.ItemEditor(), 0, "items-required"}, {ui->tabItems, &window.ItemEditor(), 1, "items-optional"},
            {ui->tabItems, &window.ItemEditor(), 2, "items-podcast"},
            {ui->tabImages, window.Image().Form().pgcImage, 0, "image-image"},  {ui->tabImages, window.Image().Form().pgcImage, 1, "image-editor"},
        };
        for (const Page& p : pages) {
            ui->pgcMain->setCurrentWidget(p.page);
            p.sub->setCurrentIndex(p.subIndex);
            Save(&window, out, skin.toLower() + "-" + p.name + suffix);
        }
    }
    // The floating panels, opened by their buttons.
    window.resize(1000, 720);
    const struct {
        QWidget* page;
        QTabWidget* sub;
        int subIndex;
        const char* button;
        const char* name;
    } panels[] = {
        {ui->tabFeeds, &window.Channel(), 1, "btnFeedCloudValues", "panel-cloud"},
        {ui->tabFeeds, &window.Channel(), 1, "btnFeedTextInputValues", "panel-textinput"},
        {ui->tabItems, &window.ItemEditor(), 1, "btnItemEnclosureValues", "panel-enclosure"},
        {ui->tabItems, &window.ItemEditor(), 1, "btnItemGuidValues", "panel-guid"},
        {ui->tabFeeds, &window.Channel(), 0, "btnFeedPubDateSwitch", "date-picker"},
        {ui->tabFeeds, &window.Channel(), 0, "btnFeedTimePicker", "time-picker"},
        {ui->tabItems, &window.ItemEditor(), 0, "btnItemPubDateSwitch", "item-date-picker"},
        {ui->tabItems, &window.ItemEditor(), 0, "btnItemTimePicker", "item-time-picker"},
    };
    for (const auto& p : panels) {
        ui->pgcMain->setCurrentWidget(p.page);
        p.sub->setCurrentIndex(p.subIndex);
        if (auto* button = window.findChild<QAbstractButton*>(p.button)) {
            QTest::mouseClick(button, Qt::LeftButton);
            Save(&window, out, skin.toLower() + "-" + p.name);
        }
    }
    for (QMenu* menu : ui->mbrMain->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        if (menu->objectName().isEmpty()) continue;  // the bar's own overflow menu
        menu->popup(window.mapToGlobal(QPoint(20, 20)));
        Save(menu, out, skin.toLower() + "-menu-" + menu->objectName());
        menu->hide();
    }
    // The XML source window with both of its tabs.
    window.Tools().SourceWindow()->ModalScript = [&](TfrmSource& source) {
        source.resize(1000, 720);
        source.Form()->pgcSource->setCurrentWidget(source.Form()->tabSource);
        Save(&source, out, skin.toLower() + "-source");
        if (source.Form()->pgcSource->isTabVisible(source.Form()->pgcSource->indexOf(source.Form()->tabRaw))) {
            source.Form()->pgcSource->setCurrentWidget(source.Form()->tabRaw);
            Save(&source, out, skin.toLower() + "-source-original");
        }
    };
    window.Tools().ViewSource();
    // The export window, one picture per tab.
    window.Tools().ExportWindow()->ModalScript = [&](TfrmExport& exporting) {
        for (int tab = 0; tab < exporting.Form()->pgcExport->count(); ++tab) {
            exporting.Form()->pgcExport->setCurrentIndex(tab);
            Save(&exporting, out, skin.toLower() + "-export-" + exporting.Form()->pgcExport->widget(tab)->objectName());
        }
    };
    window.Tools().ExportWindow()->ShowModal();
    // The HTML editor on a formatted description, with its link and symbol dialogs.
    ui->pgcMain->setCurrentWidget(ui->tabFeeds);
    window.Channel().Form().edtFeedDescription->SetText(
        "Formatted <b>bold</b>, <i>italic</i>, <u>underlined</u>, <font color=\"#FF0000\">red</font>, "
        "<font color=\"#00FF00\">green</font> and <font color=\"#0000FF\">blue</font> text,<br>\r\n"
        "a&nbsp;non-breaking space, a <a href=\"http://example.org/\">link</a> and <p>hand-written</p> HTML.");
    window.Tools().HtmlEditorScript = [&](TfrmHtmlEditor& editor) {
        editor.resize(640, 420);
        Save(&editor, out, skin.toLower() + "-html-editor");
        editor.frmLinkInfo->ModalScript = [&](TfrmLinkInfo& link) { Save(&link, out, skin.toLower() + "-link-info"); };
        editor.mnuInsertLinkClick();
        editor.frmSymbols->ModalScript = [&](TfrmSymbols& symbols) { Save(&symbols, out, skin.toLower() + "-symbols"); };
        editor.mnuInsertSymbolClick();
    };
    SetDialogsScripted(true);
    window.Tools().OpenHtmlEditor();
    // The feed creation wizard, one picture per page, the item pages with a counter.
    window.Tools().WizardWindow()->ModalScript = [&](TfrmWizard& wizard) {
        wizard.FeedTitle = "My feed";
        wizard.FeedDescription = "About things";
        wizard.FeedLink = "http://example.org/";
        wizard.CurrentItem = 1;
        wizard.LastItem = 2;
        wizard.ItemTitles[1] = "Second item";
        wizard.ItemDescriptions[1] = "What the second item says";
        wizard.ItemLinks[1] = "http://example.org/2";
        for (int page = 0; page <= 8; ++page) {
            wizard.ShowPage(page);
            Save(&wizard, out, skin.toLower() + QString("-wizard-%1").arg(page));
        }
        wizard.hide();
    };
    window.Tools().WizardWindow()->ShowModal();
    // The preferences window, one picture per page.
    auto* preferences = new TfrmPreferences(&window);
    preferences->ModalScript = [&](TfrmPreferences& prefs) {
        auto* pages = prefs.findChild<QTabWidget*>("pgcPreferences");
        VisitPages(pages, skin.toLower() + "-preferences", [&](const QString& name) {
            Save(&prefs, out, name);
            SaveTabOrder(&prefs, out, name);
        });
        prefs.hide();
    };
    window.Tools().ShowPreferences();
    core::Settings.reset();  // no settings written by a picture run
    return 0;
}
