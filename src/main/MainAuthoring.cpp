// The authoring aids as the main window opens them: the HTML description editor.
#include <QTabWidget>

#include "TfrmMain.h"
#include "authoring/TfrmHtmlEditor.h"
#include "ui/TextField.h"
#include "ui_TfrmMain.h"

// The channel's description on the feeds page, the selected item's on the
// items page; nothing on the image page. Afterwards the field has the focus
// on its "Required" page, where its exit handling takes the text into the feed.
void TfrmMain::OpenHtmlEditor() {
    QWidget* page = ui->pgcMain->currentWidget();
    const bool channel = page == ui->tabFeeds;
    if (!channel && page != ui->tabItems) return;
    TRichField* field = channel ? ui->edtFeedDescription : ui->edtItemDescription;
    {
        TfrmHtmlEditor editor(field, channel, splLive, this);
        editor.ModalScript = HtmlEditorScript;
        editor.ShowModal();
    }
    if (channel) ui->pgcFeed->setCurrentWidget(ui->tabFeedsRequired);
    else ui->pgcItem->setCurrentWidget(ui->tabItemsRequired);
    field->setFocus();
}
