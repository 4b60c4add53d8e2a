/*
 * Message, file, input and print dialogs that can be answered without showing a window. Each
 * Execute or Pick first records what it was asked in `shown` (or counts it in `shownCount`), then
 * returns the front of its own queued answers if there is one. Otherwise, when dialogs are
 * scripted, it returns the cancelling result without showing anything, and only then does it show
 * the real Qt dialog. Queued answers therefore win over the scripted switch, and that switch is
 * one flag shared by every dialog object.
 */
#include "ui/DialogSeams.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// Read by every Execute and Pick; changed only through SetDialogsScripted.
bool gScripted = false;
// The narrowest input box: an address or a skin name and the caption stay in view.
constexpr int kInputMinimumWidth = 480;
}

void SetDialogsScripted(bool scripted) { gScripted = scripted; }
bool DialogsScripted() { return gScripted; }

// Text containing a tab becomes an HTML table and sets `rich`; any other text comes back unchanged
// with `rich` false. Example: "Name\tValue\r\nAlone\r\n" gives one row with the cells "Name" and
// "Value" and one row with "Alone" spanning both columns.
QString MessageBoxText(const QString& text, bool& rich) {
    rich = text.contains(QLatin1Char('\t'));
    if (!rich) return text;
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">");
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList split = lines.split(QLatin1Char('\n'));
    if (split.size() > 1 && split.last().isEmpty()) split.removeLast();  // the break that ends the text
    for (const QString& line : split) {
        // Empty cells are skipped, so "a\t\tb" gives two cells, not three.
        const QStringList cells = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        html += QStringLiteral("<tr>");
        if (cells.size() <= 1) {
            // An empty line still gets a row, holding a non-breaking space so the row keeps its
            // height.
            const QString only = cells.isEmpty() ? QStringLiteral("&nbsp;") : cells[0].toHtmlEscaped();
            html += QStringLiteral("<td colspan=\"2\">") + only + QStringLiteral("</td>");
        } else {
            for (const QString& cell : cells)
                html += QStringLiteral("<td style=\"padding-right: 24px\">") + cell.toHtmlEscaped() +
                        QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

TMessageDialog::TMessageDialog(QWidget* owner) : QObject(owner), owner_(owner) {
    setObjectName("dlgMessage");
}

TMsgResult TMessageDialog::Execute(TMsgKind kind, TMsgButtons buttons, const QString& text) {
    shown.push_back({kind, buttons, text});
    // Queued answers are used even when dialogs are scripted, and in the order they were queued.
    if (!answers_.empty()) {
        const TMsgResult answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    // With no queued answer, a scripted call gives the least committing choice for the buttons:
    // Ok, No or Cancel.
    if (gScripted) return buttons == TMsgButtons::Ok ? TMsgResult::Ok
                          : buttons == TMsgButtons::YesNo ? TMsgResult::No
                                                          : TMsgResult::Cancel;

    QMessageBox box(owner_);
    box.setWindowTitle(QStringLiteral("Quorvane"));
    bool rich = false;
    const QString shownText = MessageBoxText(text, rich);
    box.setTextFormat(rich ? Qt::RichText : Qt::PlainText);
    box.setText(shownText);
    switch (kind) {
        case TMsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
        case TMsgKind::Error: box.setIcon(QMessageBox::Critical); break;
        case TMsgKind::Information: box.setIcon(QMessageBox::Information); break;
        case TMsgKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
        case TMsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case TMsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case TMsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Yes: return TMsgResult::Yes;
        case QMessageBox::No: return TMsgResult::No;
        case QMessageBox::Ok: return TMsgResult::Ok;
        // Cancel, and a box closed with Escape or from the title bar, give the same fallback
        // result as a scripted call.
        default: return buttons == TMsgButtons::Ok ? TMsgResult::Ok
                        : buttons == TMsgButtons::YesNo ? TMsgResult::No
                                                        : TMsgResult::Cancel;
    }
}

// "RSS files (*.xml)|*.xml|All files (*.*)|*.*" as Qt's dialog wants it:
// "RSS files (*.xml);;All files (*.*)". A filter without "|" is taken as it is.
static QString QtFilter(const QString& filter) {
    if (!filter.contains('|')) return filter;
    const QStringList parts = filter.split('|');
    QStringList names;
    // Even-indexed parts are the display names and odd ones the bare patterns. Qt reads the
    // patterns from the parenthesised name, so only the names are kept. With "RSS files
    // (*.xml)|*.xml|All files (*.*)|*.*" parts 0 and 2 are kept.
    for (int i = 0; i < parts.size(); i += 2) names << parts[i];
    return names.join(";;");
}

TFileDialog::TFileDialog(QWidget* owner, Mode mode, QString title)
    : QObject(owner), owner_(owner), mode_(mode), title_(std::move(title)) {
    setObjectName(mode == Mode::Open ? "dlgOpen" : "dlgSave");
}

QString TFileDialog::Execute(const QString& folder, const QString& fileName, const QString& filter,
                             const QString& defaultSuffix) {
    // The default suffix is not part of the record.
    shown.push_back({title_, folder, fileName, filter});
    if (!answers_.empty()) {
        QString answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    // An empty name means no file was chosen, the same as a cancelled dialog.
    if (gScripted) return {};

    QFileDialog dialog(owner_, title_, folder, QtFilter(filter));
    dialog.setAcceptMode(mode_ == Mode::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(mode_ == Mode::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!defaultSuffix.isEmpty()) dialog.setDefaultSuffix(defaultSuffix);
    if (!fileName.isEmpty()) dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

TInputDialog::TInputDialog(QWidget* owner) : QObject(owner), owner_(owner) {
    setObjectName("dlgInput");
}

// Callers must first check that answers are queued. An answer whose Given is false stands for a
// cancelled dialog.
std::optional<QString> TInputDialog::NextAnswer() {
    const Answer answer = answers_.front();
    answers_.pop_front();
    if (!answer.Given) return std::nullopt;
    return answer.Text;
}

std::optional<QString> TInputDialog::Execute(const QString& caption, const QString& prompt,
                                             const QString& defaultText) {
    // The empty list marks a free-text question, while Pick records its items.
    shown.push_back({caption, prompt, defaultText, {}});
    if (!answers_.empty()) return NextAnswer();
    if (gScripted) return std::nullopt;
    QInputDialog dialog(owner_);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    // Wide enough for a web address and the whole caption.
    dialog.setMinimumWidth(kInputMinimumWidth);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> TInputDialog::Pick(const QString& caption, const QString& prompt,
                                          const QStringList& items, const QString& current) {
    shown.push_back({caption, prompt, current, items});
    if (!answers_.empty()) return NextAnswer();
    // With no items to pick from, nothing is shown and no answer is given.
    if (gScripted || items.isEmpty()) return std::nullopt;
    QInputDialog dialog(owner_);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    // When `current` is not in the list, indexOf gives -1, which is clamped to 0, so the first
    // item is preselected.
    dialog.setTextValue(items.value(std::max(0, static_cast<int>(items.indexOf(current)))));
    dialog.setMinimumWidth(kInputMinimumWidth);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

TPrintDialog::TPrintDialog(QWidget* owner) : QObject(owner), owner_(owner) {
    setObjectName("dlgPrint");
}

bool TPrintDialog::Execute(QPrinter& printer) {
    // Counts every call, also those answered from the queue or skipped as scripted.
    ++shownCount;
    if (!answers_.empty()) {
        const QString path = answers_.front();
        answers_.pop_front();
        // An empty queued path stands for a cancelled print. Any other path sends the printout to
        // that PDF file instead of a printer.
        if (path.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    }
    if (gScripted) return false;
    QPrintDialog dialog(&printer, owner_);
    return dialog.exec() == QDialog::Accepted;
}
