// The item editor: the items list and the item's "Required" and "Optional"
// pages. The selected line of the list is the item the editor shows; every
// field writes itself into that item when it is left.
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "EditorFields.h"
#include "MainPages.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "core/SimpleThread.h"
#include "core/TextHelpers.h"
#include "feed/net/EnclosureInfo.h"
#include "feed/net/HttpClient.h"
#include "feed/text/Dates.h"
#include "ui/BusyGuards.h"
#include "ui/TextField.h"

using editor::ExitRule;
using editor::ExitValue;
using editor::TCompoundPanel;
using editor::TEventHook;

// What the window and its enclosure threads share. It lives as long as the
// last of them, so a thread that outlives the window still has it.
struct TItemEditor::EnclosureFetches {
    // Guards every field below; the window and each thread take it before reading or writing any
    // of them.
    std::mutex Mutex;
    // Wakes the closing window when a thread ends.
    std::condition_variable Changed;
    // The window the answers go to; null once it is going.
    TItemEditor* Window = nullptr;
    // Every question numbered up to this one is given up.
    uint64_t CancelledUpTo = 0;
    // Threads started and not yet ended. The destructor waits until this reaches zero.
    int Running = 0;
};

namespace {

// Converts a model string to the text the widgets take.
QString Text(const std::string& value) { return QString::fromStdString(value); }
// Converts a field's current text back into a model string.
std::string FieldText(const TRichField* field) { return field->Text().toStdString(); }

}  // namespace

// Fills every field from the list's selected item. The field exits then write into that item.
void TItemEditor::ShowItem() {
    feed::TFeedItem* item = main_->Items().SelectedItem();
    // An answer about another item's enclosure has no field left to fill.
    if (fetchRunning_ && item != fetchItem_) CancelEnclosureFetch();
    // With no selection, the fields keep whatever they last showed.
    if (!item) return;
    podcast_->Show({core::CurrentFeed->Channel.get(), &item->Extensions});
    ui->edtItemTitle->SetText(Text(item->Title));
    ui->edtItemDescription->clear();
    ui->edtItemDescription->SetText(Text(core::NormalizeLineBreaks(item->Description)));
    ui->edtItemLink->SetText(Text(item->Link));
    date_->Show(item->PubDate);
    ui->edtItemAuthor->SetText(Text(item->Author));
    ui->edtItemGuid->SetText(Text(item->Guid));
    // Showing the box writes its Boolean back: "True" or an unreadable text becomes "true".
    ui->chkItemGuidIsPermaLink->setChecked(feed::PermaLinkValue(item->GuidIsPermaLink));
    // Writes the box's state straight back, so the stored text becomes "true" or "false" as soon
    // as the item is shown.
    chkItemGuidIsPermaLinkClick();
    // The summaries are built from the item's stored values, not from the fields just filled.
    ui->edtItemGuidValues->SetText(Text(feed::GuidSummary(*item)));
    ui->edtItemCategory->SetText(Text(item->Category));
    ui->edtItemCategoryDomain->SetText(Text(item->CategoryDomain));
    ui->edtItemCategoryValues->SetText(Text(feed::CategorySummary(item->Category, item->CategoryDomain)));
    ui->edtItemSource->SetText(Text(item->Source));
    ui->edtItemSourceUrl->SetText(Text(item->SourceUrl));
    ui->edtItemSourceValues->SetText(Text(feed::SourceSummary(*item)));
    ui->edtItemEnclosureUrl->SetText(Text(item->EnclosureUrl));
    ui->edtItemEnclosureLength->SetText(Text(item->EnclosureLength));
    ui->edtItemEnclosureType->SetText(Text(item->EnclosureType));
    ui->edtItemEnclosureValues->SetText(Text(feed::EnclosureSummary(*item)));
    ui->edtItemComments->SetText(Text(item->Comments));

    // The description is shown from its start, whatever position the previous item left it at.
    ui->edtItemDescription->moveCursor(QTextCursor::Start);
    ui->edtItemDescription->verticalScrollBar()->setValue(0);
}

