#include "TfrmSearch.h"

#include <QCheckBox>
#include <QFrame>
#include <QHideEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "TfrmMain.h"
#include "channel/TChannelEditor.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "core/TextHelpers.h"
#include "dates/TDatePanel.h"
#include "feed/FeedModel.h"
#include "items/TItemEditor.h"
#include "ui/BusyGuards.h"
#include "ui/EditPopup.h"
#include "ui/TextField.h"
#include "ui/WindowPlace.h"
#include "ui_TfrmSearch.h"

namespace {

struct FieldCode {
    int Code;
    const char* Name;
};

// The fields searched, in search order within each scope.
constexpr std::array<FieldCode, 41> kFields = {{
    {1, "edtFeedTitle"},
    {2, "edtFeedDescription"},
    {3, "edtFeedLink"},
    {4, "edtFeedPubDate"},
    {5, "edtFeedCategory"},
    {6, "edtFeedCategoryDomain"},
    {7, "edtFeedCloudDomain"},
    {8, "edtFeedCloudPort"},
    {9, "edtFeedCloudPath"},
    {10, "edtFeedCloudRegisterProcedure"},
    {11, "edtFeedCloudProtocol"},
    {12, "edtFeedTextInputTitle"},
    {13, "edtFeedTextInputDescription"},
    {14, "edtFeedTextInputName"},
    {15, "edtFeedTextInputLink"},
    {16, "edtFeedWebmaster"},
    {17, "edtFeedManagingEditor"},
    {18, "edtFeedCopyright"},
    {19, "edtFeedRating"},
    {20, "edtFeedDocs"},
    {21, "edtFeedTtl"},
    {30, "edtItemTitle"},
    {31, "edtItemDescription"},
    {32, "edtItemLink"},
    {33, "edtItemPubDate"},
    {34, "edtItemCategory"},
    {35, "edtItemCategoryDomain"},
    {36, "edtItemGuid"},
    {37, "edtItemSource"},
    {38, "edtItemSourceUrl"},
    {39, "edtItemEnclosureUrl"},
    {40, "edtItemEnclosureLength"},
    {41, "edtItemEnclosureType"},
    {42, "edtItemAuthor"},
    {43, "edtItemComments"},
    {50, "edtImageTitle"},
    {51, "edtImageDescription"},
    {52, "edtImageLink"},
    {53, "edtImageUrl"},
    {54, "edtImageWidth"},
    {55, "edtImageHeight"},
}};

// The item fields with the values they show.
struct ItemValue {
    int Code;
    std::string feed::TFeedItem::*Member;
};
constexpr std::array<ItemValue, 14> kItemValues = {{
    {30, &feed::TFeedItem::Title},
    {31, &feed::TFeedItem::Description},
    {32, &feed::TFeedItem::Link},
    {33, &feed::TFeedItem::PubDate},
    {34, &feed::TFeedItem::Category},
    {35, &feed::TFeedItem::CategoryDomain},
    {36, &feed::TFeedItem::Guid},
    {37, &feed::TFeedItem::Source},
    {38, &feed::TFeedItem::SourceUrl},
    {39, &feed::TFeedItem::EnclosureUrl},
    {40, &feed::TFeedItem::EnclosureLength},
    {41, &feed::TFeedItem::EnclosureType},
    {42, &feed::TFeedItem::Author},
    {43, &feed::TFeedItem::Comments},
}};
constexpr int kDescriptionField = 31;
constexpr int kPubDateField = 33;

constexpr int kFirstFeedField = 1, kLastFeedField = 21;
constexpr int kFirstItemField = 30, kLastItemField = 43;
constexpr int kFirstImageField = 50, kLastImageField = 55;

// The pop-out panels of the main window's editors, with the handler that opens each.
struct PanelOpener {
    const char* Panel;
    std::function<void(TfrmMain&)> Open;
};
const std::array<PanelOpener, 7>& Panels() {
    static const std::array<PanelOpener, 7> panels = {{
        {"pnlFeedCategory", [](TfrmMain& main) { main.Channel().edtFeedCategoryValuesClick(); }},
        {"pnlFeedCloud", [](TfrmMain& main) { main.Channel().edtFeedCloudValuesClick(); }},
        {"pnlFeedTextInput", [](TfrmMain& main) { main.Channel().edtFeedTextInputValuesClick(); }},
        {"pnlItemCategory", [](TfrmMain& main) { main.ItemEditor().edtItemCategoryValuesClick(); }},
        {"pnlItemGuid", [](TfrmMain& main) { main.ItemEditor().edtItemGuidValuesClick(); }},
        {"pnlItemSource", [](TfrmMain& main) { main.ItemEditor().edtItemSourceValuesClick(); }},
        {"pnlItemEnclosure", [](TfrmMain& main) { main.ItemEditor().edtItemEnclosureValuesClick(); }},
    }};
    return panels;
}

// The text with the letters A to Z lower-cased; every other character stays,
// so positions in the result are positions in the text.
QString LowerAZ(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

}  // namespace

// The main window's fields and item list, looked up by name once per command.
struct TfrmSearch::Targets {
    std::array<QPointer<TRichField>, kLastImageField + 1> Fields{};
    QPointer<QListWidget> Items;
};

TfrmSearch::TfrmSearch(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmSearch>()) {
    ui->setupUi(this);
    dlgMessage = new TMessageDialog(this);
    new TEditPopup(this);
    for (TRichField* field : {ui->edtFind, ui->edtReplace}) {
        field->SetMode(FieldMode::SingleLine);
        field->installEventFilter(this);
    }
    connect(ui->chkItems, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) ui->chkAll->setChecked(false);
        ui->chkAll->setEnabled(on);
    });
    connect(ui->btnFind, &QPushButton::clicked, this, &TfrmSearch::btnFindClick);
    connect(ui->btnReplace, &QPushButton::clicked, this, &TfrmSearch::btnReplaceClick);
    connect(ui->btnReplaceAll, &QPushButton::clicked, this, &TfrmSearch::btnReplaceAllClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &TfrmSearch::btnCloseClick);
    setFixedSize(330, 242);
}

