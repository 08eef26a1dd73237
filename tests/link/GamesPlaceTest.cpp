// The place game's booth against a recording wall: the photo build view, the
// access token (masked, also when the booth fills it from a reply), and the
// roster's right-click menu.
#include "GamesSupport.h"
#include "BoothProbe.h"
#include "booth/games/GamesPlace.h"

#include <QJsonArray>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>

using namespace linktest;

namespace {

// Builds the photo desk's part of the state. The first photo has an empty credit and the others
// have one, so a desk of one or more covers the tile that shows its number. The extra keys go in
// last and would replace `status` or `places` if they had the same name.
QJsonObject PhotoDesk(const QString& status, int places, const QJsonObject& extra = {}) {
  QJsonArray list;
  for (int i = 0; i < places; ++i)
    list.append(QJsonObject {{"photo", QStringLiteral("/nowhere/p%1.jpg").arg(i)}, {"credit", i ? "Ann · CC" : ""}});
  QJsonObject o {{"status", status}, {"places", list}};
  for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
  return o;
}

// Wraps a build as the wall sends it. A live game sets both `gameActive` and the kind "place".
QJsonObject WithBuild(const QJsonObject& build, bool live = false) {
  QJsonObject game {{"placeBuild", build}};
  if (live) game.insert("kind", "place");
  return {{"gameActive", live}, {"game", game}};
}

}  // namespace

// The helpers look the widgets up on every call instead of keeping them, since the tests throw the
// booth away and build a new one between cases.
class GamesPlace : public GamesTest {
 protected:
  MacPlacePane* Pane() { return In(booth)._gamesTab->game<MacPlacePane>(); }
  QWidget* Shots() { return Find("place-shots"); }
  MacBtn* BuildButton() { return Btn("place-build"); }
  QLabel* TokenStatus() { return qobject_cast<QLabel*>(Find("place-token-status")); }
  // Buttons marked with the `gone` property are skipped, so the list holds just the refresh
  // buttons of tiles still in use.
  QList<MacBtn*> Refreshers() {
    QList<MacBtn*> out;
    for (MacBtn* b : Shots()->findChildren<MacBtn*>())
      if (b->objectName().startsWith("place-refresh-") && !b->property("gone").toBool()) out << b;
    return out;
  }
  // Counts rows of tiles, not tiles. Two tiles share a row, so 3 photos take 2 rows and 5 take 3.
  int Rows() { return Shots()->layout()->count(); }
  QString BuildStatus() { return qobject_cast<QLabel*>(Find("place-build-status"))->text(); }
};

