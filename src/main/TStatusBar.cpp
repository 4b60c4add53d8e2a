/*
 * Builds and drives the main window's status bar: two indicator labels, a progress gauge, a
 * file-name label and a clock label. While a feed loads, the gauge stands in for the file-name
 * label. ShowLoadProgress hooks the feed's load callbacks, so that each stage sets the gauge to a
 * fixed value and raises LoadStage. A 50 ms timer then creeps the gauge toward that stage's cap.
 * HideLoadProgress has to follow the load, to stop the timer and bring the file name back.
 */
#include "TStatusBar.h"

#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>

#include "core/Globals.h"
#include "feed/FeedModel.h"
#include "feed/text/Dates.h"

namespace {
QIcon Glyph(const char* name) { return QIcon(QStringLiteral(":/icons/") + QLatin1String(name)); }
}  // namespace

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    QStatusBar* bar = this;
    auto indicator = [bar](const char* name, const char* glyph, const char* hint) {
        auto* label = new QLabel(bar);
        label->setObjectName(name);
        label->setPixmap(Glyph(glyph).pixmap(16, 16));
        label->setFixedWidth(21);
        label->setAlignment(Qt::AlignCenter);
        label->setToolTip(hint);
        bar->addWidget(label);
        return label;
    };
    // Each indicator is a 21-pixel-wide label holding a 16×16 icon. pnlChanged starts hidden, so
    // the bar shows the unchanged icon until UpdateStatusBar sees core::FeedChanged set.
    pnlChanged = indicator("pnlChanged", "status-changed", "The feed has unsaved changes");
    pnlUnChanged = indicator("pnlUnChanged", "status-unchanged", "No unsaved changes");
    pnlChanged->hide();

    gagStatus = new QProgressBar(bar);
    gagStatus->setObjectName("gagStatus");
    gagStatus->setRange(0, 100);
    gagStatus->setTextVisible(true);
    gagStatus->setMinimumWidth(255);
    gagStatus->hide();
    bar->addWidget(gagStatus, 1);

    pnlFilename = new QLabel(bar);
    pnlFilename->setObjectName("pnlFilename");
    pnlFilename->setTextFormat(Qt::PlainText);
    pnlFilename->setMinimumWidth(40);
    bar->addWidget(pnlFilename, 1);

    pnlDateTime = new QLabel(bar);
    pnlDateTime->setObjectName("pnlDateTime");
    bar->addPermanentWidget(pnlDateTime);

    tmrStatusGuage = new QTimer(this);
    tmrStatusGuage->setObjectName("tmrStatusGuage");
    tmrStatusGuage->setInterval(50);
    connect(tmrStatusGuage, &QTimer::timeout, this, &TStatusBar::StatusGaugeTick);
}

void TStatusBar::ShowFilename(const QString& name) { pnlFilename->setText(name); }

void TStatusBar::UpdateStatusBar() {
    // The pair is toggled only when pnlChanged's own visibility flag disagrees with
    // core::FeedChanged, not on every call.
    if (pnlChanged->isVisibleTo(this) != core::FeedChanged) {
        pnlChanged->setVisible(core::FeedChanged);
        pnlUnChanged->setVisible(!core::FeedChanged);
    }
    const feed::DateTime now = feed::Now();
    const QDateTime stamp(QDate(now.Year, now.Month, now.Day), QTime(now.Hour, now.Minute, now.Second));
    // The time uses the C locale and the fixed "h:mm ap" pattern, so 14:05 shows as "2:05 PM". The
    // date follows the system's short format.
    const QString time = QLocale::c().toString(stamp.time(), "h:mm ap");
    pnlDateTime->setText(QLocale::system().toString(stamp.date(), QLocale::ShortFormat) + " " + time + " ");
}

void TStatusBar::ShowLoadProgress(feed::TFeed& feed) {
    pnlFilename->hide();
    gagStatus->setValue(0);
    gagStatus->setFormat("Loading Feed");
    LoadStage = 1;
    gagStatus->show();

    auto stage = [this](int value, const char* text, int stage) {
        gagStatus->setFormat(text);
        gagStatus->setValue(value);
        LoadStage = stage;
        QApplication::processEvents();
    };
    // Each callback jumps the gauge to the floor of the next stage. OnLoaded, for example, sets
    // the value to 20 and LoadStage to 2, whose cap in kCaps is 80, so the ticks then creep from
    // 20 toward 80.
    feed.OnLoaded = [stage](feed::TFeed&) { stage(20, "Verifying/Repairing", 2); };
    feed.OnRepaired = [stage](feed::TFeed&) { stage(80, "Parsing Feed", 3); };
    feed.OnParsed = [stage](feed::TFeed&) { stage(90, "Updating Fields", 4); };
    tmrStatusGuage->start();
}

void TStatusBar::StatusGaugeTick() {
    static constexpr int kCaps[] = {0, 20, 80, 90, 100};
    // LoadStage picks the cap the gauge may creep toward, and out-of-range stages are clamped into
    // 0..4. In stage 2 the value rises by 2 per 50 ms tick from 20, reaching 80 after 30 ticks,
    // and then waits for OnRepaired. Only stage 4 lets it reach 100.
    const int cap = kCaps[std::clamp(LoadStage, 0, 4)];
    if (gagStatus->value() < cap) gagStatus->setValue(std::min(cap, gagStatus->value() + 2));
    QApplication::processEvents();
}

void TStatusBar::HideLoadProgress() {
    // The timer stops first, so no tick moves the hidden gauge. The gauge's value stays until the
    // next ShowLoadProgress resets it to 0.
    tmrStatusGuage->stop();
    pnlFilename->show();
    gagStatus->hide();
}