TfrmSearch::~TfrmSearch() = default;

const char* TfrmSearch::FieldName(int code) {
    for (const FieldCode& field : kFields)
        if (field.Code == code) return field.Name;
    return nullptr;
}

// --- Showing and closing -----------------------------------------------------------------

void TfrmSearch::ShowSearch() {
    PlaceWindow();
    const QTabWidget* pages = frmMain ? frmMain->findChild<QTabWidget*>(QStringLiteral("pgcMain")) : nullptr;
    const QString page = pages && pages->currentWidget() ? pages->currentWidget()->objectName() : QString();
    ui->chkFeed->setChecked(page == QLatin1String("tabFeeds"));
    ui->chkItems->setChecked(page == QLatin1String("tabItems"));
    ui->chkImage->setChecked(page == QLatin1String("tabImages"));
    ui->chkAll->setChecked(false);
    ui->chkAll->setEnabled(ui->chkItems->isChecked());
    ui->chkFreezeDates->setChecked(core::CurrentFeed && !core::CurrentFeed->FeedInfo->AutoPubDate);
    SearchField = 1;
    SearchPos = 1;
    LastFound = false;
    show();
    raise();
    activateWindow();
    ui->edtFind->setFocus(Qt::OtherFocusReason);
}

void TfrmSearch::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui->edtFind->setFocus(Qt::ActiveWindowFocusReason);
}

// Coming back to the window, the user types the next text to find.
void TfrmSearch::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && ui->btnFind->isEnabled())
        ui->edtFind->setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmSearch::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) StoreWindowPlace();
    QDialog::hideEvent(event);
}

void TfrmSearch::PlaceWindow() {
    if (!core::Settings) return;
    ui::RestoreWindowPlace(this, core::Settings->Place("search"));
}

void TfrmSearch::StoreWindowPlace() {
    if (core::Settings) ui::StoreWindowPlace(this, core::Settings->Place("search"));
}

