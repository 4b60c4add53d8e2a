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
#include <QStandardItem>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <functional>

#include "EditorFields.h"
#include "MainPages.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "core/TextHelpers.h"
#include "feed/text/Dates.h"
#include "feed/text/TextRoutines.h"
#include "ui/TextField.h"

using editor::ExitRule;
using editor::ExitValue;
using editor::TCompoundPanel;
using editor::TEventHook;

namespace {

// A text field of the open feed's channel, or null while no feed exists.
std::string* ChannelText(std::string feed::TFeedChannel::*member) {
    // Returns a pointer into the channel, so an exit handler can both compare and overwrite the
    // member. A null result makes StoreChannelValue do nothing.
    return core::CurrentFeed ? &(core::CurrentFeed->Channel.get()->*member) : nullptr;
}

// --- Skip hours and days: drop-down lists of check boxes ---------------------------------

QStandardItemModel* ChecksOf(QComboBox* combo) { return qobject_cast<QStandardItemModel*>(combo->model()); }

// Rows index the standard item model that Attach installs, and the row number is also the hour or
// day number.
bool Ticked(QComboBox* combo, int row) { return ChecksOf(combo)->item(row)->checkState() == Qt::Checked; }

// The closed list shows the ticked entries ("0, 6, 23"); the combo box keeps
// no current entry, so that text is its placeholder.
void ShowTicked(QComboBox* combo) {
    // Collects the texts of ticked rows in row order; no ticks give an empty placeholder.
    QStringList ticked;
    for (int row = 0; row < combo->count(); ++row)
        if (Ticked(combo, row)) ticked << combo->itemText(row);
    combo->setPlaceholderText(ticked.join(", "));
    // Repaints so the closed box shows the new text through PaintTicked.
    combo->update();
}

// Sets every row's check from `ticked(row)`, then rebuilds the summary text once for all rows.
void SetTicks(QComboBox* combo, const std::function<bool(int)>& ticked) {
    QStandardItemModel* model = ChecksOf(combo);
    for (int row = 0; row < model->rowCount(); ++row)
        model->item(row)->setCheckState(ticked(row) ? Qt::Checked : Qt::Unchecked);
    ShowTicked(combo);
}

// The placeholder in the colour of a chosen entry: it is the list's value,
// not a hint.
void PaintTicked(QComboBox* combo) {
    // The frame and arrow come from drawComplexControl, and the text from drawControl with
    // currentText set to the placeholder. State_On draws the arrow as pressed while the list is
    // open.
    QStylePainter painter(combo);
    painter.setPen(combo->palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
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
    QWidget* popup = view->window();
    // One hook serves three objects: the combo box, the list's viewport, and the popup window that
    // holds the list.
    auto* hook = new TEventHook(owner, [=](QObject* watched, QEvent* event) {
        if (watched == combo) {
            // Returning true swallows the combo's own paint, so only PaintTicked draws it.
            if (event->type() == QEvent::Paint) {
                PaintTicked(combo);
                return true;
            }
            // A focus loss caused by the popup opening is ignored; only moving to another widget
            // stores the ticks.
            if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                exit();
        } else if (watched == view->viewport()) {
            if (event->type() == QEvent::MouseButtonRelease) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                // The clicked row is toggled by hand, and the release is eaten so the popup does
                // not treat the click as a choice and close.
                const QModelIndex index = view->indexAt(mouse->position().toPoint());
                if (mouse->button() == Qt::LeftButton && index.isValid()) {
                    QStandardItem* item = ChecksOf(combo)->itemFromIndex(index);
                    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                }
                // Every mouse release in the list is swallowed, including right clicks and clicks
                // on empty space, so none of them closes the popup.
                return true;
            }
        } else if (watched == popup && event->type() == QEvent::Hide) {
            // Hiding the popup also stores the ticks. Together with the focus-out case, exit can
            // run twice; the second run finds every row equal to the channel and changes nothing.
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
        // Resets to -1 so the box never holds a current entry and the placeholder stays the shown
        // value. The reset fires the signal again with -1, which the test ignores.
        if (index >= 0) combo->setCurrentIndex(-1);
    });
    ShowTicked(combo);
}

// Stores the check marks that differ from the channel; true when any did.
bool StoreTicks(QComboBox* combo, const std::function<bool(int)>& stored, const std::function<void(int, bool)>& store) {
    // Calls store only for rows that differ from the channel; ticking hour 3 alone calls store(3,
    // true) once. A true result tells the caller to mark the feed changed.
    bool changed = false;
    for (int row = 0; row < combo->count(); ++row) {
        const bool ticked = Ticked(combo, row);
        if (ticked == stored(row)) continue;
        store(row, ticked);
        changed = true;
    }
    return changed;
}

}  // namespace

// --- Filling ----------------------------------------------------------------------------

void TChannelEditor::ShowChannel() {
    // With no open feed, every control keeps what it showed before.
    if (!core::CurrentFeed) return;
    const feed::TFeed& feed = *core::CurrentFeed;
    const feed::TFeedChannel& channel = *feed.Channel;
    auto text = [](const std::string& value) { return QString::fromStdString(value); };

    const std::string& localFile = feed.FeedInfo->LocalFile;
    // When the local file is "untitled.xml", the remote file name is shown instead.
    main_->StatusBar()->ShowFilename(text(localFile == "untitled.xml" ? feed.FeedInfo->RemoteFile : localFile));

    ui->edtFeedTitle->SetText(text(channel.Title));
    ui->edtFeedDescription->clear();
    // The description is shown with its line breaks normalized. edtFeedDescriptionExit compares
    // against the same form, so an unedited field writes nothing back.
    ui->edtFeedDescription->SetText(text(core::NormalizeLineBreaks(channel.Description)));
    ui->edtFeedLink->SetText(text(channel.Link));
    date_->Show(channel.PubDate);

    SetTicks(ui->cmbFeedSkipHours, [&](int hour) { return channel.SkipHours(hour); });
    SetTicks(ui->cmbFeedSkipDays, [&](int day) { return channel.SkipDays(day); });

    // Maps the stored code back to its line in the language list; an empty line means the code has
    // no entry.
    const std::string line = core::LanguageLineOfCode(channel.Language);
    // With no line, the search is skipped and index -1 leaves no entry chosen.
    const int entry = line.empty() ? -1 : ui->cmbFeedLanguage->findText(text(line), Qt::MatchExactly);
    ui->cmbFeedLanguage->setCurrentIndex(entry);
    // An unlisted code is shown as typed text. Leaving the box unchanged then stores nothing,
    // because a text without a colon is read as the code itself.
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
    // The summaries are rebuilt after the fields are filled, because they read the fields rather
    // than the channel.
    for (QFrame* panel : {ui->pnlFeedCategory, ui->pnlFeedCloud, ui->pnlFeedTextInput})
        if (TCompoundPanel* compound = editor::CompoundPanelOf(this, panel)) compound->RebuildSummary();

    // The feed list's current row becomes the index of the open feed.
    core::CurrentFeedIndex = main_->Feeds().Form().lstFeeds->currentRow();
    main_->Feeds().SetAutoDate(true);

    feed::TFeedChannel& edited = *core::CurrentFeed->Channel;
    // The podcast page gets the same channel-and-extensions pair that its getter from Attach
    // returns.
    podcast_->Show({&edited, &edited.Extensions});

    // Puts the description's cursor and scroll position back at the top after filling.
    ui->edtFeedDescription->moveCursor(QTextCursor::Start);
    ui->edtFeedDescription->verticalScrollBar()->setValue(0);
}

void TChannelEditor::ApplyFeedDefaults() {
    // Writes into the model only. Nothing on screen changes until ShowChannel runs, and
    // core::FeedChanged is not set here.
    if (!core::CurrentFeed) return;
    const core::TProgramSettings& settings = *core::Settings;
    feed::TFeedChannel& channel = *core::CurrentFeed->Channel;
    // Every skip hour and day is overwritten, unticked ones included, so no earlier choice
    // survives.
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

TChannelEditor::TChannelEditor(QWidget* parent) : QTabWidget(parent), ui(std::make_unique<TChannelEditorForm>()) {
    ui->setupUi(this);
}

TChannelEditor::~TChannelEditor() = default;

// Has to run once, after construction and before ShowChannel. It creates the podcast page and the
// date panel, fills the lists, and connects every exit handler.
void TChannelEditor::Attach(TfrmMain* main) {
    main_ = main;
    podcast_ = new TPodcastPage(
        TPodcastPage::ChannelRows(),
        [] {
            // While no feed is open, the getter yields an empty target.
            if (!core::CurrentFeed) return TPodcastPage::Target{};
            feed::TFeedChannel& channel = *core::CurrentFeed->Channel;
            return TPodcastPage::Target{&channel, &channel.Extensions};
        },
        [this] {
            // Each podcast edit marks the feed changed and refreshes the automatic date, as
            // StoreChannelValue does for text fields.
            core::FeedChanged = true;
            main_->Feeds().UpdateAutoPubDate();
        },
        this);
    podcast_->setObjectName("tabFeedsPodcast");
    // The podcast page is added after the tabs from the form.
    addTab(podcast_, "Podcast");
    // The three compound panels start hidden, and their summary fields stand in for them.
    for (QFrame* panel : {ui->pnlFeedCategory, ui->pnlFeedCloud, ui->pnlFeedTextInput}) panel->hide();

    // The language list holds one entry per line of core::LanguageCodes, in that order.
    ui->cmbFeedLanguage->clear();
    for (const std::string& line : core::LanguageCodes) ui->cmbFeedLanguage->addItem(QString::fromStdString(line));
    auto fillChecks = [](QComboBox* combo, const QStringList& texts) {
        auto* model = new QStandardItemModel(combo);
        for (const QString& text : texts) {
            auto* item = new QStandardItem(text);
            // Entries are checkable and enabled but not selectable, so a row takes a tick without
            // becoming the chosen entry.
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setData(Qt::Unchecked, Qt::CheckStateRole);
            model->appendRow(item);
        }
        combo->setModel(model);
    };
    QStringList hours;
    // Twenty-four rows, 0 to 23, so the row number is the hour.
    for (int h = 0; h < 24; ++h) hours << QString::number(h);
    fillChecks(ui->cmbFeedSkipHours, hours);
    QStringList days;
    // Rows follow feed::kDayNames, so the row number is the day number that SkipDays takes.
    for (const char* day : feed::kDayNames) days << day;
    fillChecks(ui->cmbFeedSkipDays, days);
    // Nothing is chosen until a feed is shown.
    for (QComboBox* combo : {ui->cmbFeedLanguage, ui->cmbFeedSkipHours, ui->cmbFeedSkipDays}) combo->setCurrentIndex(-1);

    // The panel edits the feed's date, using these six controls on the Required page. BindDate
    // then routes their events to this editor's handlers.
    date_ = new TDatePanel(*main, DateTarget::Feed,
                           {ui->edtFeedPubDate, ui->calFeedPubDate, ui->timFeedPubDate, ui->btnFeedTimePicker,
                            ui->btnFeedPubDateSwitch, ui->btnFeedSmartDate},
                           ui->tabFeedsRequired, 40);
    BindDate();

    // Each text field's Exited signal runs the handler that writes that field back into the
    // channel.
    const std::vector<std::pair<TRichField*, void (TChannelEditor::*)()>> exits = {
        {ui->edtFeedTitle, &TChannelEditor::edtFeedTitleExit},
        {ui->edtFeedDescription, &TChannelEditor::edtFeedDescriptionExit},
        {ui->edtFeedLink, &TChannelEditor::edtFeedLinkExit},
        {ui->edtFeedCategory, &TChannelEditor::edtFeedCategoryExit},
        {ui->edtFeedCategoryDomain, &TChannelEditor::edtFeedCategoryDomainExit},
        {ui->edtFeedCloudDomain, &TChannelEditor::edtFeedCloudDomainExit},
        {ui->edtFeedCloudPort, &TChannelEditor::edtFeedCloudPortExit},
        {ui->edtFeedCloudPath, &TChannelEditor::edtFeedCloudPathExit},
        {ui->edtFeedCloudRegisterProcedure, &TChannelEditor::edtFeedCloudRegisterProcedureExit},
        {ui->edtFeedCloudProtocol, &TChannelEditor::edtFeedCloudProtocolExit},
        {ui->edtFeedTextInputTitle, &TChannelEditor::edtFeedTextInputTitleExit},
        {ui->edtFeedTextInputDescription, &TChannelEditor::edtFeedTextInputDescriptionExit},
        {ui->edtFeedTextInputName, &TChannelEditor::edtFeedTextInputNameExit},
        {ui->edtFeedTextInputLink, &TChannelEditor::edtFeedTextInputLinkExit},
        {ui->edtFeedWebmaster, &TChannelEditor::edtFeedWebmasterExit},
        {ui->edtFeedManagingEditor, &TChannelEditor::edtFeedManagingEditorExit},
        {ui->edtFeedCopyright, &TChannelEditor::edtFeedCopyrightExit},
        {ui->edtFeedRating, &TChannelEditor::edtFeedRatingExit},
        {ui->edtFeedDocs, &TChannelEditor::edtFeedDocsExit},
        {ui->edtFeedTtl, &TChannelEditor::edtFeedTtlExit},
    };
    for (const auto& [field, handler] : exits) connect(field, &TRichField::Exited, this, handler);

    // Both skip lists become check lists whose exit stores their ticks into the channel.
    MakeCheckList(ui->cmbFeedSkipHours, this, [this] { cmbFeedSkipHoursExit(); });
    MakeCheckList(ui->cmbFeedSkipDays, this, [this] { cmbFeedSkipDaysExit(); });

    // The language list completes what is typed; the code is stored when the
    // box is left or Enter is pressed.
    QComboBox* language = ui->cmbFeedLanguage;
    // NoInsert keeps typed text out of the list, so the entries stay the fixed language lines.
    language->setMaxVisibleItems(8);
    language->setInsertPolicy(QComboBox::NoInsert);
    auto* languageHook = new TEventHook(this, [this](QObject*, QEvent* event) {
        // As with the check lists, losing the focus to the popup does not count as leaving the
        // box.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            cmbFeedLanguageExit();
        return false;
    });
    languageHook->Watch(language);
    // An editable combo's line edit takes the focus itself, so its focus loss and Enter are
    // watched too. A box without a line edit is watched only through the combo.
    if (QLineEdit* edit = language->lineEdit()) {
        languageHook->Watch(edit);
        connect(edit, &QLineEdit::returnPressed, this, &TChannelEditor::cmbFeedLanguageExit);
    }

    auto fieldText = [](TRichField* field) { return field->Text().toStdString(); };
    // For each panel this passes its summary field, button, panel, first field and close button.
    // It also passes a function that builds the summary from the fields' current text, and the
    // click, key and exit handlers. A mouse press on the Optional page goes to
    // tabFeedsOptionalMouseDown.
    editor::BindCompoundPanels<TChannelEditor>(
        this, ui->tabFeedsOptional,
        {{{ui->edtFeedCategoryValues, ui->btnFeedCategoryValues, ui->pnlFeedCategory, ui->edtFeedCategory,
           ui->btnFeedCategoryClose},
          [=, this] { return feed::CategorySummary(fieldText(ui->edtFeedCategory), fieldText(ui->edtFeedCategoryDomain)); },
          &TChannelEditor::edtFeedCategoryValuesClick, &TChannelEditor::edtFeedCategoryValuesKeyPress,
          &TChannelEditor::pnlFeedCategoryExit},
         {{ui->edtFeedCloudValues, ui->btnFeedCloudValues, ui->pnlFeedCloud, ui->edtFeedCloudDomain, ui->btnFeedCloudClose},
          [=, this] {
              // A scratch channel carries only the cloud parts, because CloudSummary takes a
              // channel and reads just those members.
              feed::TFeedChannel parts;
              parts.CloudDomain = fieldText(ui->edtFeedCloudDomain);
              parts.CloudPort = fieldText(ui->edtFeedCloudPort);
              parts.CloudPath = fieldText(ui->edtFeedCloudPath);
              parts.CloudRegisterProcedure = fieldText(ui->edtFeedCloudRegisterProcedure);
              parts.CloudProtocol = fieldText(ui->edtFeedCloudProtocol);
              return feed::CloudSummary(parts);
          },
          &TChannelEditor::edtFeedCloudValuesClick, &TChannelEditor::edtFeedCloudValuesKeyPress,
          &TChannelEditor::pnlFeedCloudExit},
         {{ui->edtFeedTextInputValues, ui->btnFeedTextInputValues, ui->pnlFeedTextInput, ui->edtFeedTextInputTitle,
           ui->btnFeedTextInputClose},
          [=, this] {
              // As with the cloud, a scratch channel carries only the text-input parts for
              // TextInputSummary.
              feed::TFeedChannel parts;
              parts.TextInputTitle = fieldText(ui->edtFeedTextInputTitle);
              parts.TextInputDescription = fieldText(ui->edtFeedTextInputDescription);
              parts.TextInputName = fieldText(ui->edtFeedTextInputName);
              parts.TextInputLink = fieldText(ui->edtFeedTextInputLink);
              return feed::TextInputSummary(parts);
          },
          &TChannelEditor::edtFeedTextInputValuesClick, &TChannelEditor::edtFeedTextInputValuesKeyPress,
          &TChannelEditor::pnlFeedTextInputExit}},
        &TChannelEditor::tabFeedsOptionalMouseDown);
}

// --- Field exits --------------------------------------------------------------------------

void TChannelEditor::StoreChannelValue(std::string* field, const std::string& value) {
    // A null field (no open feed) or an equal value writes nothing, so merely leaving a field
    // never marks the feed changed.
    if (!field || *field == value) return;
    *field = value;
    core::FeedChanged = true;
    // Every real change also refreshes the automatic publication date.
    main_->Feeds().UpdateAutoPubDate();
}

void TChannelEditor::edtFeedTitleExit() {
    // The title uses the Plain rule, while the other single-line text fields use Trimmed.
    StoreChannelValue(ChannelText(&feed::TFeedChannel::Title), ExitValue(ui->edtFeedTitle, ExitRule::Plain));
}

// The field holds the display form of the description; the model keeps what
// it held until the text shown is edited.
void TChannelEditor::edtFeedDescriptionExit() {
    std::string* description = ChannelText(&feed::TFeedChannel::Description);
    if (!description) return;
    const std::string shown = ui->edtFeedDescription->Text().toStdString();
    // An unedited field equals the normalized model text and returns here, so the model keeps its
    // own line breaks.
    if (shown == core::NormalizeLineBreaks(*description)) return;
    StoreChannelValue(description, shown);
}

void TChannelEditor::edtFeedLinkExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::Link), ExitValue(ui->edtFeedLink, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedCategoryExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::Category), ExitValue(ui->edtFeedCategory, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedCategoryDomainExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::CategoryDomain),
                      ExitValue(ui->edtFeedCategoryDomain, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedCloudDomainExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::CloudDomain),
                      ExitValue(ui->edtFeedCloudDomain, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedCloudPortExit() {
    std::string* port = ChannelText(&feed::TFeedChannel::CloudPort);
    // The port, like the TTL, goes through the Number rule.
    const std::string value = ExitValue(ui->edtFeedCloudPort, ExitRule::Number);
    if (!port || *port == value) return;
    StoreChannelValue(port, value);
    // The field's modified flag is cleared only when a new port was stored; an unchanged or
    // missing port returns earlier and leaves the flag as it was.
    ui->edtFeedCloudPort->document()->setModified(false);
}

void TChannelEditor::edtFeedCloudPathExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::CloudPath), ExitValue(ui->edtFeedCloudPath, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedCloudRegisterProcedureExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::CloudRegisterProcedure),
                      ExitValue(ui->edtFeedCloudRegisterProcedure, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedCloudProtocolExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::CloudProtocol),
                      ExitValue(ui->edtFeedCloudProtocol, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedTextInputTitleExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::TextInputTitle),
                      ExitValue(ui->edtFeedTextInputTitle, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedTextInputDescriptionExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::TextInputDescription),
                      ExitValue(ui->edtFeedTextInputDescription, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedTextInputNameExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::TextInputName),
                      ExitValue(ui->edtFeedTextInputName, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedTextInputLinkExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::TextInputLink),
                      ExitValue(ui->edtFeedTextInputLink, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedWebmasterExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::WebMaster), ExitValue(ui->edtFeedWebmaster, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedManagingEditorExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::ManagingEditor),
                      ExitValue(ui->edtFeedManagingEditor, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedCopyrightExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::Copyright), ExitValue(ui->edtFeedCopyright, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedRatingExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::Rating), ExitValue(ui->edtFeedRating, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedDocsExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::Docs), ExitValue(ui->edtFeedDocs, ExitRule::Trimmed));
}

