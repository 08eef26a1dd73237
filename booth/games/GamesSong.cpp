// The song preview's players on Qt Multimedia.
#include "booth/games/GamesSong.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>
#include <memory>

namespace {

// Calls failed at most once.
std::function<void()> Once(std::function<void()> failed) {
  // Each copy of the returned function shares this one flag, so the media player's two handlers,
  // which each hold a copy, can report only one failure between them.
  auto fired = std::make_shared<bool>(false);
  return [fired, failed = std::move(failed)] {
    if (*fired || !failed) return;
    *fired = true;
    // The flag is already set here, so a further error raised while the callback runs is dropped.
    failed();
  };
}

class MediaSong : public MacSongPlayer {
 public:
  void start(const QString& path, int startSec, std::function<void()> failed) override {
    auto fail = Once(std::move(failed));
    if (QMediaDevices::audioOutputs().isEmpty()) return fail();
    _out = new QAudioOutput(this);
    _player = new QMediaPlayer(this);
    _player->setAudioOutput(_out);
    connect(_player, &QMediaPlayer::errorOccurred, this, [fail] { fail(); });
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this, fail, startSec](QMediaPlayer::MediaStatus s) {
      if (s == QMediaPlayer::InvalidMedia) return fail();
      // A file can reach LoadedMedia more than once, so _started limits the seek and play to the
      // first time. The position is in milliseconds: 30 seconds becomes 30000, and a negative
      // start becomes 0.
      if (s == QMediaPlayer::LoadedMedia && !_started) {
        _started = true;
        _player->setPosition(qint64(std::max(startSec, 0)) * 1000);
        _player->play();
      }
    });
    // The source is set last, with both handlers connected, so that an early status or error is
    // not missed.
    _player->setSource(QUrl::fromLocalFile(path));
  }
  void stop() override {
    if (_player) _player->stop();
  }

 private:
  QMediaPlayer* _player = nullptr;
  QAudioOutput* _out = nullptr;
  bool _started = false;
};

class PlainSound : public MacSongPlayer {
 public:
  void start(const QString& path, int, std::function<void()> failed) override {
    auto fail = Once(std::move(failed));
    if (QMediaDevices::audioOutputs().isEmpty()) return fail();
    _sound = new QSoundEffect(this);
    connect(_sound, &QSoundEffect::statusChanged, this, [this, fail] {
      if (_sound->status() == QSoundEffect::Error) fail();
      // The isPlaying check keeps a repeated Ready from starting the sound again.
      if (_sound->status() == QSoundEffect::Ready && !_sound->isPlaying()) _sound->play();
    });
    _sound->setSource(QUrl::fromLocalFile(path));
  }
  void stop() override {
    if (_sound) _sound->stop();
  }

 private:
  QSoundEffect* _sound = nullptr;
};

}  // namespace

// The player has no parent, so the caller owns it, and must expect null for an unknown kind.
MacSongPlayer* MacMakeSongPlayer(const QString& kind) {
  if (kind == QLatin1String("media")) return new MediaSong;
  if (kind == QLatin1String("sound")) return new PlainSound;
  return nullptr;
}
