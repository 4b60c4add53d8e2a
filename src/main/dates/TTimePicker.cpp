/*
 * Builds the floating time picker from its designed form, then renames the frame and each child
 * whose name starts with a lowercase prefix or "Edt" followed by an uppercase letter, and gives
 * every child that already carries a help topic the owner's topic.
 */
#include "TTimePicker.h"

#include <QLayout>
#include <QRegularExpression>

#include "ui_TTimePicker.h"

TTimePicker::TTimePicker(QWidget* parent, const QString& owner, int helpContext)
    : QFrame(parent), ui(std::make_unique<Ui::TTimePicker>()) {
    ui->setupUi(this);
    // "edtTimeHour" becomes "edtFeedTimeHour": the owner goes after the kind prefix.
    static const QRegularExpression prefix("^([a-z]+|Edt)(?=[A-Z])");
    auto rename = [&](QObject* object) {
        QString name = object->objectName();
        const QRegularExpressionMatch match = prefix.match(name);
        // A name with no such prefix keeps its name.
        if (match.hasMatch()) object->setObjectName(name.insert(match.capturedLength(), owner));
    };
    rename(this);
    for (QObject* child : findChildren<QObject*>()) {
        rename(child);
        // Only children that already define the property get the new topic; others stay without
        // one.
        if (child->property("helpContext").isValid()) child->setProperty("helpContext", helpContext);
    }
}

TTimePicker::~TTimePicker() = default;
