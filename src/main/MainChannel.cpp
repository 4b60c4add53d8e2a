// The channel editor: the "Required" and "Optional" pages of the feed. Every
// control is filled from the open feed and writes itself back when it is left.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <functional>

#include "EditorFields.h"
#include "TfrmMain.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "core/TextHelpers.h"
#include "feed/text/TextRoutines.h"
#include "ui/TextField.h"
#include "ui_TfrmMain.h"

using editor::ExitRule;
using editor::ExitValue;
using editor::TCompoundPanel;
using editor::TEventHook;

namespace {

// A text field of the open feed's channel, or null while no feed exists.
std::string* ChannelText(std::string feed::TFeedChannel::*member) {
    // Applies the member pointer to the open channel; the null result lets StoreChannelValue and
    // the exit handlers do nothing while no feed is open.
    return core::CurrentFeed ? &(core::CurrentFeed->Channel.get()->*member) : nullptr;
}

// --- Skip hours and days: drop-down lists of check boxes ---------------------------------

QStandardItemModel* ChecksOf(QComboBox* combo) { return qobject_cast<QStandardItemModel*>(combo->model()); }

// Requires the combo box's model to be a QStandardItemModel holding an item at that row.
bool Ticked(QComboBox* combo, int row) { return ChecksOf(combo)->item(row)->checkState() == Qt::Checked; }

// The closed list shows the ticked entries ("0, 6, 23"); the combo box keeps
// no current entry, so that text is its placeholder.
void ShowTicked(QComboBox* combo) {
    // Example: hours 0, 6 and 23 ticked give "0, 6, 23"; no ticks give an empty placeholder and an
    // empty closed list.
    QStringList ticked;
    for (int row = 0; row < combo->count(); ++row)
        if (Ticked(combo, row)) ticked << combo->itemText(row);
    combo->setPlaceholderText(ticked.join(", "));
    combo->update();
}

// The row number is passed as the hour or day index, so the rows must be in the model's hour or
// day order.
void SetTicks(QComboBox* combo, const std::function<bool(int)>& ticked) {
    QStandardItemModel* model = ChecksOf(combo);
    for (int row = 0; row < model->rowCount(); ++row)
        model->item(row)->setCheckState(ticked(row) ? Qt::Checked : Qt::Unchecked);
    ShowTicked(combo);
}

// The placeholder in the colour of a chosen entry: it is the list's value,
// not a hint.
void PaintTicked(QComboBox* combo) {
    QStylePainter painter(combo);
    // Drawn with the normal text colour, because a placeholder would otherwise be painted greyed
    // out as a hint.
    painter.setPen(combo->palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    // Shows the arrow pressed while the list is open, as a normal combo box does.
    if (combo->view()->isVisible()) option.state |= QStyle::State_On;
    option.currentText = combo->placeholderText();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// Makes a combo box of checkable entries a check list: a click in the open
// list ticks or unticks the entry and leaves the list open; `exit` runs when
// the list closes and when the combo box loses the focus.
void MakeCheckList(QComboBox* combo, QObject* owner, const std::function<void()>& exit) {
    QAbstractItemView* view = combo->view();
    // The popup window holding the list; its Hide event marks the list closing.
    QWidget* popup = view->window();
    auto* hook = new TEventHook(owner, [=](QObject* watched, QEvent* event) {
        if (watched == combo) {
            if (event->type() == QEvent::Paint) {
                PaintTicked(combo);
                return true;
            }
            // Focus taken by the opening popup (PopupFocusReason) is no exit; any other focus-out
            // is.
            if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                exit();
        } else if (watched == view->viewport()) {
            if (event->type() == QEvent::MouseButtonRelease) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                const QModelIndex index = view->indexAt(mouse->position().toPoint());
                if (mouse->button() == Qt::LeftButton && index.isValid()) {
                    QStandardItem* item = ChecksOf(combo)->itemFromIndex(index);
                    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                }
                // Every release in the list is eaten, so the combo box neither picks the entry nor
                // closes; only a left release on an entry toggles its tick.
                return true;
            }
        } else if (watched == popup && event->type() == QEvent::Hide) {
            // Both the popup closing and the focus-out may run exit for one edit; StoreTicks makes
            // the second run store nothing.
            exit();
        }
        return false;
    });
    hook->Watch(combo);
    hook->Watch(view->viewport());
    hook->Watch(popup);
    // Ticks made with the keyboard in the open list show at once as well.
    QObject::connect(ChecksOf(combo), &QStandardItemModel::itemChanged, owner, [combo] { ShowTicked(combo); });
    // An entry chosen with Enter, the wheel or the arrow keys is no value of a check list.
    QObject::connect(combo, &QComboBox::currentIndexChanged, owner, [combo](int index) {
        // Resetting to -1 emits this signal again with -1, which the guard ignores, and keeps the
        // placeholder as the shown text.
        if (index >= 0) combo->setCurrentIndex(-1);
    });
    ShowTicked(combo);
}

// Stores the check marks that differ from the channel; true when any did.
bool StoreTicks(QComboBox* combo, const std::function<bool(int)>& stored, const std::function<void(int, bool)>& store) {
    bool changed = false;
    for (int row = 0; row < combo->count(); ++row) {
        const bool ticked = Ticked(combo, row);
        // Only rows whose tick differs from the channel are written, so an unchanged list reports
        // no change.
        if (ticked == stored(row)) continue;
        store(row, ticked);
        changed = true;
    }
    return changed;
}

// The compound panel of a window whose floating part is `panel`.
TCompoundPanel* CompoundPanelOf(const QObject* window, const QFrame* panel) {
    // nullptr when no panel matches; every caller in this file dereferences the result, so each
    // panel used here must have been bound by BindChannelEditor.
    for (TCompoundPanel* compound : window->findChildren<TCompoundPanel*>())
        if (compound->Panel() == panel) return compound;
    return nullptr;
}

}  // namespace

// --- Filling ----------------------------------------------------------------------------

void TfrmMain::ShowChannel() {
    // Without an open feed the controls keep whatever they showed.
    if (!core::CurrentFeed) return;
    const feed::TFeed& feed = *core::CurrentFeed;
    const feed::TFeedChannel& channel = *feed.Channel;
    auto text = [](const std::string& value) { return QString::fromStdString(value); };

    const std::string& localFile = feed.FeedInfo->LocalFile;
    // A feed whose local file is "untitled.xml" shows its remote file name instead.
    pnlFilename->setText(text(localFile == "untitled.xml" ? feed.FeedInfo->RemoteFile : localFile));

    ui->edtFeedTitle->SetText(text(channel.Title));
    ui->edtFeedDescription->clear();
    // The field shows the normalised line breaks; edtFeedDescriptionExit compares against the same
    // normalisation.
    ui->edtFeedDescription->SetText(text(core::NormalizeLineBreaks(channel.Description)));
    ui->edtFeedLink->SetText(text(channel.Link));
    ShowPubDate(DateTarget::Feed, channel.PubDate);

    // Row n of each check list is asked for hour or day n of the channel.
    SetTicks(ui->cmbFeedSkipHours, [&](int hour) { return channel.SkipHours(hour); });
    SetTicks(ui->cmbFeedSkipDays, [&](int day) { return channel.SkipDays(day); });

    const std::string line = core::LanguageLineOfCode(channel.Language);
    // An empty line gives no entry to look for; findText returns -1 when no entry matches exactly.
    const int entry = line.empty() ? -1 : ui->cmbFeedLanguage->findText(text(line), Qt::MatchExactly);
    ui->cmbFeedLanguage->setCurrentIndex(entry);
    // Example: code "en-us" selects the entry "English (United States): en-us"; a code without an
    // entry, such as "xx", leaves nothing selected and shows "xx" as typed text.
    if (entry < 0) ui->cmbFeedLanguage->setEditText(text(channel.Language));

    ui->edtFeedWebmaster->SetText(text(channel.WebMaster));
    ui->edtFeedManagingEditor->SetText(text(channel.ManagingEditor));
    ui->edtFeedCopyright->SetText(text(channel.Copyright));
    ui->edtFeedRating->SetText(text(channel.Rating));
    ui->edtFeedCategory->SetText(text(channel.Category));
    ui->edtFeedCategoryDomain->SetText(text(channel.CategoryDomain));
    ui->edtFeedDocs->SetText(text(channel.Docs));
    ui->edtFeedCloudDomain->SetText(text(channel.CloudDomain));
    ui->edtFeedCloudPort->SetText(text(channel.CloudPort));
    ui->edtFeedCloudPath->SetText(text(channel.CloudPath));
    ui->edtFeedCloudRegisterProcedure->SetText(text(channel.CloudRegisterProcedure));
    ui->edtFeedCloudProtocol->SetText(text(channel.CloudProtocol));
    ui->edtFeedTextInputTitle->SetText(text(channel.TextInputTitle));
    ui->edtFeedTextInputDescription->SetText(text(channel.TextInputDescription));
    ui->edtFeedTextInputName->SetText(text(channel.TextInputName));
    ui->edtFeedTextInputLink->SetText(text(channel.TextInputLink));
    ui->edtFeedTtl->SetText(text(channel.Ttl));
    // Runs after the fields are filled, because each summary is built from the fields' current
    // texts.
    for (QFrame* panel : {ui->pnlFeedCategory, ui->pnlFeedCloud, ui->pnlFeedTextInput})
        if (TCompoundPanel* compound = CompoundPanelOf(this, panel)) compound->RebuildSummary();

    // Records which feed of the list the editor now shows.
    core::CurrentFeedIndex = ui->lstFeeds->currentRow();
    SetAutoDate(true);

    // Puts the description at its start, whatever position the previous feed left it in.
    ui->edtFeedDescription->moveCursor(QTextCursor::Start);
    ui->edtFeedDescription->verticalScrollBar()->setValue(0);
}

void TfrmMain::ApplyFeedDefaults() {
    if (!core::CurrentFeed) return;
    const core::TProgramSettings& settings = *core::Settings;
    feed::TFeedChannel& channel = *core::CurrentFeed->Channel;
    // Writes the program's defaults into the channel model only; the controls show them after the
    // next ShowChannel, and FeedChanged is not set here.
    for (int hour = 0; hour < 24; ++hour) channel.SetSkipHours(hour, settings.DefFeedSkipHours(hour));
    for (int day = 0; day < feed::TFeedChannel::kDayCount; ++day) channel.SetSkipDays(day, settings.DefFeedSkipDays(day));
    channel.Language = settings.DefFeedLanguage;
    channel.WebMaster = settings.DefFeedWebmaster;
    channel.ManagingEditor = settings.DefFeedManagingEditor;
    channel.Copyright = settings.DefFeedCopyright;
    channel.Rating = settings.DefFeedRating;
    channel.Category = settings.DefFeedCategory;
    channel.CategoryDomain = settings.DefFeedCategoryDomain;
    channel.Docs = settings.DefFeedDocs;
    channel.CloudDomain = settings.DefFeedCloudDomain;
    channel.CloudPort = settings.DefFeedCloudPort;
    channel.CloudPath = settings.DefFeedCloudPath;
    channel.CloudRegisterProcedure = settings.DefFeedCloudRegisterProcedure;
    channel.CloudProtocol = settings.DefFeedCloudProtocol;
    channel.TextInputTitle = settings.DefFeedTextInputTitle;
    channel.TextInputDescription = settings.DefFeedTextInputDescription;
    channel.TextInputName = settings.DefFeedTextInputName;
    channel.TextInputLink = settings.DefFeedTextInputLink;
    channel.Ttl = settings.DefFeedTtl;
}

// --- Binding ----------------------------------------------------------------------------

void TfrmMain::BindChannelEditor() {
    // Each field's Exited signal runs its handler, which stores the field into the channel.
    const std::vector<std::pair<TRichField*, void (TfrmMain::*)()>> exits = {
        {ui->edtFeedTitle, &TfrmMain::edtFeedTitleExit},
        {ui->edtFeedDescription, &TfrmMain::edtFeedDescriptionExit},
        {ui->edtFeedLink, &TfrmMain::edtFeedLinkExit},
        {ui->edtFeedCategory, &TfrmMain::edtFeedCategoryExit},
        {ui->edtFeedCategoryDomain, &TfrmMain::edtFeedCategoryDomainExit},
        {ui->edtFeedCloudDomain, &TfrmMain::edtFeedCloudDomainExit},
        {ui->edtFeedCloudPort, &TfrmMain::edtFeedCloudPortExit},
        {ui->edtFeedCloudPath, &TfrmMain::edtFeedCloudPathExit},
        {ui->edtFeedCloudRegisterProcedure, &TfrmMain::edtFeedCloudRegisterProcedureExit},
        {ui->edtFeedCloudProtocol, &TfrmMain::edtFeedCloudProtocolExit},
        {ui->edtFeedTextInputTitle, &TfrmMain::edtFeedTextInputTitleExit},
        {ui->edtFeedTextInputDescription, &TfrmMain::edtFeedTextInputDescriptionExit},
        {ui->edtFeedTextInputName, &TfrmMain::edtFeedTextInputNameExit},
        {ui->edtFeedTextInputLink, &TfrmMain::edtFeedTextInputLinkExit},
        {ui->edtFeedWebmaster, &TfrmMain::edtFeedWebmasterExit},
        {ui->edtFeedManagingEditor, &TfrmMain::edtFeedManagingEditorExit},
        {ui->edtFeedCopyright, &TfrmMain::edtFeedCopyrightExit},
        {ui->edtFeedRating, &TfrmMain::edtFeedRatingExit},
        {ui->edtFeedDocs, &TfrmMain::edtFeedDocsExit},
        {ui->edtFeedTtl, &TfrmMain::edtFeedTtlExit},
    };
    for (const auto& [field, handler] : exits) connect(field, &TRichField::Exited, this, handler);

    // The skip lists store their ticks when the list closes or the box loses the focus.
    MakeCheckList(ui->cmbFeedSkipHours, this, [this] { cmbFeedSkipHoursExit(); });
    MakeCheckList(ui->cmbFeedSkipDays, this, [this] { cmbFeedSkipDaysExit(); });

    // The language list completes what is typed; the code is stored when the
    // box is left or Enter is pressed.
    QComboBox* language = ui->cmbFeedLanguage;
    language->setMaxVisibleItems(8);
    // Typed text never becomes a new list entry; it stays as text and is stored as a code.
    language->setInsertPolicy(QComboBox::NoInsert);
    // The box and its line edit are both watched, because the focus may sit on either; a focus-out
    // to the popup is no exit.
    auto* languageHook = new TEventHook(this, [this](QObject*, QEvent* event) {
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            cmbFeedLanguageExit();
        return false;
    });
    languageHook->Watch(language);
    if (QLineEdit* edit = language->lineEdit()) {
        languageHook->Watch(edit);
        // Enter stores at once, without leaving the box.
        connect(edit, &QLineEdit::returnPressed, this, &TfrmMain::cmbFeedLanguageExit);
    }

    // Summaries read the fields' live texts, so they show typed values that are not yet stored.
    auto fieldText = [](TRichField* field) { return field->Text().toStdString(); };
    struct Compound {
        TCompoundPanel::Parts Parts;
        std::function<std::string()> Summary;
        void (TfrmMain::*Click)();
        void (TfrmMain::*KeyPress)();
        void (TfrmMain::*Exit)(QWidget*);
    };
    // Parts are, in order: summary, its button, the panel, the field focused on opening, and the
    // close button.
    const Compound compounds[] = {
        {{ui->edtFeedCategoryValues, ui->btnFeedCategoryValues, ui->pnlFeedCategory, ui->edtFeedCategory,
          ui->btnFeedCategoryClose},
         [=, this] { return feed::CategorySummary(fieldText(ui->edtFeedCategory), fieldText(ui->edtFeedCategoryDomain)); },
         &TfrmMain::edtFeedCategoryValuesClick, &TfrmMain::edtFeedCategoryValuesKeyPress, &TfrmMain::pnlFeedCategoryExit},
        {{ui->edtFeedCloudValues, ui->btnFeedCloudValues, ui->pnlFeedCloud, ui->edtFeedCloudDomain, ui->btnFeedCloudClose},
         [=, this] {
             // A blank channel serves only as the holder of the panel's parts for CloudSummary.
             feed::TFeedChannel parts;
             parts.CloudDomain = fieldText(ui->edtFeedCloudDomain);
             parts.CloudPort = fieldText(ui->edtFeedCloudPort);
             parts.CloudPath = fieldText(ui->edtFeedCloudPath);
             parts.CloudRegisterProcedure = fieldText(ui->edtFeedCloudRegisterProcedure);
             parts.CloudProtocol = fieldText(ui->edtFeedCloudProtocol);
             return feed::CloudSummary(parts);
         },
         &TfrmMain::edtFeedCloudValuesClick, &TfrmMain::edtFeedCloudValuesKeyPress, &TfrmMain::pnlFeedCloudExit},
        {{ui->edtFeedTextInputValues, ui->btnFeedTextInputValues, ui->pnlFeedTextInput, ui->edtFeedTextInputTitle,
          ui->btnFeedTextInputClose},
         [=, this] {
             feed::TFeedChannel parts;
             parts.TextInputTitle = fieldText(ui->edtFeedTextInputTitle);
             parts.TextInputDescription = fieldText(ui->edtFeedTextInputDescription);
             parts.TextInputName = fieldText(ui->edtFeedTextInputName);
             parts.TextInputLink = fieldText(ui->edtFeedTextInputLink);
             return feed::TextInputSummary(parts);
         },
         &TfrmMain::edtFeedTextInputValuesClick, &TfrmMain::edtFeedTextInputValuesKeyPress,
         &TfrmMain::pnlFeedTextInputExit},
    };
    // Parented to the window, so CompoundPanelOf(this, ...) finds each panel later.
    for (const Compound& compound : compounds) {
        auto* panel = new TCompoundPanel(compound.Parts, compound.Summary, this);
        connect(panel, &TCompoundPanel::Clicked, this, compound.Click);
        connect(panel, &TCompoundPanel::KeyTyped, this, compound.KeyPress);
        connect(panel, &TCompoundPanel::Left, this, compound.Exit);
    }

    auto* background = new TEventHook(this, [this](QObject*, QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A press inside an open panel reaches the page too when nothing in the panel takes it.
            const QPoint at = ui->tabFeedsOptional->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            // A press that lands inside an open panel is left to the panel and closes nothing.
            for (QFrame* panel : {ui->pnlFeedCategory, ui->pnlFeedCloud, ui->pnlFeedTextInput})
                if (panel->isVisible() && panel->geometry().contains(at)) return false;
            // Any other press on the page closes every open panel.
            tabFeedsOptionalMouseDown();
        }
        return false;
    });
    background->Watch(ui->tabFeedsOptional);
}

