#pragma once
// The symbol dialog of the HTML editor: the upper half of the Windows-1252
// code page in a grid of 16 by 8; a left click on a cell chooses its
// character and closes the dialog.

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TfrmSymbols;
}
class QTableWidget;

class TfrmSymbols : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSymbols(QWidget* parent = nullptr);
    ~TfrmSymbols() override;

    // Called with the character of the cell clicked.
    std::function<void(const QString& symbol)> Chosen;
    // Plays the user during a modal showing (tests); see ui::RunModal.
    std::function<void(TfrmSymbols&)> ModalScript;

    void ShowModal();
    QTableWidget* Grid() const;
    // The character a cell shows: Windows-1252 code 128 + 16 * row + column,
    // or an empty text for the five codes the code page leaves unassigned.
    static QString SymbolAt(int row, int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmSymbols> ui;
};
