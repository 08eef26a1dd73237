// Music bingo while it plays: the ticket sale panel, the Live pane (the paper
// call for the open prize, Continue game, the claim pair, the songs played)
// and the Players pane (players and teams), with their buttons and the
// printed tickets.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesMusic.h"
#include "booth/games/GamesTickets.h"
#include "booth/pane/BoothVoice.h"

#include <QLabel>
#include <algorithm>

// ----- The painters ---------------------------------------------------------------------------

void MacMusicBingoPane::paintSale() {
  // The caller has checked that the sale panel exists. With no game or no sale in the state these
  // objects are empty, and the panel is hidden.
  const QJsonObject sale = MacObj(MacObj(_state, "game"), "ticketSale");
  _sale->setVisible(_kind == QLatin1String("musicbingo") && MacOnValue(sale.value(QStringLiteral("open"))));
  const QString code = MacText(sale, "code");
  // The current code comes first, then the latest one; with neither, the note is hidden so it
  // leaves no blank line.
  const QString saleText = !code.isEmpty() ? code : MacText(sale, "latest");
  MacSetLabel(_saleNote, saleText);
  _saleNote->setHidden(saleText.isEmpty());
}

// Paints the Live pane and the Players tables from the polled game. The claim pair, Continue game
// and the call button exclude one another: a waiting claim allows only the pair, otherwise a song
// to continue allows only Continue game, and the call button is left for the remaining case.
void MacMusicBingoPane::paintLive() {
  const QJsonObject game = MacObj(_state, "game");
  const bool live =
      MacOnValue(game.value(QStringLiteral("active"))) && MacText(game, "kind") == QLatin1String("musicbingo");
  // Any one of the three flags is enough for the booth to call prizes for paper tickets.
  const bool paperCall = live && (MacOnValue(game.value(QStringLiteral("physicalTickets"))) ||
                                  MacOnValue(game.value(QStringLiteral("manualCall"))) ||
                                  MacOnValue(game.value(QStringLiteral("mixedTickets"))));
  const bool goOn = live && MacOnValue(game.value(QStringLiteral("musicContinue")));
  const bool claims = live && !MacArr(game, "claimsWaiting").isEmpty();
  MacSetCaption(_liveNote,
                paperCall ? QStringLiteral("Call the open prize for a paper ticket. Claim verified or False claim "
                                           "checks it. Continue game plays that song again, until the last prize. That "
                                           "winner stays for 15 seconds, then the game ends.")
                          : QStringLiteral("Songs show here as they play. After a claim, Continue game plays that song "
                                           "again, until the last prize. That winner stays for 15 seconds, then the "
                                           "game ends."));
  for (MacBtn* b : {_ok, _bad}) {
    // A waiting claim alone does not show the pair; the game must also use paper tickets or be
    // ready to continue.
    b->setVisible(live && (paperCall || goOn) && claims);
    b->setEnabled(claims);
  }
  // Continue game stays hidden while a claim waits, so the claim is settled first.
  _go->setVisible(live && goOn && !claims);
  const QString stage = MacText(game, "openStage");
  _call->setVisible(live && paperCall && !goOn && !claims);
  // The button can be visible but disabled: it needs the play phase, no winner being held, and an
  // open prize. While paused, it shows but can't be pressed.
  _call->setEnabled(live && MacText(game, "phase") == QLatin1String("play") &&
                    !MacOnValue(game.value(QStringLiteral("winHold"))) && !claims && !stage.isEmpty());
  // Any other stage reads as one line, and so does an empty stage when no game is live. "No prize
  // open" is kept for a live game with an empty stage.
  const QString callTitle = stage == QLatin1String("twoline") ? QStringLiteral("Call 2 lines")
                            : stage == QLatin1String("house") ? QStringLiteral("Call full house")
                            : live && stage.isEmpty()         ? QStringLiteral("No prize open")
                                                              : QStringLiteral("Call 1 line");
  if (MacEnglishKey(_call, "macEng") != callTitle) MacSetTitle(_call, callTitle);

  const QJsonArray played = MacArr(game, "played");
  if (played.isEmpty()) {
    MacSetCaption(_playedLbl, QStringLiteral("No songs yet."));
  } else {
    // The total is at least the number played, so 12 songs with a missing total read "12 of 12
    // played" and not "12 of 0".
    MacSetLabel(_playedLbl,
                MacPhrase(MacAppliedLang(), QStringLiteral("%1 of %2 played"))
                    .arg(played.size())
                    .arg(std::max<qint64>(MacWhole(game.value(QStringLiteral("songTotal"))), played.size())));
    // The text is already translated and has its numbers filled in, so the English key is removed
    // to keep a language change from replacing it.
    _playedLbl->setProperty("macEng", QVariant());
  }
  const QString phase = MacText(game, "phase");
  // Only the last song can be marked as playing, and only in these two phases. In other phases the
  // mark goes empty, which changes the signature and makes fillMusic redraw the table though no
  // song was added.
  const bool playing = phase == QLatin1String("play") || phase == QLatin1String("paused");
  QJsonArray playedItems;
  for (int i = 0; i < played.size(); ++i) {
    if (!played.at(i).isObject()) continue;
    const QJsonObject s = played.at(i).toObject();
    playedItems.append(QJsonObject {{"id", QString::number(i)},
                                    {"title", MacText(s, "title")},
                                    {"artist", MacText(s, "artist")},
                                    {"mark", playing && i == played.size() - 1 ? "now" : ""}});
  }
  fillMusic(QStringLiteral("musicPlayed"), playedItems, QStringLiteral("musicPlayed"), &_playedSig);

  // For another game kind this stays empty, so that game's roster does not show here. The teams
  // below are not filtered by kind.
  QJsonArray people;
  if (MacText(game, "kind") == QLatin1String("musicbingo"))
    for (const QJsonValue& v : MacArr(game, "roster"))
      if (v.isObject())
        people.append(QJsonObject {{"id", MacText(v.toObject(), "voter")},
                                   {"title", MacText(v.toObject(), "name")},
                                   {"artist", MacText(v.toObject(), "teamName")}});
  fillMusic(QStringLiteral("musicPeople"), people, QStringLiteral("musicPerson"), &_peopleSig);
  QJsonArray teams;
  // The artist column carries each team's filled number as text, since the tables share one set of
  // row keys.
  for (const QJsonValue& v : MacArr(game, "teams"))
    if (v.isObject())
      teams.append(QJsonObject {{"id", MacText(v.toObject(), "id")},
                                {"title", MacText(v.toObject(), "name")},
                                {"artist", QString::number(MacWhole(v.toObject().value(QStringLiteral("filled"))))}});
  fillMusic(QStringLiteral("musicTeam"), teams, QStringLiteral("musicTeam"), &_teamSig);
}

