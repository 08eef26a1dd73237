#pragma once
// Appends one line to load.log in the data folder:
// "YYYY-MM-DD hh:mm:ss pid=N tid=N ver=V text\r\n". A null text writes an
// empty text; a null or empty version takes the crash reporter's version.
void PlatformLoadLog(const char* text, const char* version);
