// Game actions: every game button posts POST /api/game-action with the
// action it names. The shared buttons have a handler each; every other game
// button goes through the dispatcher gameAct, which turns the button's
// identifier into a request, or into a local step. The senders show their
// waiting text at once and the outcome when the reply comes.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesFiles.h"
#include "booth/games/GamesTab.h"
#include "booth/games/GamesTickets.h"
#include "booth/link/LinkCommon.h"
#include "platform/DataDir.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <algorithm>

void MacBoothController::postGame(const QJsonObject& body, const QString& fallback) {
  if (_gamesTab) _gamesTab->postGame(body, fallback);
}

void MacBoothController::showGameReply(const std::optional<QJsonObject>& reply, const QString& fallback) {
  if (_gamesTab) _gamesTab->showGameReply(reply, fallback);
}

void MacBoothController::wedgeFocus(QWidget* sender) {
  QLineEdit* f = sender ? _gameFields.value(sender->objectName()) : nullptr;
  if (!f) return;
  f->setFocus(Qt::OtherFocusReason);
  f->selectAll();
}

void MacBoothController::syncWheelChrome() {
  if (gameKind() != QLatin1String("wheel") || !_wheelWin) return;
  const QJsonObject game = MacObj(_state, "game");
  const bool spinning = MacFlag(_state, "gameActive") && MacText(game, "kind") == QLatin1String("wheel") &&
                        MacText(game, "phase") == QLatin1String("spinning");
  const QString prize = MacText(game, "wheelPrize");
  if (spinning)
    MacSetCaption(_wheelWin, QStringLiteral("Spinning"));
  else if (!prize.isEmpty())
    MacSetLabel(_wheelWin, QStringLiteral("%1  %2").arg(MacPhrase(MacAppliedLang(), QStringLiteral("Winner")), prize));
  else
    MacSetCaption(_wheelWin, QStringLiteral("Winner shows here after the spin."));
}

// ----- The dispatcher -------------------------------------------------------------------------

void MacBoothController::gameAct(QWidget* sender) {
  const QString ident = sender ? sender->objectName() : QString();
  const QString sent = QStringLiteral("Sent.");
  const bool musicKind = gameKind() == QLatin1String("musicbingo");

  // Rows.
  const QString voter = fieldText(musicKind ? QStringLiteral("musicVoter") : QStringLiteral("voter"));
  if (ident == QLatin1String("kick-player") || ident == QLatin1String("unassign-team")) {
    postGame({{"action", ident}, {"voter", voter}}, sent);
    return;
  }
  if (ident == QLatin1String("assign-team") || ident == QLatin1String("rename-team") ||
      ident == QLatin1String("delete-team")) {
    postGame({{"action", ident},
              {"voter", voter},
              {"teamId", fieldText(musicKind ? QStringLiteral("musicTeamId") : QStringLiteral("teamId"))},
              {"name", fieldText(musicKind ? QStringLiteral("musicTeamName") : QStringLiteral("teamName"))}},
             sent);
    return;
  }
  if (ident == QLatin1String("sell-ticket") || ident == QLatin1String("sell-strip")) {
    api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), QJsonObject {{"action", ident}},
        [this](const std::optional<QJsonObject>& reply) {
          const QString sold = MacSoldTicketLine(reply);
          if (!sold.isEmpty() && _gameStatus) return _gameStatus->setText(sold);
          showGameReply(reply, QStringLiteral("Sent."));
        });
    return;
  }
  if (ident == QLatin1String("music-tickets-pdf")) {
    int count = MacLeadingInt(fieldText(QStringLiteral("musicTicketN")));
    count = count < 1 ? 100 : std::min(count, 1000);
    api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), QJsonObject {{"action", ident}, {"count", count}},
        [this](const std::optional<QJsonObject>& reply) {
          if (reply && reply->value(QStringLiteral("ok")).toBool() &&
              !MacOpenTicketsPdf(MacStr(reply->value(QStringLiteral("file")))))
            return showGameText(QStringLiteral("That tickets file is not a PDF in the wall's folder."));
          showGameReply(reply, QStringLiteral("Tickets saved."));
        });
    return;
  }
  if (ident == QLatin1String("music-playlist-refresh")) {
    const std::optional<MacRow> row = selected(QStringLiteral("musicSong"));
    if (!row) return showGameText(QStringLiteral("Select a song in the list first."));
    postGame({{"action", ident}, {"index", MacLeadingInt(row->rid)}}, QStringLiteral("Refreshing that song…"));
    return;
  }
  if (ident == QLatin1String("music-round-load") || ident == QLatin1String("music-round-delete")) {
    const std::optional<MacRow> row = selected(QStringLiteral("musicRound"));
    const QString id = row ? row->rid : fieldText(QStringLiteral("roundId"));
    if (id.isEmpty()) return showGameText(QStringLiteral("Pick a saved round first."));
    postGame({{"action", ident}, {"id", id}, {"name", fieldText(QStringLiteral("roundName"))}}, sent);
    return;
  }
  if (ident == QLatin1String("music-playlist-build")) {
    const QString type = popValue(QStringLiteral("musicType"), QStringLiteral("recent"));
    QJsonObject body {
        {"action", ident}, {"type", type}, {"songCount", std::max(slide(QStringLiteral("songCount"), 90), 30)}};
    if (type == QLatin1String("list") || type == QLatin1String("category")) {
      const QVariant v =
          _musicSrc && _musicSrc->currentIndex() >= 0 ? _musicSrc->currentData(kItemValueRole) : QVariant();
      body.insert(type, v.typeId() == QMetaType::QString ? v.toString() : fieldText(QStringLiteral("musicName")));
    }
    postGame(body, QStringLiteral("Building…"));
    return;
  }
  if (ident == QLatin1String("music-round-save")) {
    postGame({{"action", ident}, {"name", fieldText(QStringLiteral("roundName"))}},
             QStringLiteral("Saving that round…"));
    return;
  }
  if (ident == QLatin1String("box-offer")) {
    if (fieldText(QStringLiteral("boxOffer")).isEmpty()) return showGameText(QStringLiteral("Type an offer first."));
    postGame({{"action", ident}, {"offer", fieldText(QStringLiteral("boxOffer"))}}, QStringLiteral("Offer sent."));
    return;
  }
  if (ident == QLatin1String("box-prizes-toggle")) {
    _boxShowPrizes = !_boxShowPrizes;
    if (_boxEye) MacSetTitle(_boxEye, _boxShowPrizes ? QStringLiteral("Hide prizes") : QStringLiteral("Show prizes"));
    if (_boxBoard) _boxBoard->setShowPrizes(_boxShowPrizes);
    return;
  }
  if (ident == QLatin1String("remove-runner") || ident == QLatin1String("confirm-winner")) {
    const std::optional<MacRow> row = selected(QStringLiteral("runner"));
    if (!row || row->rid.isEmpty()) return showGameText(QStringLiteral("Pick a runner first."));
    postGame({{"action", ident}, {"voter", row->rid}}, sent);
    return;
  }
  if (!ident.isEmpty()) postGame({{"action", ident}}, sent);
}