// Overwrites every optional field of the selected item with the program's defaults, even where a
// default is empty. Title, description and date stay as they are. FeedChanged is not set here.
void TItemEditor::ApplyItemDefaults() {
    feed::TFeedItem* item = main_->Items().SelectedItem();
    if (!item) return;
    const core::TProgramSettings& settings = *core::Settings;
    item->Link = settings.DefItemLink;
    item->Author = settings.DefItemAuthor;
    item->Guid = settings.DefItemGuid;
    item->GuidIsPermaLink = settings.DefItemGuidIsPermaLink;
    item->Category = settings.DefItemCategory;
    item->CategoryDomain = settings.DefItemCategoryDomain;
    item->Source = settings.DefItemSource;
    item->SourceUrl = settings.DefItemSourceUrl;
    item->EnclosureUrl = settings.DefItemEnclosureUrl;
    item->EnclosureLength = settings.DefItemEnclosureLength;
    item->EnclosureType = settings.DefItemEnclosureType;
    item->Comments = settings.DefItemComments;
}

// The defaults of the open feed's entry in the list of known feeds win over
// the all-feeds defaults, group by group, where they are set.
void TItemEditor::ApplyFeedItemDefaults() {
    feed::TFeedItem* item = main_->Items().SelectedItem();
    const int entry = main_->Feeds().Form().lstFeeds->currentRow();
    // The feed's entry is the current line of the known-feeds list. With no line selected, or a
    // line outside the settings list, nothing is applied.
    if (!item || entry < 0 || entry >= static_cast<int>(core::Settings->Feeds.size())) return;
    const feed::TFeedInfo& info = *core::Settings->Feeds[static_cast<size_t>(entry)];
    if (!info.DefLink.empty()) item->Link = info.DefLink;
    if (!info.DefAuthor.empty()) item->Author = info.DefAuthor;
    // Each group is keyed on its first value. A DefCategoryDomain without a DefCategory leaves
    // both of the item's category fields untouched.
    if (!info.DefGuid.empty()) {
        item->Guid = info.DefGuid;
        item->GuidIsPermaLink = info.DefGuidIsPermaLink;
    }
    if (!info.DefCategory.empty()) {
        item->Category = info.DefCategory;
        item->CategoryDomain = info.DefCategoryDomain;
    }
    if (!info.DefSource.empty()) {
        item->Source = info.DefSource;
        item->SourceUrl = info.DefSourceUrl;
    }
    if (!info.DefEnclosureUrl.empty()) {
        item->EnclosureUrl = info.DefEnclosureUrl;
        item->EnclosureLength = info.DefEnclosureLength;
        item->EnclosureType = info.DefEnclosureType;
    }
    if (!info.DefComments.empty()) item->Comments = info.DefComments;
}

// --- Binding ------------------------------------------------------------------------------

TItemEditor::TItemEditor(QWidget* parent)
    : QTabWidget(parent), ui(std::make_unique<TItemEditorForm>()), fetches_(std::make_shared<EnclosureFetches>()) {
    ui->setupUi(this);
    // The threads reach the window only through this pointer, so setting it here is what lets
    // answers arrive.
    fetches_->Window = this;
}

// A question under way gives up within about a second; its thread must be
// gone before the window is.
TItemEditor::~TItemEditor() {
    std::unique_lock lock(fetches_->Mutex);
    // Clearing the pointer under the lock makes every running thread's give-up check return true,
    // and stops any further answer from being posted.
    fetches_->Window = nullptr;
    // The wait releases the mutex while it sleeps. Each thread's Ending lowers Running and
    // notifies.
    fetches_->Changed.wait(lock, [this] { return fetches_->Running == 0; });
}