// --- Field exits --------------------------------------------------------------------------

void TfrmMain::StoreChannelValue(std::string* field, const std::string& value) {
    // Null (no feed) or an equal value changes nothing, so FeedChanged is set only on a real
    // change, followed by the automatic publication date.
    if (!field || *field == value) return;
    *field = value;
    core::FeedChanged = true;
    UpdateAutoPubDate();
}

void TfrmMain::edtFeedTitleExit() {
    // The title is kept as typed, blanks and control characters included.
    StoreChannelValue(ChannelText(&feed::TFeedChannel::Title), ExitValue(ui->edtFeedTitle, ExitRule::Plain));
}

// The field holds the display form of the description; the model keeps what
// it held until the text shown is edited.
void TfrmMain::edtFeedDescriptionExit() {
    std::string* description = ChannelText(&feed::TFeedChannel::Description);
    if (!description) return;
    const std::string shown = ui->edtFeedDescription->Text().toStdString();
    // When the shown text equals the normalised stored description, nothing is stored, so the
    // model keeps its own line breaks until the text is edited.
    if (shown == core::NormalizeLineBreaks(*description)) return;
    StoreChannelValue(description, shown);
}

void TfrmMain::edtFeedLinkExit() {
    // Trimmed: leading and trailing blanks and control characters are removed, and the field shows
    // the result.
    StoreChannelValue(ChannelText(&feed::TFeedChannel::Link), ExitValue(ui->edtFeedLink, ExitRule::Trimmed));
}

