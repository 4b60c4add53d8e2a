#pragma once
// The main window's status bar: the changed and unchanged indicators, the
// loading gauge (in place of the file name while a feed loads), the open
// feed's file name and the date and time.

#include <QStatusBar>

namespace feed {
class TFeed;
}
class QLabel;
class QProgressBar;
class QTimer;

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    // The idle work: the changed indicator and the date and time.
    void UpdateStatusBar();
    // The loading gauge around a load of `feed`: it follows the load's stages.
    void ShowLoadProgress(feed::TFeed& feed);
    void HideLoadProgress();
    // The open feed's file.
    void ShowFilename(const QString& name);
    QTimer* StatusGaugeTimer() const { return tmrStatusGuage; }

    // The stage of the load under way: 0 none, 1 loading, 2 repairing, 3 parsing, 4 filling the pages.
    int LoadStage = 0;

private:
    void StatusGaugeTick();

    QLabel* pnlChanged;
    QLabel* pnlUnChanged;
    QProgressBar* gagStatus;
    QLabel* pnlFilename;
    QLabel* pnlDateTime;
    QTimer* tmrStatusGuage;
};