void TChannelEditor::edtFeedTtlExit() {
    StoreChannelValue(ChannelText(&feed::TFeedChannel::Ttl), ExitValue(ui->edtFeedTtl, ExitRule::Number));
}

void TChannelEditor::cmbFeedSkipHoursExit() {
    // With no open feed, the ticks are not stored anywhere.
    if (!core::CurrentFeed) return;
    feed::TFeedChannel& channel = *core::CurrentFeed->Channel;
    // Nothing is marked changed when every tick already matches the channel, as when the list is
    // opened and closed without a click.
    if (!StoreTicks(
            ui->cmbFeedSkipHours, [&](int hour) { return channel.SkipHours(hour); },
            [&](int hour, bool skip) { channel.SetSkipHours(hour, skip); }))
        return;
    core::FeedChanged = true;
    main_->Feeds().UpdateAutoPubDate();
}

void TChannelEditor::cmbFeedSkipDaysExit() {
    // As with the hours, nothing is stored while no feed is open.
    if (!core::CurrentFeed) return;
    feed::TFeedChannel& channel = *core::CurrentFeed->Channel;
    if (!StoreTicks(
            ui->cmbFeedSkipDays, [&](int day) { return channel.SkipDays(day); },
            [&](int day, bool skip) { channel.SetSkipDays(day, skip); }))
        return;
    core::FeedChanged = true;
    main_->Feeds().UpdateAutoPubDate();
}

