#pragma once
// Files and folders the wall server names (ticket PDFs, quiz songs, the
// album): the booth opens one only when it is what is expected and lies
// inside the folder it belongs to, links resolved.
#include <QString>

enum class MacEntryKind { File, Folder };

// A plain name the server gave, inside folder: its resolved path when the name
// holds no "/", "\" or "..", names an entry of that kind (a file: with that
// suffix, when one is given; case-insensitive) and stays inside the folder;
// else "".
QString MacNamedIn(const QString& folder, const QString& name, MacEntryKind kind, const QString& suffix = {});

// A full path the server gave: the same checks, the path taken as it stands
// (no ".." part, no "\").
QString MacPathIn(const QString& folder, const QString& path, MacEntryKind kind, const QString& suffix = {});
