#pragma once
// A feed file or a feed's web address dragged onto the main window.

#include <QString>
#include <optional>

class QMimeData;

struct TDroppedFeed {
    bool Address = false;  // a web address to download, else a local file
    QString Target;        // the file's absolute path or the address
};

// The feed a drag carries: its first local file (not a folder), or its first http or https
// address (as a URL or as plain text); nothing for anything else.
std::optional<TDroppedFeed> DroppedFeed(const QMimeData* data);