TEST_F(GamesPlace, TheBuildViewFollowsThePhotoDesk) {
  struct ViewCase {
    const char* name;
    QJsonObject state;
    QString status;
    bool buildOn;
    int rows;
  };
  // The rows also fix which text wins. The same desk error is shown when no game is on, with Build
  // left on, but gives way to the live game's text, which turns Build off. A `want` of 0 is shown
  // as 1, so the line doesn't read "of 0".
  const ViewCase cases[] = {
      {"downloading", WithBuild(PhotoDesk("building", 3, {{"progress", 2}, {"want", 5}})), "Downloading 3 of 5…", false,
       2},
      {"downloading, nothing yet", WithBuild(PhotoDesk("building", 0, {{"progress", 0}, {"want", 5}})),
       "Downloading photos…", false, 0},
      {"want of nothing counts one", WithBuild(PhotoDesk("building", 1, {{"want", 0}})), "Downloading 1 of 1…", false,
       1},
      {"refreshing", WithBuild(PhotoDesk("refreshing", 2)), "Finding a new photo…", false, 1},
      {"error", WithBuild(PhotoDesk("ready", 2, {{"error", "No pictures today"}})), "No pictures today", true, 1},
      {"live game", WithBuild(PhotoDesk("ready", 2, {{"error", "No pictures today"}}), true),
       "A game is on. End it before you build or refresh.", false, 1},
      {"one", WithBuild(PhotoDesk("ready", 1)), "1 photo ready. Click it to see it full.", true, 1},
      {"none", WithBuild(PhotoDesk("", 0)), "No photos yet. Set Places on Play, then build.", true, 0},
      {"five", WithBuild(PhotoDesk("ready", 5)), "5 photos ready. Click one to see it full.", true, 3},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The old booth goes first, so the text and tiles can't be left over from the case before.
    booth.reset();
    Build();
    State(c.state);
    Settle(20);
    EXPECT_EQ(BuildStatus(), c.status);
    EXPECT_EQ(BuildButton()->isEnabled(), c.buildOn);
    EXPECT_EQ(Rows(), c.rows);
    // The refresh buttons follow the same rule as Build. In the cases without photos there are
    // none, and the loop checks nothing.
    for (MacBtn* b : Refreshers()) EXPECT_EQ(b->isEnabled(), c.buildOn);
  }
  // The fifth tile has its row to itself; a tile without a credit shows its number.
  auto* last = Shots()->layout()->itemAt(2)->widget();
  // From here on the booth of the last case is used, so "five" must stay at the end of the table.
  EXPECT_EQ(last->layout()->count(), 1);
  bool numbered = false;
  // The tile without a credit is the first one, so the number to look for is "1".
  for (QLabel* l : Shots()->findChildren<QLabel*>()) numbered = numbered || l->text() == "1";
  EXPECT_TRUE(numbered);
  EXPECT_EQ(Pane()->shotPhotos().size(), 5);

  // The same state again, or a new credit, rebuilds nothing; a new photo does.
  QWidget* row0 = Shots()->layout()->itemAt(0)->widget();
  State(WithBuild(PhotoDesk("ready", 5)));
  EXPECT_EQ(Shots()->layout()->itemAt(0)->widget(), row0);
  QJsonObject credit = PhotoDesk("ready", 5);
  // `toArray` gives a copy, so the changed array has to be put back into the build before it is
  // sent, here and again for the new photo.
  QJsonArray places = credit.value("places").toArray();
  places[0] = QJsonObject {{"photo", "/nowhere/p0.jpg"}, {"credit", "Bo"}};
  credit.insert("places", places);
  State(WithBuild(credit));
  EXPECT_EQ(Shots()->layout()->itemAt(0)->widget(), row0);
  places[0] = QJsonObject {{"photo", "/nowhere/new.jpg"}, {"credit", "Bo"}};
  credit.insert("places", places);
  State(WithBuild(credit));
  EXPECT_NE(Shots()->layout()->itemAt(0)->widget(), row0);
  EXPECT_EQ(Pane()->shotPhotos().at(0).toString(), QStringLiteral("/nowhere/new.jpg"));

  // Refresh posts its index and locks Build at once; Open on a photo not here says so.
  wall.clearLog();
  // The index counts from 0, so this is the third tile.
  ASSERT_TRUE(Tap("place-refresh-2"));
  // Checked before waiting for the request, so the lock must come from the press itself and not
  // from the wall's answer.
  EXPECT_FALSE(BuildButton()->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
  EXPECT_EQ(LastBody("/api/game-action"), (QJsonObject {{"action", "place-refresh"}, {"index", 2}}));
  // The paths under /nowhere lead to no file, so Open has nothing to show.
  ASSERT_TRUE(Tap("place-open-1"));
  EXPECT_EQ(BuildStatus(), QStringLiteral("That photo is not on this Mac yet."));
}

TEST_F(GamesPlace, TheTokenIsShownMaskedAndNeverInAnyCaption) {
  // The token contains a word that no caption uses, so the search through the labels below can
  // look for that word.
  const QString token = QStringLiteral("MLY|4242|secret-token");
  struct TokenCase {
    const char* name;
    QJsonObject reply;
    // True when the DJ has the field in focus with a text of their own as the answer arrives. The
    // status still follows the answer, but the field keeps "typed".
    bool typing;
    QString field, status;
  };
  const TokenCase cases[] = {
      {"saved",
       {{"ok", true}, {"token", token}, {"saved", true}},
       false,
       token,
       "Saved. The next game uses street photos."},
      {"none saved",
       {{"ok", true}, {"token", ""}, {"saved", false}},
       false,
       "",
       "No token yet. The game uses famous places."},
      {"while typing",
       {{"ok", true}, {"token", token}, {"saved", true}},
       true,
       "typed",
       "Saved. The next game uses street photos."},
      {"refused", {{"ok", false}, {"error", "Not now"}}, false, "", "Not now"},
      {"no answer", {}, false, "", "Could not read the token."},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    booth.reset();
    Build();
    QWidget* window = booth->contentRoot();
    window->show();
    // An empty reply in the table stands for no answer at all: the request is dropped. This
    // differs from a refusal, which has words of its own to show.
    if (c.reply.isEmpty()) {
      Scripted drop;
      drop.drop = true;
      wall.script("/api/game-action", drop);
    } else {
      wall.json("/api/game-action", c.reply);
    }
    ASSERT_TRUE(Tap("place"));
    auto* field = qobject_cast<QLineEdit*>(Find("placeToken"));
    if (c.typing) {
      booth->showPage("games");
      field->setText("typed");
      // In Qt a field has the focus only while its window is active, so the window is activated
      // and waited for before the focus is set.
      window->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window));
      field->setFocus();
      ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }, 1000));
    }
    // Cleared just before the click, so the one request counted below is the one that opening
    // Setup sends.
    wall.clearLog();
    // The search starts at the pane host. A click made in code doesn't move the keyboard focus, so
    // in the typing case the field still has it when the answer comes.
    qobject_cast<QAbstractButton*>(MacBoothController::findId("setup", Find("game-pane-host")))->click();
    ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
    // The field is read only after the status has changed, since that shows the answer has been
    // handled.
    ASSERT_TRUE(WaitFor([&] { return TokenStatus()->text() == c.status; })) << TokenStatus()->text().toStdString();
    EXPECT_EQ(LastBody("/api/game-action"), (QJsonObject {{"action", "place-token"}}));
    EXPECT_EQ(field->text(), c.field);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // `text` holds the real token, while `displayText` is what the screen shows, which is mask
    // characters in password mode.
    EXPECT_NE(field->displayText(), token);
    // Goes through the labels of the whole window, not only the pane, in case the token is
    // repeated in a status line elsewhere.
    for (QLabel* l : window->findChildren<QLabel*>())
      EXPECT_FALSE(l->text().contains("secret")) << l->text().toStdString();
  }

  // Saving an empty token clears it.
  booth.reset();
  Build();
  // The same `saved: false` reads "No token yet" when the token is fetched, but "Cleared" as the
  // answer to a save.
  wall.json("/api/game-action", {{"ok", true}, {"token", ""}, {"saved", false}});
  ASSERT_TRUE(Tap("place"));
  Type("placeToken", "  ");
  ASSERT_TRUE(Tap("place-token-save"));
  ASSERT_TRUE(
      WaitFor([&] { return TokenStatus()->text() == QStringLiteral("Cleared. The next game uses famous places."); }));
  EXPECT_EQ(LastBody("/api/game-action"), (QJsonObject {{"action", "place-token-save"}, {"token", ""}}));
}

