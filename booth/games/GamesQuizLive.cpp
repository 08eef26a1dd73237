// The pub quiz's live view: the wall's own quiz (its status, question list,
// saved quizzes and media files), the players and teams with their row menus,
// the live question's song cue, and the plan upload while the build pane is
// open. Lists are
// rebuilt only when their signature changes, so a poll that brings nothing
// new leaves the DJ's selection and open pop-ups alone.
#include "booth/games/GamesQuiz.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/pane/RowLists.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace {

// Separates the parts of a row's detail line and its tags.
const QString kDot = QStringLiteral("  ·  ");

// Step 0 has no hint, and paintQuizFromState relies on that: only an empty hint lets the line show
// the number of questions ready or what each round still lacks.
QString StepHint(int step) {
  switch (step) {
    case 1: return QStringLiteral("Click the green letter. That one is the right answer.");
    case 2: return QStringLiteral("Add one uses the round above. Replace whole quiz clears this list.");
    case 3:
      return QStringLiteral(
          "Pick the question. Choose the folder, pick the file, then put it on the question. A song stays on this "
          "Mac.");
    case 4: return QStringLiteral("Name this quiz and save it. Open puts a saved one back in the list.");
    default: return {};
  }
}

// The text of a phrase with numbers put in, in the booth language.
QString Phrase(const char* english) { return MacPhrase(MacAppliedLang(), QString::fromUtf8(english)); }

QVector<MacRow> QuizRows(const QJsonArray& rounds);

}  // namespace

// The length counts UTF-16 units, and the added mark is part of the limit. With max 4, "abcdef"
// becomes "abc…", while "abcd" comes back whole.
QString MacQuizPane::quizClip(const QString& text, int max) {
  if (text.size() <= max) return text;
  return text.left(std::max(max - 1, 0)) + QStringLiteral("…");
}

namespace {

// The rows of one question list: a head row per round, a row per question.
QVector<MacRow> QuizRows(const QJsonArray& rounds) {
  QVector<MacRow> rows;
  for (int r = 0; r < rounds.size(); ++r) {
    // A skipped entry still uses up its number, so titles and row ids keep pointing at the wall's
    // own positions.
    if (!rounds.at(r).isObject()) continue;
    const QJsonObject round = rounds.at(r).toObject();
    MacRow head;
    // A head row gets no rid, so it can never match the round and index looked for when the
    // selection is restored.
    head.kind = QStringLiteral("quizhead");
    head.title = QStringLiteral("%1 %2").arg(Phrase("Round")).arg(r + 1);
    QString detail = MacText(round, "subject");
    // Puts the separator only between parts that exist. "History" and "Hard" give both words with
    // a dot between them, and a missing subject leaves just "Hard".
    auto add = [&detail](const QString& part) {
      if (part.isEmpty()) return;
      detail += detail.isEmpty() ? part : kDot + part;
    };
    add(MacText(round, "diffLabel"));
    if (MacFlag(round, "reusing")) add(Phrase("Reusing"));
    head.detail = detail;
    rows << head;
    const QJsonArray questions = MacArr(round, "questions");
    for (int q = 0; q < questions.size(); ++q) {
      if (!questions.at(q).isObject()) continue;
      const QJsonObject item = questions.at(q).toObject();
      MacRow row;
      // Any source other than "web", including a missing one, makes the row one of the DJ's own.
      const bool web = MacText(item, "source") == QLatin1String("web");
      row.kind = web ? QStringLiteral("web") : QStringLiteral("own");
      // Round and question, both from 0: "0,2" is the third question of the first round.
      // paintQuizFromState compares against exactly this form to find the row again.
      row.rid = QStringLiteral("%1,%2").arg(r).arg(q);
      row.title = MacQuizPane::quizClip(MacText(item, "question"), 180);
      const QString picture = MacText(item, "picture"), music = MacText(item, "music");
      // A row carries a single mark, and music wins over a picture. The tags below name both when
      // a question has both.
      row.mark = !music.isEmpty()     ? QStringLiteral("music")
                 : !picture.isEmpty() ? QStringLiteral("picture")
                                      : QString();
      QStringList tags;
      if (web) tags << Phrase("Internet");
      if (!picture.isEmpty()) tags << Phrase("Picture");
      if (!music.isEmpty()) tags << Phrase("Music");
      if (MacFlag(item, "reused")) tags << Phrase("Used");
      const QString answer = MacQuizPane::quizClip(MacText(item, "correct"), 80);
      // Both texts go in with one arg call, so a "%2" inside an answer is not mistaken for the
      // place of the tags.
      row.detail = tags.isEmpty() ? answer : QStringLiteral("%1    %2").arg(answer, tags.join(kDot));
      rows << row;
    }
  }
  return rows;
}

}  // namespace

