#pragma once
// The text field of the HTML editor: a multi-line text field whose text
// carries formatting. The editor decides what a key, a click and a right
// click do before the field itself acts.

#include <functional>

#include "ui/TextField.h"

class QKeyEvent;
class QMouseEvent;

class THtmlEditField : public TRichField {
    Q_OBJECT

public:
    explicit THtmlEditField(QWidget* parent = nullptr);

    // Runs before the field handles a key; true when the key is used up.
    std::function<bool(QKeyEvent*)> BeforeKey;
    // Runs after a left or middle press has placed the caret.
    std::function<void()> AfterPress;
    // Shows the edit pop-up at a global position.
    std::function<void(const QPoint&)> Popup;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