void TfrmMain::edtFeedCategoryExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::Category), ExitValue(ui->edtFeedCategory, ExitRule::Trimmed));
}

void TfrmMain::edtFeedCategoryDomainExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::CategoryDomain),
                      ExitValue(ui->edtFeedCategoryDomain, ExitRule::Trimmed));
}

void TfrmMain::edtFeedCloudDomainExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::CloudDomain),
                      ExitValue(ui->edtFeedCloudDomain, ExitRule::Trimmed));
}

void TfrmMain::edtFeedCloudPortExit() {
    std::string* port = ChannelText(&feed::TFeedChannel::CloudPort);
    // The number rule runs even without an open feed, so the field is tidied anyway: " 80 " gives
    // "80", "-443" gives "443", "abc" gives "0".
    const std::string value = ExitValue(ui->edtFeedCloudPort, ExitRule::Number);
    if (!port || *port == value) return;
    StoreChannelValue(port, value);
    // After a stored change the field's document is marked unmodified.
    ui->edtFeedCloudPort->document()->setModified(false);
}

void TfrmMain::edtFeedCloudPathExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::CloudPath), ExitValue(ui->edtFeedCloudPath, ExitRule::Trimmed));
}

void TfrmMain::edtFeedCloudRegisterProcedureExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::CloudRegisterProcedure),
                      ExitValue(ui->edtFeedCloudRegisterProcedure, ExitRule::Trimmed));
}

void TfrmMain::edtFeedCloudProtocolExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::CloudProtocol),
                      ExitValue(ui->edtFeedCloudProtocol, ExitRule::Trimmed));
}

void TfrmMain::edtFeedTextInputTitleExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::TextInputTitle),
                      ExitValue(ui->edtFeedTextInputTitle, ExitRule::Trimmed));
}

void TfrmMain::edtFeedTextInputDescriptionExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::TextInputDescription),
                      ExitValue(ui->edtFeedTextInputDescription, ExitRule::Trimmed));
}

void TfrmMain::edtFeedTextInputNameExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::TextInputName),
                      ExitValue(ui->edtFeedTextInputName, ExitRule::Trimmed));
}

void TfrmMain::edtFeedTextInputLinkExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::TextInputLink),
                      ExitValue(ui->edtFeedTextInputLink, ExitRule::Trimmed));
}

void TfrmMain::edtFeedWebmasterExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::WebMaster), ExitValue(ui->edtFeedWebmaster, ExitRule::Trimmed));
}

void TfrmMain::edtFeedManagingEditorExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::ManagingEditor),
                      ExitValue(ui->edtFeedManagingEditor, ExitRule::Trimmed));
}

void TfrmMain::edtFeedCopyrightExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::Copyright), ExitValue(ui->edtFeedCopyright, ExitRule::Trimmed));
}