void TItemEditor::Attach(TfrmMain* main) {
    main_ = main;
    // The podcast page writes into the item the editor is working on. With no item or no open feed
    // it gets an empty target, and each change it makes marks the feed as changed.
    podcast_ = new TPodcastPage(
        TPodcastPage::ItemRows(),
        [this] {
            feed::TFeedItem* item = main_->Items().EditedItem();
            if (!item || !core::CurrentFeed) return TPodcastPage::Target{};
            return TPodcastPage::Target{core::CurrentFeed->Channel.get(), &item->Extensions};
        },
        [] { core::FeedChanged = true; }, this);
    podcast_->setObjectName("tabItemsPodcast");
    addTab(podcast_, "Podcast");
    // The compound panels start closed; their summary fields stand in for them.
    for (QFrame* panel : {ui->pnlItemCategory, ui->pnlItemGuid, ui->pnlItemSource, ui->pnlItemEnclosure}) panel->hide();
    date_ = new TDatePanel(*main, DateTarget::Item,
                           {ui->edtItemPubDate, ui->calItemPubDate, ui->timItemPubDate, ui->btnItemTimePicker,
                            ui->btnItemPubDateSwitch, ui->btnItemSmartDate},
                           ui->tabItemsRequired, 67);
    // Connects the date panel's controls to this editor's handlers. It needs date_ to exist, so it
    // comes after the panel is made.
    BindDate();

    const std::vector<std::pair<TRichField*, void (TItemEditor::*)()>> exits = {
        {ui->edtItemTitle, &TItemEditor::edtItemTitleExit},
        {ui->edtItemDescription, &TItemEditor::edtItemDescriptionExit},
        {ui->edtItemLink, &TItemEditor::edtItemLinkExit},
        {ui->edtItemCategory, &TItemEditor::edtItemCategoryExit},
        {ui->edtItemCategoryDomain, &TItemEditor::edtItemCategoryDomainExit},
        {ui->edtItemGuid, &TItemEditor::edtItemGuidExit},
        {ui->edtItemSource, &TItemEditor::edtItemSourceExit},
        {ui->edtItemSourceUrl, &TItemEditor::edtItemSourceUrlExit},
        {ui->edtItemEnclosureUrl, &TItemEditor::edtItemEnclosureUrlExit},
        {ui->edtItemEnclosureLength, &TItemEditor::edtItemEnclosureLengthExit},
        {ui->edtItemEnclosureType, &TItemEditor::edtItemEnclosureTypeExit},
        {ui->edtItemAuthor, &TItemEditor::edtItemAuthorExit},
        {ui->edtItemComments, &TItemEditor::edtItemCommentsExit},
    };
    // Each field writes itself into the item when focus leaves it, through its Exited signal.
    for (const auto& [field, handler] : exits) connect(field, &TRichField::Exited, this, handler);
    connect(ui->chkItemGuidIsPermaLink, &QCheckBox::clicked, this, &TItemEditor::chkItemGuidIsPermaLinkClick);
    connect(ui->btnItemEnclosureFetch, &QToolButton::clicked, this, &TItemEditor::btnItemEnclosureFetchClick);

    // Each panel's summary is built from the fields' current texts, not from the item, so it also
    // reflects what has been typed and not yet left.
    editor::BindCompoundPanels<TItemEditor>(
        this, ui->tabItemsOptional,
        {{{ui->edtItemCategoryValues, ui->btnItemCategoryValues, ui->pnlItemCategory, ui->edtItemCategory,
           ui->btnItemCategoryClose},
          [this] { return feed::CategorySummary(FieldText(ui->edtItemCategory), FieldText(ui->edtItemCategoryDomain)); },
          &TItemEditor::edtItemCategoryValuesClick, &TItemEditor::edtItemCategoryValuesKeyPress,
          &TItemEditor::pnlItemCategoryExit},
         {{ui->edtItemGuidValues, ui->btnItemGuidValues, ui->pnlItemGuid, ui->edtItemGuid, ui->btnItemGuidClose},
          [this] {
              feed::TFeedItem parts;
              parts.Guid = FieldText(ui->edtItemGuid);
              parts.GuidIsPermaLink = ui->chkItemGuidIsPermaLink->isChecked() ? "true" : "false";
              return feed::GuidSummary(parts);
          },
          &TItemEditor::edtItemGuidValuesClick, &TItemEditor::edtItemGuidValuesKeyPress, &TItemEditor::pnlItemGuidExit},
         {{ui->edtItemSourceValues, ui->btnItemSourceValues, ui->pnlItemSource, ui->edtItemSource,
           ui->btnItemSourceClose},
          [this] {
              feed::TFeedItem parts;
              parts.Source = FieldText(ui->edtItemSource);
              parts.SourceUrl = FieldText(ui->edtItemSourceUrl);
              return feed::SourceSummary(parts);
          },
          &TItemEditor::edtItemSourceValuesClick, &TItemEditor::edtItemSourceValuesKeyPress,
          &TItemEditor::pnlItemSourceExit},
         // Left, the panel shows its three pairs as soon as any part is set,
         // not only with an address as when an item is shown.
         {{ui->edtItemEnclosureValues, ui->btnItemEnclosureValues, ui->pnlItemEnclosure, ui->edtItemEnclosureUrl,
           ui->btnItemEnclosureClose},
          [this] {
              feed::TFeedItem parts;
              parts.EnclosureUrl = FieldText(ui->edtItemEnclosureUrl);
              parts.EnclosureLength = FieldText(ui->edtItemEnclosureLength);
              parts.EnclosureType = FieldText(ui->edtItemEnclosureType);
              // With no part set the summary is empty, not a list of blank pairs.
              if (!feed::AnyAttributeSet(parts, feed::kEnclosureAttributes)) return std::string();
              std::vector<std::pair<const char*, std::string>> pairs;
              for (const auto& attribute : feed::kEnclosureAttributes)
                  pairs.emplace_back(attribute.Name, parts.*attribute.Member);
              return editor::PairsText(pairs);
          },
          &TItemEditor::edtItemEnclosureValuesClick, &TItemEditor::edtItemEnclosureValuesKeyPress,
          &TItemEditor::pnlItemEnclosureExit}},
        &TItemEditor::tabItemsOptionalMouseDown);
}