// Works from the stored _state, so it runs after each poll and also when the DJ changes step, with
// no new poll needed. The order matters: the lists are filled before applyQuizBuild lays out the
// parts, and the plan upload comes last.
void MacQuizPane::paintQuizFromState() {
  if (!_quizStatus) return;
  const QString hint = StepHint(_quizStep);
  // With no quiz from the wall yet, only the hint and the layout are refreshed. The lists stay as
  // they are and no plan is uploaded.
  if (!_state.value(QStringLiteral("quizOwn")).isObject()) {
    if (!hint.isEmpty()) MacSetCaption(_quizStatus, hint);
    applyQuizBuild();
    return;
  }
  const QJsonObject own = MacObj(_state, "quizOwn");
  const QString status = MacText(own, "status");
  const QString error = MacText(own, "error");
  const QJsonArray rounds = MacArr(own, "rounds");
  // While the wall is building or refreshing, the plan upload at the end is held back.
  const bool busy = status == QLatin1String("building") || status == QLatin1String("refreshing");

  // 3. The status line.
  if (status == QLatin1String("building")) {
    // Both numbers are at least 1, so a state that lacks them reads as round 1 of 1 rather than 0
    // of 0.
    const qint64 current = std::max<qint64>(MacWhole(own.value(QStringLiteral("current"))), 1);
    const qint64 total = std::max<qint64>(MacWhole(own.value(QStringLiteral("total"))), 1);
    MacSetLabel(_quizStatus, Phrase("Building round %1 of %2…").arg(current).arg(total));
    // The text was put together from a translated phrase and numbers, so it no longer stands for
    // one English caption. The property is emptied to keep an earlier caption's key from sticking
    // to it.
    _quizStatus->setProperty("macEng", QVariant());
  } else if (status == QLatin1String("refreshing")) {
    MacSetCaption(_quizStatus, QStringLiteral("Refreshing that question…"));
  } else if (status == QLatin1String("error")) {
    if (error.isEmpty()) {
      MacSetCaption(_quizStatus, QStringLiteral("Questions could not load. Check the internet on this Mac."));
    } else {
      // The wall's own message is shown word for word; the general sentence above is only for an
      // error without a text.
      MacSetLabel(_quizStatus, error);
      _quizStatus->setProperty("macEng", QVariant());
    }
  } else if (!hint.isEmpty()) {
    // The hint ranks below building, refreshing and error but above ready. On steps 1 to 4 the DJ
    // therefore reads the hint even when the quiz is complete.
    MacSetCaption(_quizStatus, hint);
  } else if (status == QLatin1String("ready")) {
    // Counts the questions of all rounds together, leaving out entries that are not objects, as
    // QuizRows does.
    qint64 count = 0;
    for (const QJsonValue& r : rounds)
      if (r.isObject()) count += MacArr(r.toObject(), "questions").size();
    MacSetLabel(_quizStatus, Phrase("Ready. %1 questions.").arg(count));
    _quizStatus->setProperty("macEng", QVariant());
  } else {
    // At least 1, so a state without an amount still reports a round that has no questions.
    const qint64 amount = std::max<qint64>(MacWhole(own.value(QStringLiteral("amount"))), 1);
    QString text = Phrase("Nothing here yet. Use Add or Internet.");
    for (int r = 0; r < rounds.size(); ++r) {
      if (!rounds.at(r).isObject()) continue;
      const qint64 have = MacArr(rounds.at(r).toObject(), "questions").size();
      // Only rounds that fall short are named. With an amount of 10, a second round holding 7 adds
      // "Round 2 has 7 of 10." and a full one adds nothing.
      if (have < amount) text += QLatin1Char(' ') + Phrase("Round %1 has %2 of %3.").arg(r + 1).arg(have).arg(amount);
    }
    MacSetLabel(_quizStatus, text);
    _quizStatus->setProperty("macEng", QVariant());
  }

  // 4. Replace and New question.
  if (auto* replace = qobject_cast<MacBtn*>(_quizBits.value(QStringLiteral("replace")))) {
    // Refreshing one question does not block this button; only a running build does.
    const bool building = status == QLatin1String("building");
    const QString title = building ? QStringLiteral("Working…") : QStringLiteral("Replace whole quiz");
    // Compares the English title, not the visible one, so in another language the title is not set
    // again at every poll.
    if (MacEnglishKey(replace, "macEng") != title) MacSetTitle(replace, title);
    replace->setEnabled(!building);
  }
  // A single question can be exchanged only when the list is ready; building, refreshing, an error
  // or an unfinished list all disable it.
  if (QWidget* refresh = _quizBits.value(QStringLiteral("refresh")))
    refresh->setEnabled(status == QLatin1String("ready"));

  // 5. The live question's song cue.
  const QJsonObject game = MacObj(_state, "game");
  const QJsonObject cue = MacObj(game, "quizCue");
  const QString cuePath = MacText(cue, "path");
  // Clamped while still 64 bits wide, so an oversized number cannot change its value in the cast
  // to int.
  const int cueStart = static_cast<int>(std::clamp<qint64>(MacWhole(cue.value(QStringLiteral("startSec"))), 0, 86400));
  if (!cuePath.isEmpty()) {
    if (cuePath != _quizCuePath || cueStart != _quizCueStart) {
      // Another song ends the running preview. A new start for the same song only updates the
      // field and lets the preview play on.
      if (cuePath != _quizCuePath) stopQuizPreview();
      _quizCuePath = cuePath;
      _quizCueStart = cueStart;
      QLineEdit* cueField = field(QStringLiteral("quizCue"));
      // A field the DJ is typing in is left alone. The seconds are padded to two digits, so 125 is
      // written as "2:05".
      if (cueField && !cueField->hasFocus())
        cueField->setText(QStringLiteral("%1:%2").arg(cueStart / 60).arg(cueStart % 60, 2, 10, QLatin1Char('0')));
    }
  } else {
    // Stops the preview only when a cue has just gone away. Without the test, every poll with no
    // live song would cut off a preview from the media folder.
    if (!_quizCuePath.isEmpty()) stopQuizPreview();
    _quizCuePath.clear();
  }

  // 6-7. The media folder and the list signature.
  _quizFolder = MacText(own, "mediaDir");
  const QJsonArray packs = MacArr(own, "packs");
  const QJsonArray media = MacArr(own, "media");
  // The signature gathers what the lists are drawn from. Anything new shown in a row or pop-up has
  // to be added here as well, or a change in it alone would not redraw the list.
  QString sig = QStringLiteral("own|%1|%2|%3|%4|%5")
                    .arg(status, error, MacText(own, "sig"))
                    .arg(MacFlag(own, "consumed") ? 1 : 0)
                    .arg(_quizFolder);
  for (const QJsonValue& v : packs)
    if (v.isObject()) sig += MacText(v.toObject(), "id") + MacText(v.toObject(), "name");
  for (const QJsonValue& v : media)
    if (v.isObject()) sig += MacText(v.toObject(), "kind") + MacText(v.toObject(), "name");
  for (const QJsonValue& r : rounds) {
    if (!r.isObject()) continue;
    sig += MacText(r.toObject(), "subject") + MacText(r.toObject(), "diffLabel");
    for (const QJsonValue& q : MacArr(r.toObject(), "questions")) {
      if (!q.isObject()) continue;
      const QJsonObject o = q.toObject();
      // Each text closed by a mark no text holds, so moved text never matches.
      for (const char* k : {"question", "correct", "picture", "music"}) sig += MacText(o, k) + QChar(0x1F);
      // Included because the flag decides whether the row carries the "Used" tag.
      sig += MacFlag(o, "reused") ? QLatin1Char('1') : QLatin1Char('0');
    }
  }

  // 8. The list and the two pop-ups.
  if (lists().has(QStringLiteral("quizq")) && _quizTable && sig != _quizListSig) {
    _quizListSig = sig;
    // Read before setRows, since the selection belongs to the old rows.
    int round = -1, index = -1;
    // Without a selected question the search below looks for "-1,-1", which no row id can equal.
    if (!quizSelection(&round, &index, nullptr, nullptr)) round = index = -1;
    const QVector<MacRow> rows = QuizRows(rounds);
    // The selection is kept by position, not by text. If question "1,3" is removed and another
    // moves up into its place, that one becomes selected; if the position is gone, keep stays -1
    // and no row is selected again.
    int keep = -1;
    for (int i = 0; i < rows.size(); ++i)
      if (rows.at(i).rid == QStringLiteral("%1,%2").arg(round).arg(index)) keep = i;
    lists().setRows(QStringLiteral("quizq"), rows);
    _quizTable->reload();
    // Has to follow the reload, because the index counts in the new rows.
    if (keep >= 0) _quizTable->selectIndex(keep);

    if (QComboBox* pop = _pops.value(QStringLiteral("quizPacks"))) {
      // The chosen id is read before clear() throws the entries away.
      const QString was = popValue(QStringLiteral("quizPacks"), QString());
      // Clearing and refilling change the current index. The blocker keeps the pop-up from
      // reporting that as a choice by the DJ, and lets go at the end of this block.
      const QSignalBlocker quiet(pop);
      pop->clear();
      for (const QJsonValue& v : packs) {
        const QString name = MacText(v.toObject(), "name");
        if (name.isEmpty()) continue;
        pop->addItem(name);
        pop->setItemData(pop->count() - 1, MacText(v.toObject(), "id"), kItemIdRole);
        // Matched by id, so a saved quiz keeps its selection even if its name changed.
        if (!was.isEmpty() && was == MacText(v.toObject(), "id")) pop->setCurrentIndex(pop->count() - 1);
      }
    }
    if (QComboBox* pop = _pops.value(QStringLiteral("quizFiles"))) {
      const QVariant wasValue = pop->currentIndex() >= 0 ? pop->currentData(kItemValueRole) : QVariant();
      const QString was = wasValue.typeId() == QMetaType::QString ? wasValue.toString() : QString();
      const QSignalBlocker quiet(pop);
      pop->clear();
      // If the earlier file is no longer in the folder, the first entry is chosen.
      int pick = 0;
      for (const QJsonValue& v : media) {
        const QString name = MacText(v.toObject(), "name");
        if (name.isEmpty()) continue;
        const bool music = MacText(v.toObject(), "kind") == QLatin1String("music");
        pop->addItem(Phrase(music ? "Music" : "Picture") + QStringLiteral("  ") + name);
        // The kind goes under the id role and the bare name under the value role, because the
        // visible text mixes a translated word with the name. pickedFile reads the name from
        // there.
        pop->setItemData(pop->count() - 1, music ? QStringLiteral("music") : QStringLiteral("picture"), kItemIdRole);
        pop->setItemData(pop->count() - 1, name, kItemValueRole);
        if (name == was) pick = pop->count() - 1;
      }
      if (pop->count() > 0) pop->setCurrentIndex(pick);
    }
  }

  // 9. Players and teams.
  if (_quizPlayers && lists().has(QStringLiteral("quizp")) && lists().has(QStringLiteral("quizt"))) {
    QVector<MacRow> players, teams;
    // Built from the ids and the visible titles, apart from the question list's signature. A
    // player joining therefore redraws these two tables and leaves the question list alone.
    QString people;
    for (const QJsonValue& v : MacArr(game, "roster")) {
      if (!v.isObject()) continue;
      const QJsonObject p = v.toObject();
      MacRow row;
      row.kind = QStringLiteral("quizplayer");
      // The menu actions send this back as "voter" to say which player is meant.
      row.rid = MacText(p, "voter");
      QString name = MacText(p, "name");
      if (name.isEmpty()) name = Phrase("Guest");
      const QString team = MacText(p, "teamName");
      // Team and tickets are added only when there are some. A nameless player on a team with one
      // ticket reads "Guest   ·   Reds   ·   1 ticket".
      if (!team.isEmpty()) name += QStringLiteral("   ·   ") + team;
      const qint64 tickets = MacWhole(p.value(QStringLiteral("tickets")));
      if (tickets > 0)
        name += QStringLiteral("   ·   %1 %2").arg(tickets).arg(Phrase(tickets == 1 ? "ticket" : "tickets"));
      row.title = name;
      row.who = team;
      players << row;
      people += QStringLiteral("%1|%2|").arg(row.rid, row.title);
    }
    for (const QJsonValue& v : MacArr(game, "teams")) {
      if (!v.isObject()) continue;
      const QJsonObject t = v.toObject();
      MacRow row;
      row.kind = QStringLiteral("quizteam");
      row.rid = MacText(t, "id");
      const QString who = MacText(t, "who");
      row.title = QStringLiteral("%1   %2/%3")
                      .arg(MacText(t, "name"))
                      .arg(MacWhole(t.value(QStringLiteral("filled"))))
                      .arg(MacWhole(t.value(QStringLiteral("size"))));
      if (!who.isEmpty()) row.title += QStringLiteral("   ") + who;
      // The bare name, without the count and members the title carries. The rename dialog and the
      // "Add to" entries take it from here.
      row.who = MacText(t, "name");
      teams << row;
      people += QStringLiteral("%1|%2|").arg(row.rid, row.title);
    }
    // The same people as at the last paint leave both tables untouched, so a selected row stays
    // selected.
    if (people != _quizPeopleSig) {
      _quizPeopleSig = people;
      lists().setRows(QStringLiteral("quizp"), players);
      lists().setRows(QStringLiteral("quizt"), teams);
      _quizPlayers->reload();
      if (_quizTeams) _quizTeams->reload();
    }
  }

  // 10. The layout.
  applyQuizBuild();

  // 11. The plan upload.
  if (_shownKind == QLatin1String("quiz") && _shownPane == QLatin1String("build") && !_quizSyncing && !busy) {
    QJsonObject plan = quizPlan();
    // _quizOwnSig is the signature the wall reported in the last poll. An upload is finished when
    // a later poll brings the new signature, not when the reply arrives, so a paint in between may
    // send the same plan again.
    if (_quizOwnSig != MacStr(plan.value(QStringLiteral("sig")))) {
      plan.remove(QStringLiteral("sig"));
      plan.insert(QStringLiteral("action"), QStringLiteral("quiz-own-sync"));
      // Raised before the request goes out, so that paints during the wait do not send a second
      // one and a quick reply cannot be overtaken.
      _quizSyncing = true;
      // Lowered whatever the reply was, even none, so a failed upload is tried again at a later
      // paint. A refusal here does not reach the status line.
      api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), plan,
          [this](const std::optional<QJsonObject>&) { _quizSyncing = false; });
    }
  }
}

