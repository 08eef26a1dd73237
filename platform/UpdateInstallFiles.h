#pragma once
// File and tool helpers the two installers share: running a system tool and
// waiting for it, finding an entry in an unpacked tree, copying and
// replacing folders. None of them throws.
#include <string>
#include <vector>

// Starts argv[0] with the given arguments and the calling process's
// environment, standard input, output and error on /dev/null, and waits.
// The exit code, or -1 when it could not start or did not exit normally.
int RunToolQuiet(const std::vector<std::string>& argv);

// The first entry below root, in the directory walk's order (depth first),
// whose name is `name`, whose parent folder is named `parentName` (any parent
// when empty) and which is a folder when wantFolder is set. Links are not
// followed. Empty when there is none.
std::string FindFirstEntry(const std::string& root, const std::string& name,
                           const std::string& parentName, bool wantFolder);

// Copies a file or a whole folder (links copied as links) to dest, which
// must not exist yet. False on any error.
bool CopyTree(const std::string& src, const std::string& dest);

// Removes a file or folder tree; true when nothing stands at path afterwards.
bool RemoveTree(const std::string& path);

// Puts a copy of the folder src at dest without ever writing into the files
// already at dest: the copy is made beside dest and then renamed over it
// (swapped in when dest exists, the old tree removed afterwards). A program
// that has a library of the old tree loaded keeps its mapping.
bool ReplaceTreeByRename(const std::string& src, const std::string& dest);

// Writes text to path through a temporary file in the same folder and a
// rename, so readers never see half a file; then sets the mode.
bool WriteFileAtomically(const std::string& path, const std::string& text, unsigned mode);

// The folder part of a path ("" when it has no "/").
std::string ParentPath(const std::string& path);
