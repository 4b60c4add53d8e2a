/*
 * Puts a stored window rectangle back only when it lies wholly within the screen's geometry, and
 * records the window's rectangle unless it is minimised, maximised or full screen.
 */
#include "ui/WindowPlace.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "core/ProgramSettings.h"

namespace ui {

bool RestoreWindowPlace(QWidget* window, const core::TWindowPlace& place, bool withSize) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, an area of 1024 by 768 at the origin is assumed.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Any negative coordinate is refused, so a place never stored (Top of -1) leaves the window
    // where the system put it.
    if (place.Top < 0 || place.Left < 0 || place.Top + place.Height > area.height() ||
        place.Left + place.Width > area.width())
        return false;
    if (withSize)
        window->resize(std::max(place.Width, window->minimumWidth()), std::max(place.Height, window->minimumHeight()));
    window->move(place.Left, place.Top);
    return true;
}

void StoreWindowPlace(const QWidget* window, core::TWindowPlace& place) {
    if (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    place.Top = window->y();
    place.Left = window->x();
    place.Height = window->height();
    place.Width = window->width();
}

}  // namespace ui