// --- Field exits --------------------------------------------------------------------------

bool TItemEditor::StoreItemValue(std::string feed::TFeedItem::*member, const std::string& value) {
    // Returns true only when a value was actually stored: with no edited item, or an equal value,
    // neither the item nor FeedChanged is touched.
    feed::TFeedItem* item = main_->Items().EditedItem();
    if (!item || item->*member == value) return false;
    item->*member = value;
    core::FeedChanged = true;
    return true;
}

void TItemEditor::edtItemTitleExit() {
    const std::string title = ExitValue(ui->edtItemTitle, ExitRule::Plain);
    if (!StoreItemValue(&feed::TFeedItem::Title, title)) return;
    // The list line is renamed only when the title really changed.
    main_->Items().RenameEditedLine(Text(title));
}

void TItemEditor::edtItemDescriptionExit() {
    feed::TFeedItem* item = main_->Items().EditedItem();
    if (!item) return;
    const std::string shown = FieldText(ui->edtItemDescription);
    // The field shows the description with its line breaks normalized. Comparing against that form
    // keeps merely showing and leaving the item from counting as a change.
    if (shown == core::NormalizeLineBreaks(item->Description)) return;
    StoreItemValue(&feed::TFeedItem::Description, shown);
}

void TItemEditor::edtItemLinkExit() {
    StoreItemValue(&feed::TFeedItem::Link, ExitValue(ui->edtItemLink, ExitRule::Trimmed));
}

void TItemEditor::edtItemCategoryExit() {
    StoreItemValue(&feed::TFeedItem::Category, ExitValue(ui->edtItemCategory, ExitRule::Trimmed));
}

