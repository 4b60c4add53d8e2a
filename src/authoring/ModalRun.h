#pragma once
// Showing a window of the authoring aids modally. A test plays the user with
// a script that runs once the window is up; with scripted dialogs and no
// script, the window is hidden again at once, as if closed untouched, so a
// test never blocks on it.

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "ui/DialogSeams.h"

namespace authoring {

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

// Shows `window` application-modal and returns when it has been hidden.
inline void RunModal(QWidget* window, const std::function<void()>& script) {
    QEventLoop loop;
    QPointer<QWidget> guard(window);
    auto* watcher = new HideWatcher(window, &loop);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();
    if (script || DialogsScripted()) {
        QTimer::singleShot(0, &loop, [guard, script] {
            if (script && guard) script();
            if (guard && guard->isVisible()) guard->hide();
        });
    }
    if (guard && guard->isVisible()) loop.exec(QEventLoop::DialogExec);
    if (guard) {
        guard->setWindowModality(Qt::NonModal);
        delete watcher;
    }
}

}  // namespace authoring