bool TfrmSearch::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the Find or Replace field presses the default button.
    if (event->type() == QEvent::KeyPress && (watched == ui->edtFind || watched == ui->edtReplace)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ControlModifier)) {
            if (ui->btnFind->isEnabled()) ui->btnFind->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- Commands ----------------------------------------------------------------------------------

template <typename Command>
void TfrmSearch::Busy(Command command) {
    if (!frmMain) return;
    Targets targets;
    for (const FieldCode& field : kFields)
        targets.Fields[static_cast<size_t>(field.Code)] = frmMain->findChild<TRichField*>(QLatin1String(field.Name));
    targets.Items = frmMain->findChild<QListWidget*>(QStringLiteral("lstItems"));
    targets_ = &targets;
    {
        const ui::WaitCursor wait;
        const ui::DisabledWhile find(ui->btnFind), replace(ui->btnReplace), replaceAll(ui->btnReplaceAll),
            close(ui->btnClose);
        command();
    }
    targets_ = nullptr;
}

void TfrmSearch::btnFindClick() {
    Busy([this] {
        ReplaceMode = false;
        SilentSearch = false;
        if (LastFound) {
            NewSearch = false;
            ++SearchPos;  // past the match shown
        } else {
            NewSearch = true;
        }
        LastFound = SearchStep();
    });
    if (!LastFound) dlgMessage->Execute(TMsgKind::Information, TMsgButtons::Ok, QStringLiteral("Done searching."));
}

void TfrmSearch::btnReplaceClick() {
    Busy([this] {
        SilentSearch = false;
        ReplaceCount = 0;
        if (LastFound) {
            ReplaceMode = true;
            NewSearch = false;
        } else {
            NewSearch = true;
            ReplaceMode = false;
        }
        LastFound = SearchStep();
        // Nothing follows the match just replaced: the next press starts again
        // and shows a match before it replaces one.
        if (stepReplaced_ && !nextFound_) LastFound = false;
    });
    if (!LastFound && !stepReplaced_)
        dlgMessage->Execute(TMsgKind::Information, TMsgButtons::Ok, QStringLiteral("Done searching."));
}

void TfrmSearch::btnReplaceAllClick() {
    Busy([this] {
        NewSearch = true;
        ReplaceMode = true;
        SilentSearch = true;
        ReplaceCount = 0;
        // Each step replaces one match and finds the next; the run ends when
        // no match follows, so text just inserted is never searched again.
        while (SearchStep() && stepReplaced_ && nextFound_) {
            ReplaceMode = true;
            NewSearch = false;
        }
        SilentSearch = false;
        ReplaceMode = false;
        LastFound = false;
        if (partialItem_) SelectItem(targets_->Items ? targets_->Items->currentRow() : 0);
    });
    dlgMessage->Execute(TMsgKind::Information, TMsgButtons::Ok,
                        QStringLiteral("Done searching. Replaced ") + QString::number(ReplaceCount) +
                            QStringLiteral(" items."));
}

void TfrmSearch::btnCloseClick() { close(); }

// --- Searching -----------------------------------------------------------------------------------

bool TfrmSearch::SearchStep() {
    FindText = LowerAZ(ui->edtFind->Text());
    ReplaceText = ui->edtReplace->Text();

    // Replacements committed with the dates frozen do not move the channel's date.
    feed::TFeed* frozen = nullptr;
    bool savedAutoPubDate = false;
    if (ui->chkFreezeDates->isChecked() && !stepRunning_ && core::CurrentFeed) {
        frozen = core::CurrentFeed.get();
        savedAutoPubDate = frozen->FeedInfo->AutoPubDate;
        frozen->FeedInfo->AutoPubDate = false;
    }
    const bool outer = !stepRunning_;
    stepRunning_ = true;

    if (NewSearch) {
        SearchField = 0;
        SearchPos = 1;
        SearchItem = 0;
    }
    const bool replacing = ReplaceMode;
    bool found = false;
    // A scope is searched while the step has not passed its last field.
    if (ui->chkFeed->isChecked() && SearchField <= kLastFeedField)
        found = SearchScope(kFirstFeedField, kLastFeedField);
    if (!found && ui->chkItems->isChecked() && SearchField <= kLastItemField) found = SearchItems();
    if (!found && ui->chkImage->isChecked() && SearchField <= kLastImageField)
        found = SearchScope(kFirstImageField, kLastImageField);

    bool next = true;
    if (found && replacing) {
        // The match is replaced: find and show the next one without replacing it.
        NewSearch = false;
        ReplaceMode = false;
        next = SearchStep();
    }

    if (outer) {
        stepRunning_ = false;
        stepReplaced_ = found && replacing;
        nextFound_ = next;
    }
    if (frozen && core::CurrentFeed.get() == frozen) frozen->FeedInfo->AutoPubDate = savedAutoPubDate;
    return found;
}

bool TfrmSearch::SearchScope(int first, int last) {
    for (const FieldCode& field : kFields) {
        if (field.Code < first || field.Code > last || field.Code < SearchField) continue;
        // Fields left unfilled hold another item's values.
        if (partialItem_ && field.Code >= kFirstItemField && field.Code <= kLastItemField &&
            !(itemFields_ & (1u << (field.Code - kFirstItemField))))
            continue;
        SearchField = field.Code;
        if (SearchEdit(field.Code)) return true;
    }
    return false;
}

bool TfrmSearch::SearchItems() {
    QListWidget* list = targets_ ? targets_->Items.data() : nullptr;
    if (!list || !core::CurrentFeed) return false;
    const int count = static_cast<int>(core::CurrentFeed->Channel->Items.size());
    const bool all = ui->chkAll->isChecked();
    while (true) {
        if (all) {
            if (SearchItem < 0 || SearchItem >= count) break;
            if (list->currentRow() != SearchItem) {
                // An item none of whose values holds the text is passed over unshown.
                const uint32_t fields =
                    MatchingItemFields(*core::CurrentFeed->Channel->Items[static_cast<size_t>(SearchItem)]);
                if (fields == 0) {
                    SearchField = kFirstItemField;
                    SearchPos = 1;
                    ++SearchItem;
                    continue;
                }
                if (SilentSearch) FillItemFields(SearchItem, fields);
                else SelectItem(SearchItem);
            }
        } else {
            SearchItem = list->currentRow();
            if (SearchItem < 0) break;
        }
        if (SearchScope(kFirstItemField, kLastItemField)) return true;
        SearchField = kFirstItemField;
        SearchPos = 1;
        if (!all) break;
        ++SearchItem;
    }
    SearchField = kLastItemField;
    if (all) {
        if (count > 0 && list->currentRow() != 0) SelectItem(0);
    } else {
        SearchItem = 0;
    }
    return false;
}

// Selects the line and fills the item page from it. The list's own selection
// handler is kept out: it disables the whole page around the filling and moves
// the focus, which makes a walk over thousands of items crawl.
// The item page shows each value as the item holds it, the description with
// its line breaks normalised (which never makes a match: the find text holds
// no line break); so a field can match only where its value holds the text.
uint32_t TfrmSearch::MatchingItemFields(const feed::TFeedItem& item) const {
    uint32_t fields = 0;
    if (FindText.isEmpty()) return fields;
    for (const ItemValue& value : kItemValues) {
        const std::string& text = item.*value.Member;
        if (!text.empty() && LowerAZ(QString::fromStdString(text)).contains(FindText))
            fields |= 1u << (value.Code - kFirstItemField);
    }
    return fields;
}

// Replace All fills only the fields that can match, as the item page shows
// them; the whole page is filled for the item selected at the end.
void TfrmSearch::FillItemFields(int index, uint32_t fields) {
    QListWidget* list = targets_ ? targets_->Items.data() : nullptr;
    if (!list || !frmMain) return;
    {
        const QSignalBlocker quiet(list->selectionModel());
        list->setCurrentRow(index);
    }
    const feed::TFeedItem& item = *core::CurrentFeed->Channel->Items[static_cast<size_t>(index)];
    for (const ItemValue& value : kItemValues) {
        if (!(fields & (1u << (value.Code - kFirstItemField)))) continue;
        const std::string& text = item.*value.Member;
        if (value.Code == kPubDateField) {
            frmMain->ItemEditor().Date().Show(text);
        } else if (TRichField* field = targets_->Fields[static_cast<size_t>(value.Code)].data()) {
            field->SetText(QString::fromStdString(value.Code == kDescriptionField ? core::NormalizeLineBreaks(text) : text));
        }
    }
    partialItem_ = true;
    itemFields_ = fields;
}

void TfrmSearch::SelectItem(int index) {
    QListWidget* list = targets_ ? targets_->Items.data() : nullptr;
    if (!list || !frmMain) return;
    {
        const QSignalBlocker quiet(list->selectionModel());
        list->setCurrentRow(index);
    }
    list->viewport()->update();
    frmMain->ItemEditor().ShowItem();
    partialItem_ = false;
}

bool TfrmSearch::SearchEdit(int code) {
    TRichField* edit = targets_ ? targets_->Fields[static_cast<size_t>(code)].data() : nullptr;
    if (!edit || FindText.isEmpty()) {
        SearchPos = 1;
        return false;
    }
    const QString text = edit->toPlainText();
    const int from = SearchPos - 1;
    const qsizetype at = from <= text.size() ? LowerAZ(text).indexOf(FindText, from) : -1;
    if (at < 0) {
        SearchPos = 1;
        return false;
    }
    const int p = static_cast<int>(at);
    SearchPos = p + 1;
    if (!SilentSearch) {
        BringIntoView(edit);
        edit->setFocus(Qt::OtherFocusReason);
    }
    // Replace All selects nothing on the way: it works on the document alone,
    // which spares laying out a caret for every match.
    QTextCursor cursor(edit->document());
    cursor.setPosition(p);
    cursor.setPosition(p + static_cast<int>(FindText.size()), QTextCursor::KeepAnchor);
    if (!SilentSearch) edit->setTextCursor(cursor);
    if (ReplaceMode) {
        cursor.insertText(ReplaceText);
        if (!SilentSearch) edit->setTextCursor(cursor);
        // Written as the user's typing would be: the field's exit handling.
        emit edit->Exited();
        SearchPos = p + 1 + static_cast<int>(ReplaceText.size());
        ++ReplaceCount;
    }
    if (!SilentSearch) edit->ensureCursorVisible();
    return true;
}

void TfrmSearch::BringIntoView(TRichField* field) {
    if (!frmMain) return;
    std::vector<QWidget*> chain;  // the field's containers, the outermost first
    for (QWidget* w = field; w && w != frmMain; w = w->parentWidget()) chain.insert(chain.begin(), w);
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        auto* stack = qobject_cast<QStackedWidget*>(chain[i]);
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->currentWidget() != chain[i + 1]) tabs->setCurrentWidget(chain[i + 1]);
    }
    for (QWidget* w : chain) {
        if (!w->isHidden()) continue;
        for (const PanelOpener& panel : Panels())
            if (w->objectName() == QLatin1String(panel.Panel)) panel.Open(*frmMain);
    }
}
