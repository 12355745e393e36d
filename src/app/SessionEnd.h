#pragma once

#include <QTemporaryDir>

#include <memory>

class QObject;

// SIGTERM, SIGHUP and SIGINT (a logout, a kill, Ctrl+C) end the program
// through its event loop, in whatever state it is: open dialogs return as
// cancelled, a print job stops and is cancelled, nothing is half-written, and
// the process exits 0. The handler only writes a byte to a socket pair; the
// loop reads it.
namespace SessionEnd {

// Catches the signals from now on; call before anything else starts. A signal
// that comes before the loop runs waits and ends it as soon as it does.
bool catchSignals();

// Ends the event loop (and every dialog's loop inside it) on a caught signal;
// context owns the watch.
void endOnSignal(QObject *context);

// A signal ended the session.
bool ended();

// This run's own temporary folder, private to the user (TMPDIR points to it):
// temporary files, such as print output holding register data, go there and
// are removed with it on every normal or signalled end. Null when the user
// has no private folder.
std::unique_ptr<QTemporaryDir> privateTemporaryFolder();

} // namespace SessionEnd
