// The folder of pictures and songs the DJ chose for the pub quiz's own
// questions, as the wall server keeps it in the data folder.
#pragma once

#include <string>

// The chosen quiz folder ("" when none is chosen or the server's file cannot
// be read). The file is read again only when its size or time changed.
// Render thread or poll thread; guarded by its own mutex.
std::string QuizMediaFolder(const std::string& dataDir);
