#pragma once
// Four simulated decks and the video mixer of the host program, answering the
// script texts the wall plug-in sends: deck titles, artists, file paths,
// playing state, positions, levels, loaded state, search, stop, level,
// crossfader and video-mixer steps, script variables and conditionals.
// Every command sent is logged.
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "standin/vdj/VdjPlugin8.h"

struct SimDeck {
  std::string title, artist, path;
  bool loaded = false;
  bool playing = false;
  double position = 0;   // 0 to 1 of the track
  double length = 240;   // seconds
  double level = 1;      // 0 to 1
  double videoLevel = 1; // 0 to 1
  bool overVideo = false;
  std::string lastLoaded;  // for undo_load
};

struct SimMixer {
  bool dualDeck = true;
  double crossfader = 0.5;  // 0 to 1
  bool link = true;
  bool autoFade = false;
  bool fadeToBlack = false;
  int leftVideo = 1;
  int rightVideo = 2;
};

class HostDecks : public IVdjHostCallbacks8 {
 public:
  HostDecks();

  HRESULT DeclareParameter(void* parameter, int type, int id, const char* name, const char* shortName,
                           float defaultValue) override;
  HRESULT SendCommand(const char* script) override;
  HRESULT GetInfo(const char* script, double* result) override;
  HRESULT GetStringInfo(const char* script, char* result, int size) override;

  // Advances the playing decks by dt seconds.
  void Tick(double dt);
  // Song position of the playing deck in beats (120 beats a minute).
  double SongPosBeats() const;

  // Where commands are logged (null: nowhere). Lines: "script: <text>".
  void SetLog(std::FILE* out) { log_ = out; }
  std::vector<std::string> Commands() const;
  std::string LastSearch() const;
  SimDeck Deck(int n) const;
  SimMixer Mixer() const;
  void SetDeck(int n, const SimDeck& d);

  // The declared button (id 11), for "Open moderator".
  struct Declared {
    void* word = nullptr;
    int type = 0, id = 0;
    std::string name, shortName;
  };
  std::vector<Declared> DeclaredParameters() const;

 private:
  bool RunAction(const std::string& action);
  bool EvalFlag(const std::string& query, bool& value);
  bool QueryNumber(const std::string& query, double& out);
  bool QueryText(const std::string& query, std::string& out);
  SimDeck* DeckRef(const std::string& name, std::string& rest);
  int PlayingDeck() const;

  mutable std::mutex mu_;
  SimDeck decks_[4];
  SimMixer mixer_;
  std::map<std::string, std::string> vars_;
  std::vector<std::string> commands_;
  std::string search_;
  std::string lastSearch_;
  std::vector<Declared> declared_;
  std::FILE* log_ = nullptr;
};

// Splits a script into its actions at " & " outside quotes and backquotes.
std::vector<std::string> SplitScript(const std::string& script);
