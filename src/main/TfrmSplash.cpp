/*
 * Runs one frameless dialog in two roles. During start-up it shows progress texts and records each
 * one in history_. Later, ShowAbout reuses the same dialog modally, with an OK button, as the
 * about box. aboutMode_ separates the roles: in about mode a mouse release on the picture or text
 * accepts the dialog, and showEvent restores the stored corner. StartProgress clears about mode,
 * and FinishSplash ends the start-up with two pauses before closing.
 */
#include "TfrmSplash.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include "core/ProgramSettings.h"
#include "core/TextHelpers.h"
#include "ui_TfrmSplash.h"

TfrmSplash* frmSplash = nullptr;

// Registers the "icons" resource so that the ":/icons/splash" pixmap below can be found.
static void InitSplashResources() { Q_INIT_RESOURCE(icons); }

TfrmSplash::TfrmSplash(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmSplash>()) {
    InitSplashResources();
    ui->setupUi(this);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    ui->imgSplash->setPixmap(QPixmap(":/icons/splash"));
    ui->lblLoading->hide();
    ui->imgSplash->installEventFilter(this);
    ui->lblSplash->installEventFilter(this);
    // The about box closes like any box, with a button, as well as by a click on its picture.
    btnAboutOk = new QPushButton(QStringLiteral("OK"), this);
    btnAboutOk->setObjectName(QStringLiteral("btnAboutOk"));
    btnAboutOk->hide();
    ui->layStatus->addWidget(btnAboutOk);
    connect(btnAboutOk, &QPushButton::clicked, this, &QDialog::accept);
    adjustSize();
}

TfrmSplash::~TfrmSplash() = default;

void TfrmSplash::showEvent(QShowEvent* event) {
    // The version label is filled once, on the first show, and kept on every later show.
    if (!versionShown_) {
        ui->lblVersion->setText("v" + QString::fromStdString(core::VersionNumberText()));
        versionShown_ = true;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centres on the primary screen first; this stays when no stored corner fits.
        move(area.center() - rect().center());
        // The about box goes back where the user left it; it has a fixed size,
        // so only its corner is restored.
        if (aboutMode_ && core::Settings) {
            const core::TWindowPlace& place = core::Settings->Place("about");
            // The stored corner is used only when the whole box fits inside the screen area. For a
            // 400×300 box on a 1920×1080 screen, Left must be 0..1520 and Top 0..780; a negative
            // corner keeps the centred position.
            if (place.Top >= 0 && place.Left >= 0 && place.Top + height() <= area.height() &&
                place.Left + width() <= area.width())
                move(place.Left, place.Top);
        }
    }
    QDialog::showEvent(event);
}

void TfrmSplash::StartProgress(const QString& text) {
    aboutMode_ = false;
    ui->lblLoading->setText(text);
    ui->lblLoading->show();
    history_ << text;
}

void TfrmSplash::ShowProgress(const QString& text) {
    ui->lblLoading->setText(text);
    history_ << text;
    ui->lblLoading->repaint();
    // Running pending events lets the new text appear while the start-up still holds the event
    // loop.
    QApplication::processEvents();
}

QString TfrmSplash::ProgressText() const { return ui->lblLoading->text(); }

void TfrmSplash::Pause() {
    // Each round sleeps 100 ms between two event passes, so the default 5 rounds last about half a
    // second per pause.
    for (int i = 0; i < pauseRounds_; ++i) {
        QApplication::processEvents();
        QThread::msleep(100);
        QApplication::processEvents();
    }
}

void TfrmSplash::FinishSplash() {
    ShowProgress("Loading 100%");
    Pause();
    ui->lblLoading->hide();
    Pause();
    close();
}

void TfrmSplash::ShowAbout() {
    aboutMode_ = true;
    ui->lblLoading->hide();
    btnAboutOk->show();
    btnAboutOk->setDefault(true);
    btnAboutOk->setFocus();
    exec();
    btnAboutOk->hide();
    // Stored after exec returns, as top, left, height, width, while the dialog still sits where
    // the user left it.
    if (core::Settings) core::Settings->Place("about") = {y(), x(), height(), width()};
    aboutMode_ = false;
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* event) {
    if (aboutMode_ && event->type() == QEvent::MouseButtonRelease &&
        (watched == ui->imgSplash || watched == ui->lblSplash)) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
