/*
 * Gives the application its desktop name, version and icon, reads the command line into a list of
 * feeds, opens those feeds in the main window, and ends the message loop on termination signals.
 * SetDesktopIdentity has to run before ReadCommandLine, because --version prints the application
 * version set there. Arguments pass from ReadCommandLine through FeedsOfArguments to
 * OpenCommandLineFeeds. A signal reaches the message loop through a socket pair: the handler
 * writes a byte into one end, and a notifier on the other end quits the application.
 */
#include "CommandLine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSocketNotifier>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "MainPages.h"
#include "feed/text/TextRoutines.h"

namespace {

const char* const kDesktopId = "org.quorvane.Quorvane";

bool IsWebAddress(const QString& argument) {
    return argument.startsWith("http://", Qt::CaseInsensitive) || argument.startsWith("https://", Qt::CaseInsensitive);
}

// The two ends of the pipe a signal handler may write to; the notifier reads
// the other end in the message loop.
int gSignalPipe[2] = {-1, -1};

// Runs in signal context and makes only one ::write, a call that signal handlers may use.
void OnTerminationSignal(int) {
    const char byte = 1;
    // Nothing can be done about a full pipe here: one byte is waiting already.
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[0], &byte, 1);
}

}  // namespace

void SetDesktopIdentity(QApplication& app) {
    QApplication::setApplicationName("Quorvane");
    QApplication::setApplicationDisplayName("Quorvane");
    QApplication::setApplicationVersion(QString::fromStdString(feed::FileVersionText("FileVersion")));
    QGuiApplication::setDesktopFileName(kDesktopId);
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/app-%1").arg(side), QSize(side, side));
    app.setWindowIcon(icon);
}

QStringList ReadCommandLine(QApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Quorvane, an editor for RSS feeds.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        "feeds", "Feed files to open: the first one is opened, the others are added to the list of known feeds.",
        "[FILE...]");
    parser.process(app);
    return FeedsOfArguments(parser.positionalArguments(), QDir::currentPath());
}

QStringList FeedsOfArguments(const QStringList& arguments, const QString& workingFolder) {
    QStringList feeds;
    const QDir working(workingFolder);
    for (const QString& argument : arguments) {
        if (argument.isEmpty()) continue;
        if (IsWebAddress(argument)) {
            feeds << argument;
            continue;
        }
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        feeds << QDir::cleanPath(working.absoluteFilePath(path));
    }
    return feeds;
}

void OpenCommandLineFeeds(TfrmMain& main, const QStringList& feeds) {
    if (feeds.isEmpty()) return;
    if (IsWebAddress(feeds.front()))
        main.Feeds().DownloadFeedFrom(feeds.front());
    else
        main.Feeds().OpenFeedFile(feeds.front());
    // Only the first feed may be a web address; each later entry must name an existing file, and
    // the others are reported on standard error and skipped.
    for (qsizetype i = 1; i < feeds.size(); ++i) {
        if (IsWebAddress(feeds[i]) || !QFileInfo(feeds[i]).isFile()) {
            std::fprintf(stderr, "quorvane: not a feed file, left out: %s\n", qPrintable(feeds[i]));
            continue;
        }
        main.Feeds().AddFeedFile(feeds[i]);
    }
}

void QuitOnTerminationSignals() {
    // A second call does nothing once the socket pair exists.
    if (gSignalPipe[0] != -1) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
        // Disabled after the first byte, so the quit happens once and later signals only queue
        // bytes.
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(gSignalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}
