#pragma once
// A window's stored place and size, put back when it is shown and kept when
// it is closed.

class QWidget;

namespace core {
struct TWindowPlace;
}

namespace ui {

// Moves `window` to `place` when the whole stored rectangle lies on the
// window's screen (the primary screen when it has none yet); with `withSize`
// the stored size comes back too, never below the window's minimum. Returns
// false, leaving the window where it is, when nothing fitting is stored.
bool RestoreWindowPlace(QWidget* window, const core::TWindowPlace& place, bool withSize = false);

// Stores the window's place and size in `place`, unless it is minimised,
// maximised or full screen (then the place it had before is kept).
void StoreWindowPlace(const QWidget* window, core::TWindowPlace& place);

}  // namespace ui
