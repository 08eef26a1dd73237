// The quiz's song preview on this computer and the start time typed for a
// song. Only a file of the quiz's media folder plays: a path the wall names
// is checked against that folder first.
#include "booth/games/GamesQuiz.h"

#include "booth/BoothCommon.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesFiles.h"
#include "booth/games/GamesSong.h"

#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <climits>

int MacQuizPane::quizCueSeconds() const {
  const QStringList parts = fieldText(QStringLiteral("quizCue")).split(QLatin1Char(':'));
  qint64 seconds = parts.size() < 2 ? MacLeadingInt(parts.value(0))
                                    : 60 * qint64(MacLeadingInt(parts.at(0))) + MacLeadingInt(parts.at(1));
  return static_cast<int>(std::clamp<qint64>(seconds, 0, INT_MAX));
}

MacSongPlayer* MacQuizPane::makeSongPlayer(const QString& kind) {
  MacSongPlayer* player = _songPlayers ? _songPlayers(kind) : MacMakeSongPlayer(kind);
  if (player) player->setParent(this);
  return player;
}

void MacQuizPane::stopQuizPreview() {
  for (QObject** slot : {&_quizSound, &_quizPlayer}) {
    if (auto* p = dynamic_cast<MacSongPlayer*>(*slot)) {
      p->stop();
      p->deleteLater();
    } else if (*slot) {
      (*slot)->deleteLater();
    }
    *slot = nullptr;
  }
}

void MacQuizPane::previewQuizSong(const QString& path, int startSec) {
  stopQuizPreview();
  const QString file = MacPathIn(_quizFolder, path, MacEntryKind::File);
  if (file.isEmpty()) return MacSetCaption(_quizStatus, QStringLiteral("That song would not play."));
  // A failure is handled after the call that reported it has returned, and
  // only while its player is still the one playing.
  auto later = [this](QObject* player, std::function<void()> next) {
    QPointer<QObject> guard(player);
    return [this, guard, next = std::move(next)] {
      QMetaObject::invokeMethod(
          this,
          [this, guard, next] {
            if (!guard || (guard != _quizPlayer && guard != _quizSound)) return;
            next();
          },
          Qt::QueuedConnection);
    };
  };
  auto playSound = [this, file, later] {
    MacSongPlayer* sound = makeSongPlayer(QStringLiteral("sound"));
    if (!sound) return MacSetCaption(_quizStatus, QStringLiteral("That song would not play."));
    _quizSound = sound;
    sound->start(file, 0, later(sound, [this] {
                   stopQuizPreview();
                   MacSetCaption(_quizStatus, QStringLiteral("That song would not play."));
                 }));
  };
  MacSongPlayer* player = makeSongPlayer(QStringLiteral("media"));
  if (!player) return playSound();
  _quizPlayer = player;
  player->start(file, std::max(startSec, 0), later(player, [this, playSound] {
                  stopQuizPreview();
                  playSound();
                }));
}