void TItemEditor::edtItemCategoryDomainExit() {
    StoreItemValue(&feed::TFeedItem::CategoryDomain, ExitValue(ui->edtItemCategoryDomain, ExitRule::Trimmed));
}

void TItemEditor::edtItemGuidExit() {
    StoreItemValue(&feed::TFeedItem::Guid, ExitValue(ui->edtItemGuid, ExitRule::Trimmed));
}

void TItemEditor::edtItemSourceExit() {
    StoreItemValue(&feed::TFeedItem::Source, ExitValue(ui->edtItemSource, ExitRule::Trimmed));
}

void TItemEditor::edtItemSourceUrlExit() {
    StoreItemValue(&feed::TFeedItem::SourceUrl, ExitValue(ui->edtItemSourceUrl, ExitRule::Trimmed));
}

void TItemEditor::edtItemEnclosureUrlExit() {
    StoreItemValue(&feed::TFeedItem::EnclosureUrl, ExitValue(ui->edtItemEnclosureUrl, ExitRule::Trimmed));
}

void TItemEditor::edtItemEnclosureLengthExit() {
    // The length goes through the Number rule, unlike the other fields.
    StoreItemValue(&feed::TFeedItem::EnclosureLength, ExitValue(ui->edtItemEnclosureLength, ExitRule::Number));
}

void TItemEditor::edtItemEnclosureTypeExit() {
    StoreItemValue(&feed::TFeedItem::EnclosureType, ExitValue(ui->edtItemEnclosureType, ExitRule::Trimmed));
}

void TItemEditor::edtItemAuthorExit() {
    StoreItemValue(&feed::TFeedItem::Author, ExitValue(ui->edtItemAuthor, ExitRule::Trimmed));
}

void TItemEditor::edtItemCommentsExit() {
    StoreItemValue(&feed::TFeedItem::Comments, ExitValue(ui->edtItemComments, ExitRule::Trimmed));
}

// The tick is written as "true" or "false"; it does not count as a change of the feed.
void TItemEditor::chkItemGuidIsPermaLinkClick() {
    // Stored even when the box's state is unchanged, so the value takes its one spelling.
    if (feed::TFeedItem* item = main_->Items().EditedItem()) item->GuidIsPermaLink = ui->chkItemGuidIsPermaLink->isChecked() ? "true" : "false";
}

// --- Compound panels ------------------------------------------------------------------------

void TItemEditor::edtItemCategoryValuesClick() { editor::CompoundPanelOf(this, ui->pnlItemCategory)->Toggle(); }
// A click toggles the panel; a key press only opens it.
void TItemEditor::edtItemGuidValuesClick() { editor::CompoundPanelOf(this, ui->pnlItemGuid)->Toggle(); }
void TItemEditor::edtItemSourceValuesClick() { editor::CompoundPanelOf(this, ui->pnlItemSource)->Toggle(); }
void TItemEditor::edtItemEnclosureValuesClick() { editor::CompoundPanelOf(this, ui->pnlItemEnclosure)->Toggle(); }
void TItemEditor::edtItemCategoryValuesKeyPress() { editor::CompoundPanelOf(this, ui->pnlItemCategory)->Open(); }
void TItemEditor::edtItemGuidValuesKeyPress() { editor::CompoundPanelOf(this, ui->pnlItemGuid)->Open(); }
void TItemEditor::edtItemSourceValuesKeyPress() { editor::CompoundPanelOf(this, ui->pnlItemSource)->Open(); }
void TItemEditor::edtItemEnclosureValuesKeyPress() { editor::CompoundPanelOf(this, ui->pnlItemEnclosure)->Open(); }
// Each leave passes on the widget that now has focus.
void TItemEditor::pnlItemCategoryExit(QWidget* now) { editor::CompoundPanelOf(this, ui->pnlItemCategory)->Leave(now); }
void TItemEditor::pnlItemGuidExit(QWidget* now) { editor::CompoundPanelOf(this, ui->pnlItemGuid)->Leave(now); }
void TItemEditor::pnlItemSourceExit(QWidget* now) { editor::CompoundPanelOf(this, ui->pnlItemSource)->Leave(now); }
void TItemEditor::pnlItemEnclosureExit(QWidget* now) { editor::CompoundPanelOf(this, ui->pnlItemEnclosure)->Leave(now); }