// Both ways of asking end in an optional, so a cancelled question (nothing) stays distinct from an
// empty name that was confirmed.
void MacQuizPane::renameQuizTeam(const QString& teamId, const QString& current) {
  std::optional<QString> typed;
  if (_askText) {
    typed = _askText(QStringLiteral("Rename"), QStringLiteral("Type the new team name."), current);
  } else {
    bool ok = false;
    const QString lang = MacAppliedLang();
    const QString text = QInputDialog::getText(view(), MacPhrase(lang, QStringLiteral("Rename")),
                                               MacPhrase(lang, QStringLiteral("Type the new team name.")),
                                               QLineEdit::Normal, current, &ok);
    if (ok) typed = text;
  }
  if (!typed) return;
  const QString name = typed->trimmed();
  // The name is trimmed first, so one made of spaces is turned down here and nothing is sent.
  if (name.isEmpty()) return MacSetCaption(_quizStatus, QStringLiteral("Name the team"));
  postQuiz({{"action", "rename-team"}, {"teamId", teamId}, {"teamName", name}}, QStringLiteral("Sent."),
           QStringLiteral("Could not rename that team."), nullptr);
}

void MacQuizPane::syncState(const QJsonObject& state) {
  // The state and the signature must be stored before the paint, which reads the one and compares
  // the other with the current plan.
  _state = state;
  const QJsonObject own = MacObj(state, "quizOwn");
  _quizOwnReady = MacText(own, "status") == QLatin1String("ready");
  _quizOwnSig = MacText(own, "sig");
  paintQuizFromState();
}

