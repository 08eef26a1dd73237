#pragma once
// layout.ini is changed by the plug-in's poll and mouse threads and by the
// booth when its window runs inside the host's process. Every
// read-change-write of the file holds this lock, so one save never undoes
// another's change.
#include <mutex>

std::mutex& PlatformLayoutSaveMutex();
