// The authoring aids as the main window opens them: the HTML description
// editor and the feed creation wizard.
#include <QFileInfo>
#include <QTabWidget>

#include "MainPages.h"
#include "TToolWindows.h"
#include "authoring/TfrmHtmlEditor.h"
#include "authoring/TfrmWizard.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "feed/FeedModel.h"
#include "ui/TextField.h"

// The channel's description on the feeds page, the selected item's on the
// items page; nothing on the image page. Afterwards the field has the focus
// on its "Required" page, where its exit handling takes the text into the feed.
void TToolWindows::OpenHtmlEditor() {
    QWidget* page = main_.Form()->pgcMain->currentWidget();
    const bool channel = page == main_.Form()->tabFeeds;
    if (!channel && page != main_.Form()->tabItems) return;
    TRichField* field = channel ? main_.Channel().Form().edtFeedDescription : main_.ItemEditor().Form().edtItemDescription;
    {
        TfrmHtmlEditor editor(field, channel, main_.splLive, &main_);
        editor.ModalScript = HtmlEditorScript;
        editor.ShowModal();
    }
    if (channel) main_.Channel().setCurrentWidget(main_.Channel().Form().tabFeedsRequired);
    else main_.ItemEditor().setCurrentWidget(main_.ItemEditor().Form().tabItemsRequired);
    field->setFocus();
}

// --- Feed creation wizard ---------------------------------------------------------

TfrmWizard* TToolWindows::WizardWindow() {
    if (auto* wizard = main_.findChild<TfrmWizard*>("frmWizard", Qt::FindDirectChildrenOnly)) return wizard;
    auto* wizard = new TfrmWizard(&main_);
    wizard->Build = [this](const TWizardFeed& answers) { BuildWizardFeed(answers); };
    wizard->SaveFeedAs = [this] { main_.Feeds().SaveFeed(true); };
    return wizard;
}

namespace {

std::string WithoutLineEnds(const QString& text) {
    return QString(text).remove(QStringLiteral("\r\n")).toStdString();
}

std::string WithoutFinalLineEnd(const QString& text) {
    return (text.endsWith(QStringLiteral("\r\n")) ? text.chopped(2) : text).toStdString();
}

}  // namespace

void TToolWindows::BuildWizardFeed(const TWizardFeed& answers) {
    main_.Feeds().RemoveUnsavedSelectedEntry();
    main_.Feeds().MakeUntitledFeed();
    feed::TFeedChannel& channel = *core::CurrentFeed->Channel;
    channel.Title = WithoutLineEnds(answers.Title);
    channel.Description = WithoutFinalLineEnd(answers.Description);
    channel.Link = WithoutLineEnds(answers.Link);
    if (answers.ItemsByHand) {
        main_.Items().InsertNewItem();
    } else {
        // Each new item goes to the top: the last one entered ends up first.
        for (const TWizardFeed::Item& answer : answers.Items) {
            main_.Items().InsertNewItem();
            feed::TFeedItem& item = *core::CurrentFeed->Channel->Items[0];
            item.Title = WithoutLineEnds(answer.Title);
            item.Description = WithoutFinalLineEnd(answer.Description);
            item.Link = WithoutLineEnds(answer.Link);
        }
    }
    main_.Channel().ShowChannel();
    main_.Items().ShowItemList();
    main_.Image().FillImagePage();
    core::FeedChanged = true;
}

void TToolWindows::OfferWizardAtStart() {
    if (main_.SkipWizardOffer) return;
    const auto& feeds = core::Settings->Feeds;
    if (feeds.size() != 1) return;
    const QString file = QString::fromStdString(feeds[0]->LocalFile);
    if (!file.isEmpty() && QFileInfo(file).fileName().compare("sample.xml", Qt::CaseInsensitive) != 0) return;
    if (main_.dlgMessage->Execute(TMsgKind::Confirmation, TMsgButtons::YesNo,
                            "Would you like to use Quorvane's Feed Creation Wizard to walk you through creating a "
                            "new feed?") == TMsgResult::Yes)
        WizardWindow()->ShowModal();
}
