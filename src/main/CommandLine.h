#pragma once
// What the desktop gives the program: its name, version and icon for the
// window system, the command line (--help, --version, feed files), and the
// end of the session.

#include <QStringList>

class QApplication;
class TfrmMain;

// The application's desktop identity: name, version, the id of its desktop
// entry (so the window system pairs windows with the entry) and its icon.
void SetDesktopIdentity(QApplication& app);

// Reads the command line of `app`. --help and --version print and end the
// program, as does an unknown option (with the usage). Returns the feeds
// given: files as absolute paths, web addresses as given.
QStringList ReadCommandLine(QApplication& app);

// The feed files and addresses of a command line, relative paths read against
// `workingFolder`; file: addresses become the paths they name.
QStringList FeedsOfArguments(const QStringList& arguments, const QString& workingFolder);

// Opens the first feed given as "&Open" (or "Download" for a web address)
// would, and adds the other files to the list of known feeds.
void OpenCommandLineFeeds(TfrmMain& main, const QStringList& feeds);

// Ends the message loop on SIGTERM, SIGINT or SIGHUP, so the program shuts
// down as it does on exit (the settings are written) when the session ends.
void QuitOnTerminationSignals();
