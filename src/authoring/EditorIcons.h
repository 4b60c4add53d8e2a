#pragma once
// The pictures of the HTML editor's formatting commands, drawn here.

#include <QIcon>
#include <QString>

namespace authoring {

// The picture for a command's two-letter code ("BD", "RD", ...); a blank
// picture for a code it does not know.
QIcon FormatIcon(const QString& code);

}  // namespace authoring
