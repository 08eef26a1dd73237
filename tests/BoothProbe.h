/*
 * Gives tests read and write access to the controller's private fields through references bound
 * when the probe is built. The In overloads accept the controller by reference, pointer or
 * unique_ptr and return a probe by value. Nothing is copied, so an assignment through a probe
 * changes the controller itself, and a probe must not outlive it.
 */
#pragma once
// The booth tests' view of the controller's own state, which is private to
// the controller (it names this probe its friend). A test reads and sets it
// through In(booth)._name, exactly as the controller's members are named.
#include "booth/MacBoothController.h"

#include <memory>

class MacBoothProbe {
 public:
  // The const_cast lets a test that holds a const controller still write its fields. The extra 0
  // selects the private constructor, so the two stay apart in overload resolution.
  explicit MacBoothProbe(const MacBoothController& booth) : MacBoothProbe(const_cast<MacBoothController&>(booth), 0) {}

 private:
  // A reference member must be bound here, so a field added below without a line in this list does
  // not compile.
  MacBoothProbe(MacBoothController& b, int)
      : _panes(b._panes),
        _messages(b._messages),
        _requests(b._requests),
        _votePage(b._votePage),
        _twitchPage(b._twitchPage),
        _clientsPage(b._clientsPage),
        _settings(b._settings),
        _updatePage(b._updatePage),
        _infoTab(b._infoTab),
        _gamesTab(b._gamesTab),
        _voice(b._voice),
        _lists(b._lists),
        _root(b._root),
        _tabStrip(b._tabStrip),
        _tabButtons(b._tabButtons),
        _pin(b._pin),
        _status(b._status),
        _pinLock(b._pinLock),
        _wall(b._wall),
        _updateBadge(b._updateBadge),
        _pages(b._pages),
        _page(b._page),
        _setup(b._setup),
        _helperOn(b._helperOn),
        _polling(b._polling),
        _wallOn(b._wallOn),
        _alertOn(b._alertOn),
        _notifyNew(b._notifyNew),
        _timer(b._timer),
        _link(b._link),
        _wallMiss(b._wallMiss),
        _boothZoom(b._boothZoom),
        _state(b._state) {}

 public:
  // The pointer fields are references to the controller's own pointers, so a page created or
  // replaced later shows up in an existing probe.
  QList<MacPane*>& _panes;
  MacMessagesPage*& _messages;
  MacRequestsPage*& _requests;
  MacVotePage*& _votePage;
  MacTwitchPage*& _twitchPage;
  MacClientsPage*& _clientsPage;
  MacSettingsTab*& _settings;
  MacUpdatePage*& _updatePage;
  MacInfoTab*& _infoTab;
  MacGamesTab*& _gamesTab;
  MacLineVoice& _voice;
  // The const applies to the pointer: a test can use the lists object but cannot put another in
  // its place.
  MacRowLists* const& _lists;
  QWidget*& _root;
  QWidget*& _tabStrip;
  QList<MacBtn*>& _tabButtons;
  QLabel*& _pin;
  QLabel*& _status;
  QLabel*& _pinLock;
  MacBtn*& _wall;
  MacBtn*& _updateBadge;
  QHash<QString, QWidget*>& _pages;
  QString& _page;
  bool& _setup;
  bool& _helperOn;
  bool& _polling;
  bool& _wallOn;
  bool& _alertOn;
  bool& _notifyNew;
  QTimer*& _timer;
  MacHttpLink*& _link;
  int& _wallMiss;
  int& _boothZoom;
  QJsonObject& _state;
};

inline MacBoothProbe In(const MacBoothController& booth) { return MacBoothProbe(booth); }
// Dereferences at once, so the booth must exist before the call; the same holds for the unique_ptr
// form.
inline MacBoothProbe In(const MacBoothController* booth) { return MacBoothProbe(*booth); }
inline MacBoothProbe In(const std::unique_ptr<MacBoothController>& booth) { return MacBoothProbe(*booth); }
