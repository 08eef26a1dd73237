#pragma once
// Start-up of the moderator application: one instance per user, the port
// from the command line, and the hand-over of a new port to the running copy.
#include <QString>
#include <QStringList>

// The port named by the arguments after the program path; 8787 when none is
// valid.
int MacPortFromArguments(const QStringList& args);

// ~/Library/Application Support/TAVRO and its moderator.port file.
QString MacModeratorFolder();
QString MacPortFile();

// Takes the exclusive lock on moderator.lock. Answers false only when another
// process holds it; the descriptor of a taken lock stays open for the
// process's life.
bool MacModeratorTakeLock();

// What a second launch does: writes moderator.port, tells the running copy
// the port and asks it to the front.
void MacModeratorHandOver(int port);

// Opens the booth on the port and listens for ports handed over later.
void MacModeratorStart(int port);

// The whole start of the application; returns the exit status.
int MacModeratorMain(int argc, char** argv);
