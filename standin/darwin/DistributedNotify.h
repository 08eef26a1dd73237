#pragma once
// Notifications between the processes of one user. Every observing process
// listens on its own local socket in <home>/Library/Application Support/TAVRO/notify
// (a folder only the user can enter); posting connects to every socket there and
// delivers at once. Both ends check that the peer runs as the same user.
#include <functional>
#include <string>

// The folder of the listening sockets.
std::string DarwinNotifyFolder();

// Posts a notification with its user info (a JSON object text) to every
// observing process of this user, this one included. Returns how many
// processes took it: those whose listener answered within a second (a process
// that is ending may still accept the connection but answers nothing).
int DarwinPostNotification(const std::string& name, const std::string& userInfoJson);

// Runs on the listener thread for each notification of the observed name.
using DarwinNotifyHandler = std::function<void(const std::string& userInfoJson)>;

// Observes a notification name; starts this process's listener on first use.
// Returns a token above 0, or 0 when the listener could not be set up.
int DarwinAddObserver(const std::string& name, DarwinNotifyHandler handler);

// Stops one observation. Handlers already running finish.
void DarwinRemoveObserver(int token);
