/*
 * Supplies what the feed editors share: turning a left field's text into a model value, summary
 * text for compound elements, a generic event filter, and the floating panel behind each compound
 * summary. TCompoundPanel watches the summary, its viewport, every widget inside the panel and the
 * widgets from the summary up to the sub-page. It turns their key, mouse, focus and geometry
 * events into its Clicked, KeyTyped and Left signals, and it re-places the open panel when that
 * geometry changes. The editor connects those signals to its own handlers, which call back Toggle,
 * Open and Leave.
 */
#include "EditorFields.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "feed/text/TextRoutines.h"
#include "ui/TextField.h"

namespace editor {

std::string NumberText(std::string_view trimmed) {
    if (trimmed.empty()) return {};
    size_t at = 0;
    if (trimmed[0] == '-' || trimmed[0] == '+') ++at;
    // A lone sign gives "0", as does any character that is not a digit: "12a" and "1.5" give "0",
    // while "-42" gives "42" and "+007" gives "7".
    if (at == trimmed.size()) return "0";
    const bool negative = trimmed[0] == '-';
    // The magnitude may reach 2^63 for a negative number.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    for (; at < trimmed.size(); ++at) {
        const char c = trimmed[at];
        if (c < '0' || c > '9') return "0";
        const auto digit = static_cast<uint64_t>(c - '0');
        // Rejects the overflow before it happens. With limit 9223372036854775807 and magnitude
        // 922337203685477580, digit 7 passes because (limit - 7) / 10 equals the magnitude, but
        // digit 8 fails. So "9223372036854775808" gives "0", while "-9223372036854775808" passes.
        if (magnitude > (limit - digit) / 10) return "0";
        magnitude = magnitude * 10 + digit;
    }
    return std::to_string(magnitude);
}

std::string ExitValue(TRichField* field, ExitRule rule) {
    const QString text = field->Text();
    std::string value = text.toStdString();
    // Plain leaves both the text and the field untouched.
    if (rule == ExitRule::Plain) return value;
    value = std::string(feed::TrimControls(value));
    if (rule == ExitRule::Number) value = NumberText(value);
    const QString shown = QString::fromStdString(value);
    // The field is rewritten only when trimming or the number rule changed the text; a field whose
    // text is already in that form keeps it as it is.
    if (shown != text) field->SetText(shown);
    return value;
}

std::string PairsText(const std::vector<std::pair<const char*, std::string>>& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty()) out += "  ";
        out += name;
        out += "=\"";
        out += value;
        out += '"';
    }
    return out;
}

// --- Event hook ------------------------------------------------------------------------

TEventHook::TEventHook(QObject* parent, Filter filter) : QObject(parent), filter_(std::move(filter)) {}

void TEventHook::Watch(QObject* object) { object->installEventFilter(this); }

bool TEventHook::eventFilter(QObject* watched, QEvent* event) { return filter_(watched, event); }

// --- Compound panel ----------------------------------------------------------------------

TCompoundPanel::TCompoundPanel(const Parts& parts, std::function<std::string()> summaryText, QObject* parent)
    : QObject(parent), parts_(parts), summaryText_(std::move(summaryText)) {
    TRichField* summary = parts_.Summary;
    summary->setReadOnly(true);
    summary->installEventFilter(this);
    summary->viewport()->installEventFilter(this);
    connect(parts_.Button, &QToolButton::clicked, this, &TCompoundPanel::Clicked);
    connect(parts_.CloseButton, &QToolButton::clicked, this, &TCompoundPanel::Close);
    connect(qApp, &QApplication::focusChanged, this, &TCompoundPanel::FocusChanged);
    // Every widget of the panel is watched, so a focus-out from any of them records whether Tab or
    // Shift+Tab moved the focus.
    for (QWidget* child : parts_.Panel->findChildren<QWidget*>()) child->installEventFilter(this);

    // Moving or resizing the sub-page, or anything between it and the summary
    // (a scrolled page), moves the summary: the open panel follows.
    QWidget* page = parts_.Panel->parentWidget();
    for (QWidget* w = summary->parentWidget(); w && w != page; w = w->parentWidget()) w->installEventFilter(this);
    page->installEventFilter(this);
}

bool TCompoundPanel::IsOpen() const { return parts_.Panel->isVisibleTo(parts_.Panel->parentWidget()); }

bool TCompoundPanel::Holds(const QWidget* widget) const {
    return widget && (widget == parts_.Panel || parts_.Panel->isAncestorOf(widget));
}

void TCompoundPanel::Toggle() {
    if (IsOpen()) Close();
    else Open();
}

void TCompoundPanel::Open() {
    Place();
    parts_.Panel->show();
    parts_.Panel->raise();
    parts_.FirstField->setFocus(Qt::OtherFocusReason);
}

