#pragma once
// Showing a window modally. A test plays the user with a script that runs
// once the window is up; with scripted dialogs and no script, the window is
// hidden (or closed) again at once, as if closed untouched, so a test never
// blocks on it.

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "ui/DialogSeams.h"

namespace ui {

// Ends a modal loop when its window hides.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget* window, QEventLoop* loop) : QObject(window), loop_(loop) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == parent() && !static_cast<QWidget*>(watched)->isVisible())
            loop_->quit();
        return false;
    }

private:
    QEventLoop* loop_;
};

// How a scripted showing ends a window the script left open: hidden without
// a word, or closed as the user would, so that the window's close handling runs.
enum class ModalEnd { Hide, Close };

// Shows `window` application-modal and returns when it has been hidden.
inline void RunModal(QWidget* window, const std::function<void()>& script, ModalEnd end = ModalEnd::Hide) {
    QEventLoop loop;
    QPointer<QWidget> guard(window);
    auto* watcher = new HideWatcher(window, &loop);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();
    if (script || DialogsScripted()) {
        QTimer::singleShot(0, &loop, [guard, script, end] {
            if (script && guard) script();
            if (!guard || !guard->isVisible()) return;
            if (end == ModalEnd::Close) guard->close();
            else guard->hide();
        });
    }
    if (guard && guard->isVisible()) loop.exec(QEventLoop::DialogExec);
    if (guard) {
        guard->setWindowModality(Qt::NonModal);
        delete watcher;
    }
}

// The same for a window whose script takes the window itself; an empty
// script is no script.
template <class Window>
void RunModal(Window* window, const std::function<void(Window&)>& script, ModalEnd end = ModalEnd::Hide) {
    RunModal(static_cast<QWidget*>(window),
             script ? std::function<void()>([window, script] { script(*window); }) : std::function<void()>(), end);
}

}  // namespace ui