// ----- Buttons --------------------------------------------------------------------------------

bool MacMusicBingoPane::liveAct(const QString& ident) {
  const QString sent = QStringLiteral("Sent.");
  // The player comes from the text field, not from the selected row of the players table.
  const QString voter = fieldText(QStringLiteral("musicVoter"));
  if (ident == QLatin1String("kick-player") || ident == QLatin1String("unassign-team")) {
    postAction({{"action", ident}, {"voter", voter}}, sent);
  } else if (ident == QLatin1String("assign-team") || ident == QLatin1String("rename-team") ||
             ident == QLatin1String("delete-team")) {
    // The three team actions share one body, so player, team id and name are sent for each,
    // whichever fields are filled in.
    postAction({{"action", ident},
                {"voter", voter},
                {"teamId", fieldText(QStringLiteral("musicTeamId"))},
                {"name", fieldText(QStringLiteral("musicTeamName"))}},
               sent);
  } else if (ident == QLatin1String("music-tickets-pdf")) {
    printTickets();
  } else if (ident == QLatin1String("sell-ticket") || ident == QLatin1String("sell-strip")) {
    sellTicket(ident);
  } else {
    // False tells the caller that the ident is not a button of this pane's live part.
    return false;
  }
  return true;
}

void MacMusicBingoPane::printTickets() {
  int count = MacLeadingInt(fieldText(QStringLiteral("musicTicketN")));
  // A number below 1 becomes 100 and the top is 1000, so 0 prints 100 tickets and 5000 prints
  // 1000.
  count = count < 1 ? 100 : std::min(count, 1000);
  api(QStringLiteral("POST"), QStringLiteral("/api/game-action"),
      QJsonObject {{"action", "music-tickets-pdf"}, {"count", count}}, [this](const std::optional<QJsonObject>& reply) {
        // Only a PDF the wall wrote into its data folder is opened.
        if (reply && reply->value(QStringLiteral("ok")).toBool() &&
            !MacOpenTicketsPdf(MacStr(reply->value(QStringLiteral("file"))))) {
          voice().say(QStringLiteral("That tickets file is not a PDF in the wall's folder."));
          return;
        }
        showReply(reply, QStringLiteral("Tickets saved."));
      });
}

void MacMusicBingoPane::sellTicket(const QString& ident) {
  api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), QJsonObject {{"action", ident}},
      [this](const std::optional<QJsonObject>& reply) {
        // A reply that yields a sold ticket line is shown as that line. An empty line means there
        // is no sale to show, so the general reply handling takes over.
        const QString sold = MacSoldTicketLine(reply);
        if (!sold.isEmpty()) {
          voice().show(sold);
          return;
        }
        showReply(reply, QStringLiteral("Sent."));
      });
}

void MacMusicBingoPane::confirmClaim(QWidget*) { postClaim("confirm-claim"); }

void MacMusicBingoPane::falseClaim(QWidget*) { postClaim("false-claim"); }

// Both claim buttons end here and differ only in the action name. The claim is looked up at the
// moment of the press, from the latest polled state.
void MacMusicBingoPane::postClaim(const char* action) {
  // The first claim waiting, as the Games tab's claim pair sends it.
  const QJsonArray claims = MacArr(MacObj(_state, "game"), "claimsWaiting");
  const QJsonObject claim = claims.isEmpty() ? QJsonObject() : claims.at(0).toObject();
  // A claim that names no kind is sent as "line".
  const QString kind = MacText(claim, "kind");
  post(QStringLiteral("/api/game-action"), {{"action", QString::fromLatin1(action)},
                                            {"voter", MacText(claim, "voter")},
                                            {"claimKind", kind.isEmpty() ? QStringLiteral("line") : kind}});
}