void TCompoundPanel::Leave(QWidget* now) {
    RebuildSummary();
    if (now == parts_.Summary) return;
    // Copied before hiding, because eventFilter rewrites leftByTab_ on each focus-out from a panel
    // widget.
    const bool byTab = leftByTab_;
    parts_.Panel->hide();
    if (byTab) parts_.Summary->setFocus(Qt::OtherFocusReason);
}

void TCompoundPanel::Close() {
    if (Holds(QApplication::focusWidget())) parts_.Summary->setFocus(Qt::OtherFocusReason);
    RebuildSummary();
    parts_.Panel->hide();
}

void TCompoundPanel::RebuildSummary() { parts_.Summary->SetText(QString::fromStdString(summaryText_())); }

void TCompoundPanel::Place() {
    QFrame* panel = parts_.Panel;
    QWidget* page = panel->parentWidget();
    // Example: a page 400 wide, a summary at x 300 and 200 wide, and a panel minimum of 150. x
    // becomes 310 and the width shrinks to max(150, 90) = 150. That is still too wide at 310, so x
    // moves to 250 and the panel spans 250 to 400.
    const QPoint below = parts_.Summary->mapTo(page, QPoint(0, parts_.Summary->height()));
    const int minimum = panel->minimumSizeHint().width();
    int x = below.x() + 10;
    int width = std::max(minimum, parts_.Summary->width());
    if (x + width > page->width()) width = std::max(minimum, page->width() - x);
    if (x + width > page->width()) x = std::max(0, page->width() - width);
    width = std::min(width, page->width());
    panel->setGeometry(x, below.y(), width, panel->sizeHint().height());
}

// Focus that goes nowhere (a command committing the field, another program
// activated, the window closing) or into another of our windows is not leaving
// the panel; it is left when the focus next lands in this window outside it.
void TCompoundPanel::FocusChanged(QWidget* old, QWidget* now) {
    // held: the focus is coming out of the panel now, or it earlier left the panel for nowhere or
    // another window and is not returning into it.
    const bool held = Holds(old) || (awayFromPanel_ && !Holds(now));
    if (!now || now->window() != parts_.Panel->window()) {
        awayFromPanel_ = held;
        return;
    }
    awayFromPanel_ = false;
    // Example: focus goes from a panel field to another program (now is null, so awayFromPanel_ is
    // set), then lands on a field outside the panel in this window, and Left is emitted then; had
    // it returned into the panel, nothing would be emitted.
    if (!held || Holds(now)) return;
    emit Left(now);
}

bool TCompoundPanel::eventFilter(QObject* watched, QEvent* event) {
    TRichField* summary = parts_.Summary;
    switch (event->type()) {
        case QEvent::KeyPress:
            if (watched == summary) {
                auto* key = static_cast<QKeyEvent*>(event);
                const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
                const bool navigation = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
                // A printable key without Ctrl, Alt or Meta is eaten, so the read-only summary
                // never receives it, and is reported as KeyTyped; Tab and shortcuts pass on.
                if (!command && !navigation && !key->text().isEmpty()) {
                    emit KeyTyped();
                    return true;
                }
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched == summary->viewport()) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                // Only a left-button release inside the viewport counts, so dragging off the
                // summary before releasing is no click.
                if (mouse->button() == Qt::LeftButton && summary->viewport()->rect().contains(mouse->position().toPoint()))
                    emit Clicked();
            }
            break;
        case QEvent::FocusOut: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (Holds(widget)) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                leftByTab_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
            }
            break;
        }
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            // Geometry changes of the summary's ancestors and of the sub-page re-place an open
            // panel; the panel's own moves, which Place itself causes, and those of its children
            // are ignored.
            if (IsOpen() && watched != parts_.Panel && !Holds(qobject_cast<QWidget*>(watched))) Place();
            break;
        default:
            break;
    }
    return false;
}

// --- Compound panels of an editor ----------------------------------------------------

TCompoundPanel* CompoundPanelOf(const QObject* owner, const QFrame* panel) {
    // Searches all descendants of owner; nullptr when none has that panel.
    for (TCompoundPanel* compound : owner->findChildren<TCompoundPanel*>())
        if (compound->Panel() == panel) return compound;
    return nullptr;
}

void WatchPanelBackground(QObject* owner, QWidget* page, const std::vector<QFrame*>& panels,
                          std::function<void()> press) {
    auto* background = new TEventHook(owner, [page, panels, press](QObject*, QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A press inside an open panel reaches the page too when nothing in the panel takes it.
            const QPoint at = page->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            // An open panel under the press keeps it from counting as a background press, and the
            // event is never eaten either way.
            for (QFrame* panel : panels)
                if (panel->isVisible() && panel->geometry().contains(at)) return false;
            press();
        }
        return false;
    });
    background->Watch(page);
}

}  // namespace editor
