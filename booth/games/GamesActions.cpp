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
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <algorithm>

namespace {

// "prefixN": N, or nullopt when the identifier has another form.
std::optional<int> Numbered(const QString& ident, const char* prefix) {
  const QString p = QString::fromLatin1(prefix);
  if (!ident.startsWith(p)) return std::nullopt;
  const QString rest = ident.mid(p.size());
  bool ok = false;
  const int n = rest.toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

}  // namespace

void MacBoothController::postGame(const QJsonObject& body, const QString& fallback) {
  if (_gamesTab) _gamesTab->postGame(body, fallback);
}

void MacBoothController::showGameReply(const std::optional<QJsonObject>& reply, const QString& fallback) {
  if (_gamesTab) _gamesTab->showGameReply(reply, fallback);
}

void MacBoothController::postQuiz(const QJsonObject& body, const QString& waiting, const QString& fail, Done done) {
  if (!waiting.isEmpty()) MacSetCaption(_quizStatus, waiting);
  api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), body,
      [this, fail, done](const std::optional<QJsonObject>& reply) {
        if (reply && reply->value(QStringLiteral("ok")).toBool()) {
          if (done) done(reply);
          return;
        }
        if (!_quizStatus) return;
        const QString error = reply ? MacStr(reply->value(QStringLiteral("error"))) : QString();
        if (!error.isEmpty())
          _quizStatus->setText(error);
        else
          MacSetCaption(_quizStatus, !fail.isEmpty() ? fail : QStringLiteral("The wall did not answer."));
      });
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
  if (bingoAct(ident)) return;
  const QString sent = QStringLiteral("Sent.");
  const bool musicKind = gameKind() == QLatin1String("musicbingo");
  auto plan = [this, &ident] {
    QJsonObject p = quizPlan();
    p.remove(QStringLiteral("sig"));
    p.insert(QStringLiteral("action"), ident);
    return p;
  };
  auto quizRefuse = [this](const QString& text) { MacSetCaption(_quizStatus, text); };
  auto quizRound = [this] {
    QComboBox* pop = _pops.value(QStringLiteral("quizRound"));
    return std::max(pop ? pop->currentIndex() : 0, 0);
  };
  auto relayout = [this] {
    _quizStep = 0;
    _quizLayoutSig.clear();
    applyQuizBuild();
  };

  // Quiz build pane.
  if (auto n = Numbered(ident, "quiz-step-")) {
    _quizStep = std::clamp(*n, 0, 4);
    _quizLayoutSig.clear();
    applyQuizBuild();
    paintQuizFromState();
    return;
  }
  if (auto n = Numbered(ident, "quiz-mark-")) {
    _quizMark = std::clamp(*n, 0, 3);
    _quizLayoutSig.clear();
    applyQuizBuild();
    return;
  }
  if (ident == QLatin1String("quiz-build")) {
    postQuiz(plan(), QStringLiteral("Building…"),
             QStringLiteral("Questions could not load. Check the internet on this Mac."), nullptr);
    return;
  }
  if (ident == QLatin1String("quiz-refresh") || ident == QLatin1String("quiz-own-remove")) {
    int round = 0, index = 0;
    if (!quizSelection(&round, &index, nullptr, nullptr))
      return quizRefuse(QStringLiteral("Pick a question in the list first."));
    QJsonObject body = plan();
    body.insert("round", round);
    body.insert("index", index);
    postQuiz(body, QStringLiteral("Working…"),
             ident == QLatin1String("quiz-refresh") ? QStringLiteral("Could not refresh that question.")
                                                    : QStringLiteral("Could not remove that question."),
             nullptr);
    return;
  }
  if (ident == QLatin1String("quiz-own-add")) {
    const QStringList answerFields {"ownA", "wrong1", "wrong2", "wrong3"};
    const int m = std::clamp(_quizMark, 0, 3);
    const QString right = fieldText(answerFields.at(m));
    if (fieldText(QStringLiteral("ownQ")).isEmpty() || right.isEmpty())
      return quizRefuse(QStringLiteral("Type the question, and type the right answer on the green letter."));
    QStringList wrong;
    for (int i = 0; i < 4; ++i)
      if (i != m) wrong << fieldText(answerFields.at(i));
    QJsonObject body = plan();
    body.insert("source", "own");
    body.insert("round", quizRound());
    body.insert("question", fieldText(QStringLiteral("ownQ")));
    body.insert("correct", right);
    body.insert("wrong1", wrong.value(0));
    body.insert("wrong2", wrong.value(1));
    body.insert("wrong3", wrong.value(2));
    postQuiz(body, QStringLiteral("Adding that question…"), QStringLiteral("Could not add that question."),
             [this, relayout](const std::optional<QJsonObject>&) {
               for (const char* f : {"ownQ", "ownA", "wrong1", "wrong2", "wrong3"})
                 if (QLineEdit* e = _gameFields.value(QString::fromLatin1(f))) e->clear();
               relayout();
             });
    return;
  }
  if (ident == QLatin1String("quiz-web-one")) {
    QJsonObject body = plan();
    body.insert("round", quizRound());
    postQuiz(body, QStringLiteral("Getting one question from the internet…"),
             QStringLiteral("Could not load a question. Check the internet on this Mac."),
             [relayout](const std::optional<QJsonObject>&) { relayout(); });
    return;
  }
  if (ident == QLatin1String("quiz-pack-save") || ident == QLatin1String("quiz-pack-load") ||
      ident == QLatin1String("quiz-pack-delete")) {
    const QString id = popValue(QStringLiteral("quizPacks"), QString());
    if (ident != QLatin1String("quiz-pack-save") && id.isEmpty())
      return quizRefuse(QStringLiteral("Save a quiz first."));
    postQuiz({{"action", ident}, {"name", fieldText(QStringLiteral("packName"))}, {"id", id}},
             QStringLiteral("Working…"), QStringLiteral("Could not update that saved quiz."), nullptr);
    return;
  }
  if (ident == QLatin1String("quiz-folder")) {
    const QString folder =
        _chooseFolder ? _chooseFolder() : QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Choose folder"));
    if (folder.isEmpty()) return;
    postQuiz({{"action", "quiz-folder"}, {"folder", folder}}, QStringLiteral("Reading that folder…"),
             QStringLiteral("Pick a folder of pictures and songs"), nullptr);
    return;
  }
  if (ident == QLatin1String("quiz-pic") || ident == QLatin1String("quiz-song") ||
      ident == QLatin1String("quiz-clear")) {
    int round = 0, index = 0;
    if (!quizSelection(&round, &index, nullptr, nullptr))
      return quizRefuse(QStringLiteral("Pick a question in the list first."));
    QComboBox* files = _pops.value(QStringLiteral("quizFiles"));
    const QVariant fileValue = files && files->currentIndex() >= 0 ? files->currentData(kItemValueRole) : QVariant();
    const QString file = fileValue.typeId() == QMetaType::QString ? fileValue.toString() : QString();
    const QString kind = ident == QLatin1String("quiz-pic")    ? QStringLiteral("picture")
                         : ident == QLatin1String("quiz-song") ? QStringLiteral("music")
                                                               : QStringLiteral("clear");
    if (kind == QLatin1String("picture") && file.isEmpty())
      return quizRefuse(QStringLiteral("Pick a picture from the folder"));
    if (kind == QLatin1String("music") && file.isEmpty())
      return quizRefuse(QStringLiteral("Pick a song from the folder"));
    QJsonObject body {{"action", "quiz-media"}, {"kind", kind}, {"round", round}, {"index", index}, {"file", file}};
    if (kind == QLatin1String("music")) body.insert("startSec", std::clamp(quizCueSeconds(), 0, 10800));
    postQuiz(body, QStringLiteral("Working…"), QStringLiteral("Could not put that on the question."), nullptr);
    return;
  }
  if (ident == QLatin1String("quiz-halt")) {
    stopQuizPreview();
    return;
  }
  if (ident == QLatin1String("quiz-play")) {
    QString path = _quizCuePath;
    if (path.isEmpty()) {
      const QString id = popValue(QStringLiteral("quizFiles"), QString());
      QComboBox* files = _pops.value(QStringLiteral("quizFiles"));
      const QVariant fileValue = files && files->currentIndex() >= 0 ? files->currentData(kItemValueRole) : QVariant();
      const QString file = fileValue.typeId() == QMetaType::QString ? fileValue.toString() : QString();
      if (id != QLatin1String("music") || file.isEmpty() || _quizFolder.isEmpty())
        return quizRefuse(QStringLiteral("Pick a song first."));
      path = MacNamedIn(_quizFolder, file, MacEntryKind::File);
      if (path.isEmpty()) return quizRefuse(QStringLiteral("That song would not play."));
    }
    previewQuizSong(path, quizCueSeconds());
    return;
  }

  // Other rows.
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
