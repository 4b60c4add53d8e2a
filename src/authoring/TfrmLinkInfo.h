#pragma once
// The link dialog of the HTML editor: the text a link shows and its address.
// The editor fills the two fields and decides on "Apply and Close".

#include <QDialog>
#include <functional>
#include <memory>

#include "ui/DialogSeams.h"

namespace Ui {
class TfrmLinkInfo;
}
class QToolButton;
class TRichField;

class TfrmLinkInfo : public QDialog {
    Q_OBJECT

public:
    explicit TfrmLinkInfo(QWidget* parent = nullptr);
    ~TfrmLinkInfo() override;

    TMessageDialog* dlgMessage;

    // Called by "Apply and Close" (and Enter in a field) with the two texts;
    // the dialog closes when it returns true and stays open otherwise.
    std::function<bool(const QString& text, const QString& url)> Apply;
    // Plays the user during a modal showing (tests); see ui::RunModal.
    std::function<void(TfrmLinkInfo&)> ModalScript;

    // Shows the dialog modally with these texts, the text field focused.
    void ShowModal(const QString& text, const QString& url);

    TRichField* LinkText() const;
    TRichField* LinkUrl() const;

public slots:
    void btnApplyClick();
    void btnCloseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmLinkInfo> ui;
    QToolButton* btnApply = nullptr;
    QToolButton* btnClose = nullptr;
};
