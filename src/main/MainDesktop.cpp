// What the desktop hands the main window: feed files from the command line
// and feeds dropped onto it.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>

#include "FeedDrop.h"
#include "MainPages.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "feed/FeedModel.h"

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedFeed(event->mimeData())) event->acceptProposedAction();
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event) {
    if (DroppedFeed(event->mimeData())) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
    const std::optional<TDroppedFeed> dropped = DroppedFeed(event->mimeData());
    if (!dropped) return;
    event->acceptProposedAction();
    // The drag's source waits until the drop returns: open once it has.
    QMetaObject::invokeMethod(
        this,
        [this, feed = *dropped] {
            if (feed.Address)
                Feeds().DownloadFeedFrom(feed.Target);
            else
                Feeds().OpenFeedFile(feed.Target);
        },
        Qt::QueuedConnection);
}
