/*
 * Edits a link's shown text and its address in two rich-text fields under a toolbar whose two
 * buttons the constructor builds. ShowModal fills both fields, focuses the text field and runs the
 * dialog through ui::RunModal. "Apply and Close", or Enter in either field, reaches btnApplyClick.
 * That method hands both texts to the Apply callback and hides the dialog unless the callback
 * returns false. An event filter on the two fields turns Enter into Apply and puts the caret at
 * the end of the address when that field gains focus.
 */
#include "authoring/TfrmLinkInfo.h"

#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>

#include "ui/ModalRun.h"
#include "ui/TextField.h"
#include "ui_TfrmLinkInfo.h"

TfrmLinkInfo::TfrmLinkInfo(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmLinkInfo>()) {
    ui->setupUi(this);
    setObjectName("frmLinkInfo");
    dlgMessage = new TMessageDialog(this);
    dlgMessage->setObjectName("dlgMessage");
    // Makes one auto-raised tool button: its icon comes from the ":/icons/" resources, the hint
    // serves as both text and tooltip, and its click is wired to the given slot.
    auto button = [this](const char* name, const char* icon, const QString& hint, void (TfrmLinkInfo::*slot)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(QIcon(QString(":/icons/%1").arg(icon)));
        b->setText(hint);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        ui->tlbLinkInfo->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    btnApply = button("btnApply", "feed-save", "Apply and Close", &TfrmLinkInfo::btnApplyClick);
    btnClose = button("btnClose", "exit", "Close", &TfrmLinkInfo::btnCloseClick);
    // Starting address, kept until ShowModal replaces both fields.
    ui->edtLinkUrl->SetText("http://");
    // Both fields report to eventFilter, so Enter in either one applies instead of reaching the
    // field.
    for (TRichField* field : {ui->edtLinkText, ui->edtLinkUrl}) field->installEventFilter(this);
}

TfrmLinkInfo::~TfrmLinkInfo() = default;

TRichField* TfrmLinkInfo::LinkText() const { return ui->edtLinkText; }
TRichField* TfrmLinkInfo::LinkUrl() const { return ui->edtLinkUrl; }

void TfrmLinkInfo::ShowModal(const QString& text, const QString& url) {
    ui->edtLinkText->SetText(text);
    ui->edtLinkUrl->SetText(url);
    // Focus is set before the modal run starts, so typing begins in the text field.
    ui->edtLinkText->setFocus(Qt::OtherFocusReason);
    ui::RunModal(this, ModalScript);
}

void TfrmLinkInfo::btnApplyClick() {
    // With no Apply set the dialog just hides; a set callback that returns false keeps it open
    // with the texts as typed.
    if (!Apply || Apply(ui->edtLinkText->Text(), ui->edtLinkUrl->Text())) hide();
}

void TfrmLinkInfo::btnCloseClick() { hide(); }

bool TfrmLinkInfo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Both the main Return key and the keypad Enter count, and the event is consumed so no
        // line break reaches the field.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            btnApplyClick();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == ui->edtLinkUrl) {
        // Entering the address puts the caret after it, nothing selected.
        QTimer::singleShot(0, ui->edtLinkUrl, [field = ui->edtLinkUrl] { field->moveCursor(QTextCursor::End); });
    }
    // Every other event goes on to the base dialog unchanged.
    return QDialog::eventFilter(watched, event);
}
