#pragma once
// What the channel and item editors share: the text a field keeps when it is
// left, the compound elements shown as one summary line with a floating panel
// for their parts, and a small event hook for controls the window does not own
// by class.

#include <QObject>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QEvent;
class QFrame;
class QToolButton;
class QWidget;
class TRichField;

namespace editor {

// How a field's text becomes the model's value when the field is left.
enum class ExitRule {
    Plain,    // as typed
    Trimmed,  // without leading and trailing blanks and control characters
    Number,   // trimmed, then the unsigned decimal number (empty stays empty)
};

// The decimal text of the absolute value of an integer text; "0" for a text
// that is no integer in the 64-bit range; an empty text stays empty.
std::string NumberText(std::string_view trimmed);

// Applies the rule to the field: the field shows the result when the rule
// changed its text. Returns the value for the model (UTF-8).
std::string ExitValue(TRichField* field, ExitRule rule);

// Pairs of a compound summary written as `name="value"`, two blanks apart.
std::string PairsText(const std::vector<std::pair<const char*, std::string>>& pairs);

// Calls a function for the events of every object it watches; when the
// function returns true the event is eaten.
class TEventHook : public QObject {
    Q_OBJECT
public:
    using Filter = std::function<bool(QObject* watched, QEvent* event)>;
    TEventHook(QObject* parent, Filter filter);
    void Watch(QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Filter filter_;
};

// A compound element: a read-only summary line with a button at its right,
// and a panel with one field per part that floats over the fields below the
// line. The panel is a child of the sub-page it floats in.
class TCompoundPanel : public QObject {
    Q_OBJECT
public:
    struct Parts {
        TRichField* Summary;
        QToolButton* Button;
        QFrame* Panel;
        QWidget* FirstField;
        QToolButton* CloseButton;
    };
    // `summaryText` builds the summary line from the texts of the panel's fields.
    TCompoundPanel(const Parts& parts, std::function<std::string()> summaryText, QObject* parent);

    bool IsOpen() const;
    // Click on the summary or its button: an open panel closes, a closed one
    // opens with its first field focused.
    void Toggle();
    // Shows the panel under its summary and gives its first field the focus.
    void Open();
    // The focus left the panel for the control `now`: the summary is
    // rebuilt; unless the focus went to the summary itself, the panel closes,
    // and a panel left with Tab or Shift+Tab hands the focus to its summary.
    void Leave(QWidget* now);
    // Rebuilds the summary and hides the panel; a panel that held the focus
    // gives it to its summary first, so its field is written before.
    void Close();
    void RebuildSummary();
    // Puts the panel 10 pixels right of the summary's left edge, just below
    // it, no wider than the sub-page.
    void Place();

    TRichField* Summary() const { return parts_.Summary; }
    QFrame* Panel() const { return parts_.Panel; }

signals:
    // The summary or its button was clicked.
    void Clicked();
    // A key was typed into the summary (it is not typed).
    void KeyTyped();
    // The focus left the panel for another control of the window.
    void Left(QWidget* now);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusChanged(QWidget* old, QWidget* now);
    bool Holds(const QWidget* widget) const;

    Parts parts_;
    std::function<std::string()> summaryText_;
    bool leftByTab_ = false;
    bool awayFromPanel_ = false;  // the focus left the panel for nowhere or another window
};

// Runs `press` for a mouse press on `page` that is not inside one of its open `panels`.
void WatchPanelBackground(QObject* owner, QWidget* page, const std::vector<QFrame*>& panels,
                          std::function<void()> press);

// The compound panel of `owner` whose floating part is `panel`.
TCompoundPanel* CompoundPanelOf(const QObject* owner, const QFrame* panel);

// How an editor's compound panel is made and which of its handlers the
// panel's clicks, typed keys and exits reach.
template <class Editor>
struct TCompoundBinding {
    TCompoundPanel::Parts Parts;
    std::function<std::string()> Summary;
    void (Editor::*Click)();
    void (Editor::*KeyPress)();
    void (Editor::*Exit)(QWidget*);
};

// Makes the compound panels of an editor's "Optional" page `page`; a press
// on the page's background outside the open panels runs `backgroundPress`.
template <class Editor>
void BindCompoundPanels(Editor* editor, QWidget* page, const std::vector<TCompoundBinding<Editor>>& bindings,
                        void (Editor::*backgroundPress)()) {
    std::vector<QFrame*> panels;
    for (const TCompoundBinding<Editor>& binding : bindings) {
        auto* panel = new TCompoundPanel(binding.Parts, binding.Summary, editor);
        QObject::connect(panel, &TCompoundPanel::Clicked, editor, binding.Click);
        QObject::connect(panel, &TCompoundPanel::KeyTyped, editor, binding.KeyPress);
        QObject::connect(panel, &TCompoundPanel::Left, editor, binding.Exit);
        panels.push_back(binding.Parts.Panel);
    }
    WatchPanelBackground(editor, page, panels, [editor, backgroundPress] { (editor->*backgroundPress)(); });
}

}  // namespace editor
