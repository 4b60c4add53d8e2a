/*
 * Finds the feed a drag carries. Its URL list is searched in order for a local file that is not a
 * folder, or an http or https address with a host. Only a drag without any URLs is tried as plain
 * text.
 */
#include "FeedDrop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

}  // namespace

std::optional<TDroppedFeed> DroppedFeed(const QMimeData* data) {
    if (!data) return std::nullopt;
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile() && !url.toLocalFile().isEmpty() && !QFileInfo(url.toLocalFile()).isDir())
                return TDroppedFeed{false, url.toLocalFile()};
            if (IsWebAddress(url)) return TDroppedFeed{true, url.toString()};
        }
        return std::nullopt;
    }
    // Text dragged from a browser's address bar or a page: one address, nothing else.
    if (data->hasText()) {
        const QString text = data->text().trimmed();
        const QUrl url(text, QUrl::StrictMode);
        if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char(' ')) && IsWebAddress(url))
            return TDroppedFeed{true, text};
    }
    return std::nullopt;
}