// A list entry ("English (United States): en-us") stores the code after its
// colon; a text without a colon is taken as the code itself.
void TChannelEditor::cmbFeedLanguageExit() {
    // With no open feed, the language text is not stored.
    std::string* language = ChannelText(&feed::TFeedChannel::Language);
    if (!language) return;
    QComboBox* combo = ui->cmbFeedLanguage;
    // Compares the code the current text stands for with the stored code; an unchanged choice
    // stores nothing and leaves the text as typed.
    if (core::CodeOfLanguageLine(combo->currentText().toStdString()) == *language) return;
    // Control characters are trimmed, and the box is updated to show the trimmed text before its
    // code is stored.
    const QString trimmed = QString::fromStdString(std::string(feed::TrimControls(combo->currentText().toStdString())));
    if (trimmed != combo->currentText()) combo->setEditText(trimmed);
    StoreChannelValue(language, core::CodeOfLanguageLine(trimmed.toStdString()));
}

// --- Compound panels ------------------------------------------------------------------------

void TChannelEditor::edtFeedCategoryValuesClick() { editor::CompoundPanelOf(this, ui->pnlFeedCategory)->Toggle(); }
// A click on a summary toggles its panel, while a key press only opens it.
void TChannelEditor::edtFeedCloudValuesClick() { editor::CompoundPanelOf(this, ui->pnlFeedCloud)->Toggle(); }
void TChannelEditor::edtFeedTextInputValuesClick() { editor::CompoundPanelOf(this, ui->pnlFeedTextInput)->Toggle(); }
void TChannelEditor::edtFeedCategoryValuesKeyPress() { editor::CompoundPanelOf(this, ui->pnlFeedCategory)->Open(); }
void TChannelEditor::edtFeedCloudValuesKeyPress() { editor::CompoundPanelOf(this, ui->pnlFeedCloud)->Open(); }
void TChannelEditor::edtFeedTextInputValuesKeyPress() { editor::CompoundPanelOf(this, ui->pnlFeedTextInput)->Open(); }
// Leave gets the widget that now has the focus.
void TChannelEditor::pnlFeedCategoryExit(QWidget* now) { editor::CompoundPanelOf(this, ui->pnlFeedCategory)->Leave(now); }
void TChannelEditor::pnlFeedCloudExit(QWidget* now) { editor::CompoundPanelOf(this, ui->pnlFeedCloud)->Leave(now); }
void TChannelEditor::pnlFeedTextInputExit(QWidget* now) { editor::CompoundPanelOf(this, ui->pnlFeedTextInput)->Leave(now); }