// A mouse press on the page closes any open compound panel.
void TItemEditor::tabItemsOptionalMouseDown() {
    for (QFrame* panel : {ui->pnlItemCategory, ui->pnlItemGuid, ui->pnlItemSource, ui->pnlItemEnclosure}) {
        TCompoundPanel* compound = editor::CompoundPanelOf(this, panel);
        if (compound->IsOpen()) compound->Close();
    }
}

// --- The enclosure's length and type from its server ---------------------------------------

void TItemEditor::btnItemEnclosureFetchClick() {
    // The same button both starts and cancels: a second press while a question is running gives it
    // up.
    if (fetchRunning_) {
        CancelEnclosureFetch();
        return;
    }
    feed::TFeedItem* item = main_->Items().EditedItem();
    if (!item) return;
    // The address may still be in the typing: it is written first, as leaving it would.
    edtItemEnclosureUrlExit();
    editor::CompoundPanelOf(this, ui->pnlItemEnclosure)->RebuildSummary();
    const std::string url = FieldText(ui->edtItemEnclosureUrl);
    if (url.empty()) {
        main_->dlgMessage->Execute(
            TMsgKind::Warning, TMsgButtons::Ok,
            "Type the enclosure's address first; the server is then asked for its length and type.");
        return;
    }
    if (!feed::HasHttpScheme(url)) {
        main_->dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::Ok,
                                   "Only a web server can be asked about the enclosure: its address must start with "
                                   "http:// or https://.");
        return;
    }

    // Each question gets a new ticket, so answers to earlier questions can be recognized and
    // dropped.
    const uint64_t ticket = ++fetchTicket_;
    {
        std::lock_guard lock(fetches_->Mutex);
        // Counted before the thread starts, so a window closing at once still waits for it.
        ++fetches_->Running;
    }
    fetchRunning_ = true;
    fetchItem_ = item;
    fetchUrl_ = url;
    fetchCursor_ = std::make_unique<ui::WaitCursor>();
    // While asking, the button stays pressed, the wait cursor shows, and a program-wide event
    // filter watches for Esc.
    ui->btnItemEnclosureFetch->setCheckable(true);
    ui->btnItemEnclosureFetch->setChecked(true);
    qApp->installEventFilter(this);
    try {
        // The thread holds its own shared_ptr to the shared state, so the state outlives the
        // window if the thread ends after it.
        core::StartThread(0, core::ThreadPriority::Normal, [fetches = fetches_, url, ticket](int32_t) {
            // However the thread ends, the window hears of it and stops counting it.
            struct Ending {
                EnclosureFetches& fetches;
                // Runs however the lambda leaves, an exception included, so the destructor's wait
                // always ends.
                ~Ending() {
                    {
                        std::lock_guard lock(fetches.Mutex);
                        --fetches.Running;
                    }
                    fetches.Changed.notify_all();
                }
            } ending{*fetches};
            const feed::EnclosureInfo info =
                feed::AskEnclosureInfo(feed::CurrentHttpClient(), url, [&fetches = *fetches, ticket] {
                    std::lock_guard lock(fetches.Mutex);
                    // Polled during the request: the question is given up once the window is going
                    // or this ticket has been cancelled.
                    return fetches.Window == nullptr || ticket <= fetches.CancelledUpTo;
                });
            // The answer is posted under the lock, so the window cannot clear its pointer and
            // finish its destructor between the check and the post. Ending runs only after the
            // lock is released.
            std::lock_guard lock(fetches->Mutex);
            if (TItemEditor* window = fetches->Window)
                QMetaObject::invokeMethod(
                    window, [window, info, ticket] { window->EnclosureFetchDone(info, ticket); }, Qt::QueuedConnection);
        });
    } catch (...) {
        {
            // No thread was started, so the count raised for it is taken back by hand.
            std::lock_guard lock(fetches_->Mutex);
            --fetches_->Running;
        }
        EndEnclosureFetch();
        main_->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok,
                                   "The server could not be asked: no thread could be started.");
    }
}

