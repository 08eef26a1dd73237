#pragma once
// The players of the quiz's song preview on this computer: the media player
// first, a plain sound as the fallback. A test hands the booth its own.
#include <QObject>
#include <QString>
#include <functional>

class MacSongPlayer : public QObject {
 public:
  using QObject::QObject;
  // Starts the file at startSec (a plain sound from its beginning). When the
  // file cannot be played, failed is called once, now or later, on the main
  // thread; nothing is called while it plays.
  virtual void start(const QString& path, int startSec, std::function<void()> failed) = 0;
  virtual void stop() = 0;
};

// The player of one kind: "media" (Qt Multimedia's media player) or "sound"
// (a short sound effect); none for another kind.
MacSongPlayer* MacMakeSongPlayer(const QString& kind);