void TChannelEditor::tabFeedsOptionalMouseDown() {
    // A press elsewhere on the Optional page closes every open panel; closed panels are left
    // alone.
    for (QFrame* panel : {ui->pnlFeedCategory, ui->pnlFeedCloud, ui->pnlFeedTextInput}) {
        TCompoundPanel* compound = editor::CompoundPanelOf(this, panel);
        if (compound->IsOpen()) compound->Close();
    }
}

// --- The channel's date --------------------------------------------------------------------

void TChannelEditor::BindDate() {
    // The handlers are passed by position, so their order here decides which date-panel event runs
    // which handler.
    date_->Bind({[this] { edtFeedPubDateExit(); }, [this] { btnFeedPubDateSwitchClick(); },
                 [this] { btnFeedSmartDateClick(); }, [this] { calFeedPubDateEnter(); },
                 [this] { calFeedPubDateExit(); }, [this] { timFeedPubDateEnter(); }, [this] { timFeedPubDateExit(); },
                 [this] { timFeedPubDateButtonClick(); }, [this] { btnFeedTimeOkClick(); },
                 [this](int key) { calFeedPubDateKeyPress(key); }, [this](int key) { timFeedPubDateKeyPress(key); },
                 [this] { spnFeedTimeHourUpButtonClick(); }, [this] { spnFeedTimeHourDownButtonClick(); },
                 [this] { spnFeedTimeMinuteUpButtonClick(); }, [this] { spnFeedTimeMinuteDownButtonClick(); },
                 [this] { spnFeedTimeSecondUpButtonClick(); }, [this] { spnFeedTimeSecondDownButtonClick(); },
                 [this] { spnFeedTimeAmPmUpButtonClick(); }, [this] { spnFeedTimeAmPmDownButtonClick(); },
                 [this] { edtFeedTimeHourChange(); }, [this] { edtFeedTimeMinuteChange(); },
                 [this] { edtFeedTimeSecondChange(); }, [this] { EdtFeedTimeAmPmChange(); }});
}