void TfrmMain::edtFeedRatingExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::Rating), ExitValue(ui->edtFeedRating, ExitRule::Trimmed));
}

void TfrmMain::edtFeedDocsExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::Docs), ExitValue(ui->edtFeedDocs, ExitRule::Trimmed));
}

void TfrmMain::edtFeedTtlExit() {
    // The time to live follows the same number rule as the cloud port.
    StoreChannelValue(ChannelText(&feed::TFeedChannel::Ttl), ExitValue(ui->edtFeedTtl, ExitRule::Number));
}

void TfrmMain::cmbFeedSkipHoursExit() {
    // Nothing is stored while no feed is open.
    if (!core::CurrentFeed) return;
    feed::TFeedChannel& channel = *core::CurrentFeed->Channel;
    // Only changed hours are written; an unchanged list leaves FeedChanged alone.
    if (!StoreTicks(
            ui->cmbFeedSkipHours, [&](int hour) { return channel.SkipHours(hour); },
            [&](int hour, bool skip) { channel.SetSkipHours(hour, skip); }))
        return;
    core::FeedChanged = true;
    UpdateAutoPubDate();
}

void TfrmMain::cmbFeedSkipDaysExit() {
    if (!core::CurrentFeed) return;
    feed::TFeedChannel& channel = *core::CurrentFeed->Channel;
    if (!StoreTicks(
            ui->cmbFeedSkipDays, [&](int day) { return channel.SkipDays(day); },
            [&](int day, bool skip) { channel.SetSkipDays(day, skip); }))
        return;
    core::FeedChanged = true;
    UpdateAutoPubDate();
}