TEST_F(GamesPlace, TheRosterMenuActsOnTheLineClickedAndOnNobodyBelowTheLast) {
  Build();
  wall.json("/api/game-action", {{"ok", true}});
  QWidget* window = booth->contentRoot();
  // A fixed size leaves room under the three lines for the click below the last one, which is
  // asserted further down.
  window->resize(1020, 760);
  window->show();
  booth->showPage("games");
  ASSERT_TRUE(Tap("place"));
  // Just Cy has a team, so one roster covers both forms of the menu.
  QJsonObject game {
      {"kind", "place"},
      {"roster",
       QJsonArray {QJsonObject {{"voter", "v1"}, {"name", "Ann"}}, QJsonObject {{"voter", "v2"}, {"name", "Bo"}},
                   QJsonObject {{"voter", "v3"}, {"name", "Cy"}, {"teamId", "t1"}, {"teamName", "Owls"}}}}};
  State({{"gameActive", true}, {"game", game}});
  auto* view = qobject_cast<QPlainTextEdit*>(Find("place-people"));
  ASSERT_NE(view, nullptr);
  // The menu finds its player by line, so the text must keep the roster's order with one line for
  // each player.
  ASSERT_EQ(view->toPlainText(), QStringLiteral("Ann\nBo\nCy    Owls"));
  // Reads the action's `macAct` property and not its visible text.
  auto acts = [](QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions()) out << a->property("macAct").toString();
    return out;
  };
  // Gives a point on a line in the viewport's coordinates, which is what `cursorRect` returns. The
  // 4 pixels move it from the line's very start into its text.
  auto lineAt = [&](int line) {
    QTextCursor c(view->document()->findBlockByNumber(line));
    return view->cursorRect(c).center() + QPoint(4, 0);
  };
  // The menu is handed over to the caller, so a unique pointer holds it here. It is never opened
  // on screen; its actions are read and triggered directly.
  std::unique_ptr<QMenu> menu(Pane()->placeRosterMenu(lineAt(2)));
  EXPECT_EQ(acts(menu.get()), (QStringList {"Kick", "Move off the team", "Rename team", "Delete team"}));
  // A player without a team is still offered "Move off the team" but not the two entries that
  // change the team itself.
  menu.reset(Pane()->placeRosterMenu(lineAt(0)));
  EXPECT_EQ(acts(menu.get()), (QStringList {"Kick", "Move off the team"}));
  // Below the last line: nobody, never the first player.
  const QPoint below(10, view->cursorRect(QTextCursor(view->document()->lastBlock())).bottom() + 20);
  // If the point were outside the view, an empty menu would prove nothing about the space below
  // the roster.
  ASSERT_LT(below.y(), view->viewport()->height());
  menu.reset(Pane()->placeRosterMenu(below));
  EXPECT_TRUE(menu->actions().isEmpty());

  // Kick posts the line's player; rename posts what was typed, and a cancel nothing.
  menu.reset(Pane()->placeRosterMenu(lineAt(1)));
  wall.clearLog();
  menu->actions().at(0)->trigger();
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
  EXPECT_EQ(LastBody("/api/game-action"), (QJsonObject {{"action", "kick-player"}, {"voter", "v2"}}));
  std::optional<QString> answer;
  QString shownName;
  // The answer is read through a reference at each question, so one menu can be cancelled first
  // and answered later. An empty optional is a cancel.
  Pane()->setAskText([&](const QString&, const QString&, const QString& current) {
    shownName = current;
    return answer;
  });
  menu.reset(Pane()->placeRosterMenu(lineAt(2)));
  wall.clearLog();
  // Entry 2 is "Rename team", as the list checked above shows. The question starts with the team's
  // present name.
  menu->actions().at(2)->trigger();
  EXPECT_EQ(shownName, QStringLiteral("Owls"));
  // Gives a request sent by mistake time to arrive before the count of 0 is believed.
  Settle(100);
  EXPECT_EQ(wall.countOf("/api/game-action"), 0);
  // An empty string is an answer, unlike the empty optional before it, and goes out as an empty
  // team name. The quiz pane's rename differs: it refuses blanks.
  answer = QString();
  menu->actions().at(2)->trigger();
  ASSERT_TRUE(WaitFor([&] { return wall.countOf("/api/game-action") == 1; }));
  EXPECT_EQ(LastBody("/api/game-action"),
            (QJsonObject {{"action", "rename-team"}, {"teamId", "t1"}, {"teamName", ""}}));
  EXPECT_EQ(Status(), QStringLiteral("Renamed."));
}
