/*
 * Shows a fixed 16 by 8 grid of characters built from SymbolAt. A left click on a cell hands its
 * character to the Chosen callback and hides the dialog. Clicks are caught by an event filter on
 * the grid's viewport instead of through the table's own selection, and every press there is
 * consumed. The dialog's screen place is restored from the "symbol" entry of the program settings
 * on each show and written back on each hide.
 */
#include "authoring/TfrmSymbols.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>

#include "authoring/HtmlRichText.h"
#include "core/ProgramSettings.h"
#include "ui/ModalRun.h"
#include "ui/WindowPlace.h"
#include "ui_TfrmSymbols.h"

TfrmSymbols::TfrmSymbols(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmSymbols>()) {
    ui->setupUi(this);
    setObjectName("frmSymbols");
    QTableWidget* grid = ui->grdSymbols;
    QFont font = grid->font();
    // A pixel size keeps the glyphs the same size whatever the screen's resolution, inside the 20
    // by 22 pixel cells set below.
    font.setPixelSize(14);
    grid->setFont(font);
    for (QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()}) {
        // A minimum of 1 lets the small fixed section sizes below stand as given, and Fixed stops
        // the user from resizing rows or columns.
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    grid->horizontalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->setDefaultSectionSize(22);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 16; ++c) {
            auto* item = new QTableWidgetItem(SymbolAt(r, c));
            item->setTextAlignment(Qt::AlignCenter);
            grid->setItem(r, c, item);
        }
    }
    const int frame = 2 * grid->frameWidth();
    // The grid is sized to 16 columns of 20 and 8 rows of 22, that is 320 by 176 pixels, plus the
    // frame on both sides.
    grid->setFixedSize(16 * 20 + frame, 8 * 22 + frame);
    // Mouse presses on table cells arrive at the viewport, not at the table widget, so the filter
    // sits there.
    grid->viewport()->installEventFilter(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
}

TfrmSymbols::~TfrmSymbols() = default;

QTableWidget* TfrmSymbols::Grid() const { return ui->grdSymbols; }

QString TfrmSymbols::SymbolAt(int row, int column) {
    // Row 2, column 9 gives 128 + 32 + 9 = 169; the whole grid covers codes 128 through 255.
    const int code = 128 + 16 * row + column;
    // Unassigned in the code page: nothing to insert.
    if (code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D) return {};
    return QString(authoring::Cp1252Char(code));
}

void TfrmSymbols::ShowModal() {
    ui::RunModal(this, ModalScript);
}

bool TfrmSymbols::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->grdSymbols->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Presses are swallowed whatever follows, so right clicks, clicks outside a cell and
        // clicks on an unassigned cell do nothing and leave the dialog open.
        if (mouse->button() != Qt::LeftButton) return true;
        const QModelIndex index = ui->grdSymbols->indexAt(mouse->position().toPoint());
        if (!index.isValid()) return true;
        const QString symbol = SymbolAt(index.row(), index.column());
        if (symbol.isEmpty()) return true;
        // Chosen is optional; after a valid click the dialog hides either way.
        if (Chosen) Chosen(symbol);
        hide();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSymbols::showEvent(QShowEvent* event) {
    // Only the place is restored; the size is fixed.
    ui::RestoreWindowPlace(this, core::Settings->Place("symbol"));
    QDialog::showEvent(event);
}

void TfrmSymbols::hideEvent(QHideEvent* event) {
    // The place is stored on every hide, so a position the user moved to survives both a choice
    // and a plain close.
    ui::StoreWindowPlace(this, core::Settings->Place("symbol"));
    QDialog::hideEvent(event);
}