// A list entry ("English (United States): en-us") stores the code after its
// colon; a text without a colon is taken as the code itself.
void TfrmMain::cmbFeedLanguageExit() {
    // Stores the code of the typed or chosen text.
    std::string* language = ChannelText(&feed::TFeedChannel::Language);
    if (!language) return;
    QComboBox* combo = ui->cmbFeedLanguage;
    // An unchanged code returns early, leaving the text as typed, without trimming.
    if (core::CodeOfLanguageLine(combo->currentText().toStdString()) == *language) return;
    // The trimmed text is shown in the box before its code is stored.
    const QString trimmed = QString::fromStdString(std::string(feed::TrimControls(combo->currentText().toStdString())));
    if (trimmed != combo->currentText()) combo->setEditText(trimmed);
    // Example: "English (United States): en-us" stores "en-us", and "de" stores "de".
    StoreChannelValue(language, core::CodeOfLanguageLine(trimmed.toStdString()));
}

// --- Compound panels ------------------------------------------------------------------------

void TfrmMain::edtFeedCategoryValuesClick() { CompoundPanelOf(this, ui->pnlFeedCategory)->Toggle(); }
// A click on a summary or its button toggles that panel.
void TfrmMain::edtFeedCloudValuesClick() { CompoundPanelOf(this, ui->pnlFeedCloud)->Toggle(); }
void TfrmMain::edtFeedTextInputValuesClick() { CompoundPanelOf(this, ui->pnlFeedTextInput)->Toggle(); }
// A typed key only opens the panel and never closes it; the key itself was eaten by the panel's
// event filter.
void TfrmMain::edtFeedCategoryValuesKeyPress() { CompoundPanelOf(this, ui->pnlFeedCategory)->Open(); }
void TfrmMain::edtFeedCloudValuesKeyPress() { CompoundPanelOf(this, ui->pnlFeedCloud)->Open(); }
void TfrmMain::edtFeedTextInputValuesKeyPress() { CompoundPanelOf(this, ui->pnlFeedTextInput)->Open(); }
// Focus leaving a panel rebuilds its summary and closes it, unless the focus went to its own
// summary.
void TfrmMain::pnlFeedCategoryExit(QWidget* now) { CompoundPanelOf(this, ui->pnlFeedCategory)->Leave(now); }
void TfrmMain::pnlFeedCloudExit(QWidget* now) { CompoundPanelOf(this, ui->pnlFeedCloud)->Leave(now); }
void TfrmMain::pnlFeedTextInputExit(QWidget* now) { CompoundPanelOf(this, ui->pnlFeedTextInput)->Leave(now); }

// Called for a press on the page outside every open panel.
void TfrmMain::tabFeedsOptionalMouseDown() {
    for (QFrame* panel : {ui->pnlFeedCategory, ui->pnlFeedCloud, ui->pnlFeedTextInput}) {
        TCompoundPanel* compound = CompoundPanelOf(this, panel);
        // Close rebuilds the summary and moves any focus held in the panel to the summary first,
        // so the field's exit handler stores its value.
        if (compound->IsOpen()) compound->Close();
    }
}