using TimePart = TDatePanel::TimePart;
void TChannelEditor::btnFeedPubDateSwitchClick() { date_->SwitchDateMode(); }
void TChannelEditor::btnFeedSmartDateClick() { date_->SmartDateClick(); }
void TChannelEditor::edtFeedPubDateExit() { date_->PubDateTextExit(); }
void TChannelEditor::calFeedPubDateEnter() { date_->PickerEnter(); }
void TChannelEditor::calFeedPubDateExit() { date_->PickerExit(); }
// The shared key handler gets false for the date picker and true for the time field.
void TChannelEditor::calFeedPubDateKeyPress(int key) { date_->DateKeyPress(false, key); }
void TChannelEditor::timFeedPubDateEnter() { date_->TimeFieldEnter(); }
void TChannelEditor::timFeedPubDateExit() { date_->TimeFieldExit(); }
void TChannelEditor::timFeedPubDateKeyPress(int key) { date_->DateKeyPress(true, key); }
void TChannelEditor::timFeedPubDateButtonClick() { date_->TimePickerButtonClick(); }
// Each spin button steps one part of the time by +1 or -1.
void TChannelEditor::spnFeedTimeHourUpButtonClick() { date_->StepTimePart(TimePart::Hour, 1); }
void TChannelEditor::spnFeedTimeHourDownButtonClick() { date_->StepTimePart(TimePart::Hour, -1); }
void TChannelEditor::spnFeedTimeMinuteUpButtonClick() { date_->StepTimePart(TimePart::Minute, 1); }
void TChannelEditor::spnFeedTimeMinuteDownButtonClick() { date_->StepTimePart(TimePart::Minute, -1); }
void TChannelEditor::spnFeedTimeSecondUpButtonClick() { date_->StepTimePart(TimePart::Second, 1); }
void TChannelEditor::spnFeedTimeSecondDownButtonClick() { date_->StepTimePart(TimePart::Second, -1); }
void TChannelEditor::spnFeedTimeAmPmUpButtonClick() { date_->StepTimePart(TimePart::AmPm, 1); }
void TChannelEditor::spnFeedTimeAmPmDownButtonClick() { date_->StepTimePart(TimePart::AmPm, -1); }
// All four time parts report a change the same way, through TimePartChanged.
void TChannelEditor::edtFeedTimeHourChange() { date_->TimePartChanged(); }
void TChannelEditor::edtFeedTimeMinuteChange() { date_->TimePartChanged(); }
void TChannelEditor::edtFeedTimeSecondChange() { date_->TimePartChanged(); }
void TChannelEditor::EdtFeedTimeAmPmChange() { date_->TimePartChanged(); }
// OK in the time picker ends editing the same way as leaving the time field.
void TChannelEditor::btnFeedTimeOkClick() { date_->TimeFieldExit(); }