void TItemEditor::CancelEnclosureFetch() {
    if (!fetchRunning_) return;
    {
        std::lock_guard lock(fetches_->Mutex);
        // Marks every ticket up to the current one as given up. The thread still runs until its
        // check notices.
        fetches_->CancelledUpTo = fetchTicket_;
    }
    // The window stops waiting right away. A late answer is dropped because fetchRunning_ is now
    // false.
    EndEnclosureFetch();
}

bool TItemEditor::EnclosureFetchRunning() const { return fetchRunning_; }

void TItemEditor::EndEnclosureFetch() {
    // fetchUrl_ is left as it is, because EnclosureFetchDone compares against it after calling
    // this.
    fetchRunning_ = false;
    fetchItem_ = nullptr;
    fetchCursor_.reset();
    ui->btnItemEnclosureFetch->setChecked(false);
    ui->btnItemEnclosureFetch->setCheckable(false);
    qApp->removeEventFilter(this);
}

void TItemEditor::EnclosureFetchDone(const feed::EnclosureInfo& info, uint64_t ticket) {
    // The answer to a question given up (cancelled, or asked again since) is dropped.
    if (!fetchRunning_ || ticket != fetchTicket_) return;
    // Read before EndEnclosureFetch clears fetchItem_.
    const bool sameItem = main_->Items().EditedItem() == fetchItem_;
    EndEnclosureFetch();
    if (info.Outcome == feed::EnclosureAnswer::Cancelled) return;
    // Neither the item nor its address changed while the server was asked.
    if (!sameItem || FieldText(ui->edtItemEnclosureUrl) != fetchUrl_) return;

    // The fields are filled as if typed and left, so the item, the feed's
    // changed state and the summary follow as they do for typing.
    if (!info.Type.empty()) {
        ui->edtItemEnclosureType->SetText(Text(info.Type));
        edtItemEnclosureTypeExit();
    }
    if (info.Length) {
        ui->edtItemEnclosureLength->SetText(QString::number(*info.Length));
        edtItemEnclosureLengthExit();
    }
    // Rebuilt once more, after both fields, so the summary shows the final pair.
    editor::CompoundPanelOf(this, ui->pnlItemEnclosure)->RebuildSummary();

    const QString address = Text(fetchUrl_);
    // Any other outcome, a full answer included, shows no message.
    if (info.Outcome == feed::EnclosureAnswer::NoAnswer)
        main_->dlgMessage->Execute(
            TMsgKind::Error, TMsgButtons::Ok,
            "The server did not answer with the enclosure's length and type.\n\n" + address + "\n" + Text(info.Error));
    else if (info.Outcome == feed::EnclosureAnswer::NoLength)
        main_->dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::Ok,
                                   "The server did not give the enclosure's length.\n\n" + address);
}

// Esc anywhere in the program gives up the question under way.
bool TItemEditor::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed only while a question runs, and Esc is consumed so no other widget
    // also acts on it.
    if (fetchRunning_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CancelEnclosureFetch();
        return true;
    }
    return QTabWidget::eventFilter(watched, event);
}

// --- The item's date -----------------------------------------------------------------------

