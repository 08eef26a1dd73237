#pragma once
// Start-up of the moderator application: one instance per user, the port
// from the command line, and the hand-over of a new port to the running copy.
#include <QString>
#include <QStringList>

// The port named by the arguments after the program path; 8787 when none is
// valid. named tells whether the arguments named a port at all.
int MacPortFromArguments(const QStringList& args, bool* named = nullptr);

// Notification asking the running copy to show its booth again on the port of
// its own command line (what a click on a running application's icon does).
extern const char* const kMacReopenNotification;

// ~/Library/Application Support/TAVRO and its moderator.port file.
QString MacModeratorFolder();
QString MacPortFile();

// Takes the exclusive lock on moderator.lock. Answers false only when another
// process holds it; the descriptor of a taken lock stays open for the
// process's life.
bool MacModeratorTakeLock();

// Waits up to limitMs (steady clock) for the lock: a copy that is ending
// holds it until its last thread is gone.
bool MacModeratorWaitForLock(int limitMs);

// What a second launch does: writes moderator.port, tells the running copy
// the port and asks it to the front. False when no running copy took it.
bool MacModeratorHandOver(int port);
// What a second launch without any port does: asks the running copy to the
// front on its own port. False when no running copy took it.
bool MacModeratorReopen();

// Opens the booth on the port and listens for ports handed over later.
void MacModeratorStart(int port);

// The whole start of the application; returns the exit status.
int MacModeratorMain(int argc, char** argv);