void MacQuizPane::addRowMenus() {
  // A question picked in the list changes what the build pane offers.
  QObject::connect(&lists(), &MacRowLists::rowPicked, this, [this](const QString& list, const MacRow&) {
    if (list == QLatin1String("quizq")) applyQuizBuild();
  });

  // Players and teams (their tables carry the menus too, whatever the rows' kind).
  const QString sent = QStringLiteral("Sent.");
  // Captures nothing, so the run functions below can hold their own copies. They are stored in the
  // menus and called long after this method has returned, which rules out references to its
  // locals.
  auto is = [](const MacMenuItem& item, const char* act) { return item.act == QLatin1String(act); };
  auto fixed = [](const QStringList& acts) { return [acts](const MacRow&) { return MacMenuItems(acts); }; };
  // Looks up the mode and the teams each time it is called, so the entries follow the latest
  // painted rows and not those present at registration.
  auto playerItems = [this](const MacRow&) {
    QList<MacMenuItem> items = MacMenuItems({QStringLiteral("Kick")});
    // Outside teams mode a player can only be kicked, and no team entries are offered.
    if (popValue(QStringLiteral("gameMode"), QStringLiteral("singles")) != QLatin1String("teams")) return items;
    items << MacMenuItem {QStringLiteral("Off team"), {}, {}};
    const QVector<MacRow> teams = lists().rows(QStringLiteral("quizt"));
    // At most 16 teams are offered, which bounds the menu's length.
    for (int i = 0; i < teams.size() && i < 16; ++i) {
      const MacRow& team = teams.at(i);
      // Falls back from the bare name to the row's title and then to the plain word, so no "Add
      // to" entry is left without a name.
      QString teamName = !team.who.isEmpty() ? team.who : team.title;
      if (teamName.isEmpty()) teamName = MacPhrase(MacAppliedLang(), QStringLiteral("team"));
      // The team's id travels in the entry itself. playerRun therefore needs no second look at the
      // list, which may have been redrawn while the menu was open.
      items << MacMenuItem {QStringLiteral("Add to"), teamName, {{QStringLiteral("teamId"), team.rid}}};
    }
    return items;
  };
  // An act that matches none of the three does nothing. A new entry in playerItems therefore needs
  // its own branch here with the same spelling.
  auto playerRun = [this, sent, is](const MacMenuItem& item, const MacRow& row) {
    if (is(item, "Kick"))
      postQuiz({{"action", "kick-player"}, {"voter", row.rid}}, sent, QStringLiteral("Could not kick that player."),
               nullptr);
    else if (is(item, "Off team"))
      postQuiz({{"action", "unassign-team"}, {"voter", row.rid}}, sent,
               QStringLiteral("Could not take that player off the team."), nullptr);
    else if (is(item, "Add to"))
      postQuiz({{"action", "assign-team"}, {"voter", row.rid}, {"teamId", item.extra.value("teamId").toString()}}, sent,
               QStringLiteral("Could not add that player."), nullptr);
  };
  // Renaming passes row.who, not the title; otherwise the dialog would offer "Reds   2/4" as the
  // current name.
  auto teamRun = [this, sent, is](const MacMenuItem& item, const MacRow& row) {
    if (is(item, "Delete team"))
      postQuiz({{"action", "delete-team"}, {"teamId", row.rid}}, sent, QStringLiteral("Could not delete that team."),
               nullptr);
    else if (is(item, "Rename"))
      renameQuizTeam(row.rid, row.who);
  };
  const MacRowMenu player {playerItems, playerRun, QStringLiteral("quizplayer")};
  const MacRowMenu team {fixed({"Rename", "Delete team"}), teamRun, QStringLiteral("quizteam")};
  // Offers no entries, so it needs no run function.
  const MacRowMenu none {fixed({}), nullptr, {}};
  lists().addMenu(QStringLiteral("quizq"), none);
  lists().addMenu(QStringLiteral("quizhead"), none);
  lists().addMenu(QStringLiteral("quizp"), player);
  lists().addMenu(QStringLiteral("quizplayer"), player);
  lists().addMenu(QStringLiteral("quizt"), team);
  lists().addMenu(QStringLiteral("quizteam"), team);
}