void TItemEditor::BindDate() {
    // Hands the date panel one callback for each control event, in the order its Bind expects.
    date_->Bind({[this] { edtItemPubDateExit(); }, [this] { btnItemPubDateSwitchClick(); },
                 [this] { btnItemSmartDateClick(); }, [this] { calItemPubDateEnter(); },
                 [this] { calItemPubDateExit(); }, [this] { timItemPubDateEnter(); }, [this] { timItemPubDateExit(); },
                 [this] { timItemPubDateButtonClick(); }, [this] { btnItemTimeOkClick(); },
                 [this](int key) { calItemPubDateKeyPress(key); }, [this](int key) { timItemPubDateKeyPress(key); },
                 [this] { spnItemTimeHourUpButtonClick(); }, [this] { spnItemTimeHourDownButtonClick(); },
                 [this] { spnItemTimeMinuteUpButtonClick(); }, [this] { spnItemTimeMinuteDownButtonClick(); },
                 [this] { spnItemTimeSecondUpButtonClick(); }, [this] { spnItemTimeSecondDownButtonClick(); },
                 [this] { spnItemTimeAmPmUpButtonClick(); }, [this] { spnItemTimeAmPmDownButtonClick(); },
                 [this] { edtItemTimeHourChange(); }, [this] { edtItemTimeMinuteChange(); },
                 [this] { edtItemTimeSecondChange(); }, [this] { edtItemTimeAmPmChange(); }});
}

using TimePart = TDatePanel::TimePart;
void TItemEditor::btnItemPubDateSwitchClick() { date_->SwitchDateMode(); }
void TItemEditor::btnItemSmartDateClick() { date_->SmartDateClick(); }
void TItemEditor::edtItemPubDateExit() { date_->PubDateTextExit(); }
void TItemEditor::calItemPubDateEnter() { date_->PickerEnter(); }
void TItemEditor::calItemPubDateExit() { date_->PickerExit(); }
// The same key handler serves both fields; the flag tells it whether the key came from the time
// field.
void TItemEditor::calItemPubDateKeyPress(int key) { date_->DateKeyPress(false, key); }
void TItemEditor::timItemPubDateEnter() { date_->TimeFieldEnter(); }
void TItemEditor::timItemPubDateExit() { date_->TimeFieldExit(); }
void TItemEditor::timItemPubDateKeyPress(int key) { date_->DateKeyPress(true, key); }
void TItemEditor::timItemPubDateButtonClick() { date_->TimePickerButtonClick(); }
void TItemEditor::spnItemTimeHourUpButtonClick() { date_->StepTimePart(TimePart::Hour, 1); }
void TItemEditor::spnItemTimeHourDownButtonClick() { date_->StepTimePart(TimePart::Hour, -1); }
void TItemEditor::spnItemTimeMinuteUpButtonClick() { date_->StepTimePart(TimePart::Minute, 1); }
void TItemEditor::spnItemTimeMinuteDownButtonClick() { date_->StepTimePart(TimePart::Minute, -1); }
void TItemEditor::spnItemTimeSecondUpButtonClick() { date_->StepTimePart(TimePart::Second, 1); }
void TItemEditor::spnItemTimeSecondDownButtonClick() { date_->StepTimePart(TimePart::Second, -1); }
void TItemEditor::spnItemTimeAmPmUpButtonClick() { date_->StepTimePart(TimePart::AmPm, 1); }
void TItemEditor::spnItemTimeAmPmDownButtonClick() { date_->StepTimePart(TimePart::AmPm, -1); }
// Every time part reports the same change, and the date panel works out which part was changed.
void TItemEditor::edtItemTimeHourChange() { date_->TimePartChanged(); }
void TItemEditor::edtItemTimeMinuteChange() { date_->TimePartChanged(); }
void TItemEditor::edtItemTimeSecondChange() { date_->TimePartChanged(); }
void TItemEditor::edtItemTimeAmPmChange() { date_->TimePartChanged(); }
// OK ends the time editing the same way as leaving the time field.
void TItemEditor::btnItemTimeOkClick() { date_->TimeFieldExit(); }
