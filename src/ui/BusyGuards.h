#pragma once
// Guards for the length of a command: the hourglass, and a control disabled
// while the command works. Both come back when the guard ends, also when a
// step throws.

#include <QApplication>
#include <QWidget>

namespace ui {

// The hourglass for the life of the object.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A widget disabled for the life of the object.
class DisabledWhile {
public:
    explicit DisabledWhile(QWidget* widget) : widget_(widget) { widget_->setEnabled(false); }
    ~DisabledWhile() { widget_->setEnabled(true); }
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    QWidget* widget_;
};

// The hourglass and a disabled widget together.
class BusyWhile {
public:
    explicit BusyWhile(QWidget* widget) : disabled_(widget) {}

private:
    WaitCursor wait_;          // restored last,
    DisabledWhile disabled_;   // after the widget is enabled again
};

}  // namespace ui
