// Row menus: the items each list offers, and the request each item sends.
#include "LinkSupport.h"
#include "BoothProbe.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "booth/MacBtn.h"

#include "booth/BoothPhrases.h"
#include "booth/games/GamesQuiz.h"
#include "booth/games/GamesTab.h"

using namespace linktest;

namespace {

// Titles are the displayed, translated texts in menu order. Choose looks items up by their macAct
// property instead.
QStringList Titles(QMenu* menu) {
  QStringList out;
  for (QAction* a : menu->actions()) out << a->text();
  return out;
}

// Text that does not parse gives an empty object rather than an error, so a typing slip in an
// expected body shows up as a comparison with {}.
QJsonObject J(const char* json) { return QJsonDocument::fromJson(json).object(); }

}  // namespace

// Each case fills a list with rows of its own instead of going through a poll, opens the menu of
// one row and compares what the fake wall then receives.
class Menus : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    // The answers are scripted before Build, because Build already polls the wall. The state is
    // empty so that the lists hold just what a case puts in them.
    wall.json("/api/state", {});
    wall.json("/api/game-action", {{"ok", true}});
    wall.json("/api/vdj-search", {{"ok", true}});
    Build();
  }

  // Fills a list with one item, opens its row menu, and returns the items.
  QMenu* Open(const QString& list, const QJsonObject& item, const QString& kind = QString()) {
    // The table has to exist before the fill, since the tab that shows it may not be built yet.
    // The kind says which sort of row it is, and differs from the list name in places, as with
    // musicPeople and musicPerson.
    MacTable* table = Ensure(list);
    In(booth)._lists->fill(list, QJsonArray {item}, kind.isEmpty() ? list : kind);
    EXPECT_NE(table, nullptr) << list.toStdString();
    // A function that returns a value cannot use ASSERT_NE, so the null table is reported above
    // and handled here by hand.
    if (!table) return nullptr;
    // This fills the menu for row 0, the one item just put in the list. The menu returned belongs
    // to the table, so the caller must not delete it.
    In(booth)._lists->openMenu(table, 0);
    return MenuOf(table);
  }

  // Triggers the item whose act is given and returns the one request it sent.
  Recorded Choose(QMenu* menu, const QString& act) {
    // Emptying the log first means the request returned below cannot be one left over from an
    // earlier step.
    wall.clearLog();
    for (QAction* a : menu->actions()) {
      // Matching goes by the macAct property and not by the visible text, so the English name
      // finds the item in any language.
      if (a->property("macAct").toString() != act) continue;
      a->trigger();
      WaitFor([&] { return !wall.requests().isEmpty(); }, 2000);
      // The short pause gives a second request time to arrive; the last one is returned. If
      // nothing came within two seconds the result is an empty Recorded, and the caller's
      // comparison fails.
      Settle(30);
      return wall.requests().isEmpty() ? Recorded {} : wall.requests().last();
    }
    ADD_FAILURE() << "no item " << act.toStdString();
    return {};
  }
};

// Several items depend on the row's present state. A request already marked played sends an empty
// mark, which takes the mark off, while r2 without a mark sends played. In the same way a couple
// row with added true sends added false.
TEST_F(Menus, EachListOffersItsItemsAndEachItemSendsItsBody) {
  struct Step {
    const char* act;
    const char* path;
    const char* body;
  };
  struct Case {
    const char* list;
    const char* item;
    // An empty list here has two meanings: with steps given the titles are not compared, and with
    // no steps either, as for twitch, the menu must have no items.
    QStringList items;
    QList<Step> steps;
  };
  const QList<Case> cases = {
      {"msg",
       R"({"id":"m1"})",
       {"Approve and show", "Reject", "Block guest"},
       {{"Approve and show", "/api/show", R"({"id":"m1"})"},
        {"Reject", "/api/reject", R"({"id":"m1"})"},
        {"Block guest", "/api/block", R"({"id":"m1"})"}}},
      {"msg",
       R"({"id":"m2","photo":"/uploads/p.jpg"})",
       {"Approve and show", "Reject", "View photo", "Block guest"},
       {}},
      {"tip",
       R"({"id":"t1","photo":"/uploads/p.jpg"})",
       {"Approve and show", "Reject", "Block guest"},
       {{"Approve and show", "/api/show", R"({"id":"t1"})"}}},
      {"req",
       R"({"id":"r1","mark":"played"})",
       {"Search in VirtualDJ", "Mark played", "Refuse", "Clear", "Block guest"},
       {{"Search in VirtualDJ", "/api/vdj-search", R"({"id":"r1"})"},
        {"Mark played", "/api/request-mark", R"({"id":"r1","mark":""})"},
        {"Refuse", "/api/request-mark", R"({"id":"r1","mark":"refuse"})"},
        {"Clear", "/api/drop", R"({"id":"r1"})"},
        {"Block guest", "/api/block", R"({"id":"r1"})"}}},
      {"req", R"({"id":"r2"})", {}, {{"Mark played", "/api/request-mark", R"({"id":"r2","mark":"played"})"}}},
      {"live",
       R"({"id":"f1","photo":"x.jpg"})",
       {"Show again", "Remove", "View photo", "Block guest"},
       {{"Show again", "/api/highlight", R"({"id":"f1"})"}, {"Remove", "/api/remove", R"({"id":"f1"})"}}},
      {"rej",
       R"({"id":"x1","photo":"x.jpg"})",
       {"Restore", "View photo", "Block guest", "Unblock"},
       {{"Restore", "/api/restore", R"({"id":"x1"})"}, {"Unblock", "/api/unblock", R"({"id":"x1"})"}}},
      {"client",
       R"({"voter":"v1"})",
       {"Block", "Unblock"},
       {{"Block", "/api/client-block", R"({"voter":"v1"})"}, {"Unblock", "/api/client-unblock", R"({"voter":"v1"})"}}},
      {"couple",
       R"({"id":"c1","added":true})",
       {"Search in VirtualDJ", "Mark played", "Added to playlist", "Remove"},
       {{"Mark played", "/api/couple/mark", R"({"id":"c1","mark":"played"})"},
        {"Added to playlist", "/api/couple/mark", R"({"id":"c1","added":false})"},
        {"Remove", "/api/couple/drop", R"({"id":"c1"})"}}},
      {"block", R"({"id":"v9","voter":"v9"})", {"Unblock"}, {{"Unblock", "/api/unblock", R"({"id":"v9"})"}}},
      {"twitch", R"({"id":"1"})", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    // All steps of a case trigger items of this one menu, which is not opened again between them.
    QMenu* menu = Open(c.list, J(c.item));
    ASSERT_NE(menu, nullptr);
    if (!c.items.isEmpty() || c.steps.isEmpty()) {
      EXPECT_EQ(Titles(menu), c.items);
    }
    for (const Step& s : c.steps) {
      const Recorded r = Choose(menu, s.act);
      EXPECT_EQ(r.method, QByteArray("POST")) << s.act;
      EXPECT_EQ(r.path, QByteArray(s.path)) << s.act;
      // Whole objects are compared, so a body with an extra key fails as much as one with a
      // missing key.
      EXPECT_EQ(r.json(), J(s.body)) << s.act;
    }
  }
}

TEST_F(Menus, ItemsCarryTheirInk) {
  QMenu* menu = Open("msg", J(R"({"id":"m1","photo":"p.jpg"})"));
  QStringList inks;
  for (QAction* a : menu->actions()) inks << a->property("macInk").value<QColor>().name();
  // The order is that of the items: approve in green, reject in rose, view photo in near-white and
  // block in rose.
  EXPECT_EQ(inks, (QStringList {"#34d399", "#fb7185", "#f5f5fa", "#fb7185"}));
  menu->popup(QPoint(10, 10));
  const QImage shot = menu->grab().toImage();
  // The property alone does not prove the ink is painted, so the pixels are counted too. The
  // approve ink #34d399 is 52, 211, 153 and lies inside the limits below. Rose (251, 113, 133) and
  // near-white (245, 245, 250) both fail on red. The margins leave room for glyph edges blended
  // with the background.
  int green = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.green() > 170 && c.red() < 110 && c.blue() > 110 && c.blue() < 190) ++green;
    }
  EXPECT_GT(green, 0) << "the approve item is drawn in green";
  menu->hide();
}

TEST_F(Menus, TheBannedListHasNoMarkPlayed) {
  // The list in view decides the items, so the banned list has to be picked before the menu is
  // opened. The row itself says nothing about which list it came from.
  ASSERT_TRUE(Tap("spotify"));
  ASSERT_TRUE(Tap("ban"));
  QMenu* menu = Open("couple", J(R"({"id":"c1"})"));
  EXPECT_EQ(Titles(menu), (QStringList {"Search in VirtualDJ", "Added to playlist", "Remove"}));
}

TEST_F(Menus, SearchSaysSoInTheStatusLine) {
  QMenu* menu = Open("req", J(R"({"id":"r1"})"));
  Choose(menu, "Search in VirtualDJ");
  // Choose has already waited for the request to reach the wall, so this text was set by sending
  // it. The second check gives the ok answer time to come back.
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("Searching VirtualDJ for that song."));
  Settle(200);  // the wall's answer leaves it
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("Searching VirtualDJ for that song."));
}

// WCAG contrast ratio of two colours.
double Contrast(const QColor& a, const QColor& b) {
  // Relative luminance: each channel is turned from its sRGB value into linear light, then
  // weighted. The weights add up to 1, so white gives 1 and black gives 0.
  auto lum = [](const QColor& c) {
    auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
  };
  const double x = lum(a), y = lum(b);
  // Putting the lighter colour on top makes the order of the arguments irrelevant. Equal colours
  // give 1, and white on black gives 1.05 / 0.05 = 21.
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST_F(Menus, EveryItemReadsOnTheMenuBackground) {
  // Green, rose and near-white items alike, painted on the menu as it is shown.
  for (const auto& [list, item] : {std::pair {"req", R"({"id":"r1"})"}, std::pair {"live", R"({"id":"f1"})"},
                                   std::pair {"msg", R"({"id":"m1"})"}}) {
    QMenu* menu = Open(list, J(item));
    ASSERT_NE(menu, nullptr);
    // The menu is not popped up here, so it is given its full size before it is painted into the
    // picture.
    menu->adjustSize();
    const QImage shot = menu->grab().toImage();
    // One pixel near the right edge at half height stands for the whole background, so item text
    // must not reach that spot.
    const QColor background = shot.pixelColor(shot.width() - 4, shot.height() / 2);
    for (QAction* a : menu->actions()) {
      // The ink is read from the property because the painted glyph edges are blended with the
      // background and would give a lower contrast.
      const QColor ink = a->property("macInk").value<QColor>();
      EXPECT_GE(Contrast(ink, background), 3.0) << list << ": " << a->text().toStdString();
    }
  }
}

TEST_F(Menus, AClickOutsideTheRowsLeavesTheMenuEmpty) {
  In(booth)._lists->fill("msg", QJsonArray {J(R"({"id":"m1"})")}, "msg");
  MacTable* table = Table("msg");
  // The list holds one row, so -1 stands for a click on no row and 1 is the first index past the
  // end. Both must leave no items.
  In(booth)._lists->openMenu(table, -1);
  EXPECT_TRUE(MenuOf(table)->actions().isEmpty());
  In(booth)._lists->openMenu(table, 1);
  EXPECT_TRUE(MenuOf(table)->actions().isEmpty());
  In(booth)._lists->openMenu(table, 0);
  // Opening the menu on a real row also selects that row.
  EXPECT_EQ(table->selectedIndex(), 0);
}

TEST_F(Menus, RunnersConfirmOnlyAnUnconfirmedWin) {
  // This row has a bet but no win flag, so Confirm is absent. The runner row with win true in the
  // next case gets both items.
  QMenu* menu = Open("runner", J(R"({"voter":"v1","bet":true})"));
  EXPECT_EQ(Titles(menu), QStringList {"Remove"});
}

TEST_F(Menus, GameRosterActionsGoThroughTheGameRequest) {
  // The tables are made up front, since the game panes that show them need not have been built
  // yet.
  for (const char* name : {"musicPeople", "musicTeam", "runner", "quizp", "quizt"}) Ensure(name);
  // A team rename sends the name typed on the music bingo Players pane.
  TypeInto(booth->contentRoot()->findChild<QLineEdit*>(QStringLiteral("musicTeamName")), "musicTeamName", "  Blue  ");

  QMenu* menu = Open("musicPeople", J(R"({"voter":"v1"})"), "musicPerson");
  EXPECT_EQ(Titles(menu), (QStringList {"Kick", "Unassign team"}));
  EXPECT_EQ(Choose(menu, "Kick").json(), J(R"({"action":"kick-player","voter":"v1"})"));
  EXPECT_EQ(Choose(menu, "Unassign team").json(), J(R"({"action":"unassign-team","voter":"v1"})"));
  menu = Open("musicTeam", J(R"({"id":"T1","title":"Blue"})"));
  // The field holds two spaces on either side of the name, but the body carries none. The row's id
  // goes out as teamId.
  EXPECT_EQ(Choose(menu, "Rename team").json(), J(R"({"action":"rename-team","teamId":"T1","name":"Blue"})"));
  EXPECT_EQ(Choose(menu, "Delete team").json(), J(R"({"action":"delete-team","teamId":"T1"})"));

  menu = Open("runner", J(R"({"voter":"v1","win":true})"));
  EXPECT_EQ(Titles(menu), (QStringList {"Remove", "Confirm"}));
  const Recorded confirm = Choose(menu, "Confirm");
  EXPECT_EQ(confirm.path, QByteArray("/api/game-action"));
  EXPECT_EQ(confirm.json(), J(R"({"action":"confirm-winner","voter":"v1"})"));
  EXPECT_EQ(Choose(menu, "Remove").json(), J(R"({"action":"remove-runner","voter":"v1"})"));

  // Quiz players: singles show Kick alone; teams add the first 16 teams.
  QJsonArray teams;
  // Twenty teams are four more than the menu takes, so the limit is really reached.
  for (int i = 0; i < 20; ++i)
    teams.append(QJsonObject {{"id", QStringLiteral("q%1").arg(i)}, {"name", QStringLiteral("Team %1").arg(i)}});
  // The Add to items are made from the rows of this list, so it has to be filled before the
  // player's menu is opened.
  In(booth)._lists->fill("quizt", teams, "quizteam");
  menu = Open("quizp", J(R"({"voter":"p1","name":"Ann"})"), "quizplayer");
  EXPECT_EQ(Titles(menu), QStringList {"Kick"});
  // Index 1 switches the quiz to teams. The menu is built when it is opened, so it is opened again
  // below to pick up the new mode.
  In(booth)._gamesTab->game<MacQuizPane>()->pop("gameMode")->setCurrentIndex(1);
  menu = Open("quizp", J(R"({"voter":"p1","name":"Ann"})"), "quizplayer");
  const QStringList titles = Titles(menu);
  // Kick, Off team and 16 teams make 18. This stops the case on a shorter list, where at(17) would
  // be out of range.
  ASSERT_EQ(titles.size(), 18);
  EXPECT_EQ(titles.at(1), QStringLiteral("Off team"));
  EXPECT_EQ(titles.at(2), QStringLiteral("Add to Team 0"));
  EXPECT_EQ(titles.at(17), QStringLiteral("Add to Team 15"));
  wall.clearLog();
  // Position 3 comes after Kick, Off team and Team 0, so it is Team 1 with the id q1. The log is
  // emptied by hand above because Choose is not used here.
  menu->actions().at(3)->trigger();
  ASSERT_TRUE(WaitFor([&] { return !wall.requests().isEmpty(); }));
  EXPECT_EQ(wall.requests().last().json(), J(R"({"action":"assign-team","voter":"p1","teamId":"q1"})"));
  EXPECT_EQ(Choose(menu, "Kick").json(), J(R"({"action":"kick-player","voter":"p1"})"));
  EXPECT_EQ(Choose(menu, "Off team").json(), J(R"({"action":"unassign-team","voter":"p1"})"));

  // Quiz teams: rename and delete; question rows and song lists have no menu.
  menu = Open("quizt", J(R"({"id":"q3","name":"Owls"})"), "quizteam");
  // Opening this menu replaced the twenty teams with one row, so the team assignments above have
  // to be checked before it.
  EXPECT_EQ(Titles(menu), (QStringList {"Rename", "Delete team"}));
  EXPECT_EQ(Choose(menu, "Delete team").json(), J(R"({"action":"delete-team","teamId":"q3"})"));
  for (const char* list : {"quizq", "musicSong", "musicRound", "musicPlayed"}) {
    Ensure(list);
    // Question rows are filled with the kind web; the three song lists use their own name as the
    // kind.
    menu = Open(list, J(R"({"id":"1","title":"x"})"), QString::fromLatin1(list) == "quizq" ? "web" : list);
    EXPECT_TRUE(menu->actions().isEmpty()) << list;
  }
}

TEST_F(Menus, TranslatedItemsStillDoTheirAction) {
  WriteFile(DataFolder() + QStringLiteral("/web/lang.json"),
            R"({"booth":{"fr":{"Approve and show":"Approuver et montrer","Reject":"Refuser"}}})");
  // The phrase file was written after the booth was built, so the phrases are reset before the
  // language is applied. The menu is opened last because its titles are set at that moment.
  MacLangReset();
  booth->applyLanguage("fr");
  QMenu* menu = Open("msg", J(R"({"id":"m1"})"));
  // value(0) gives an empty string for an empty menu, where at(0) would abort the run.
  EXPECT_EQ(Titles(menu).value(0), QStringLiteral("Approuver et montrer"));
  const Recorded r = Choose(menu, "Approve and show");
  EXPECT_EQ(r.path, QByteArray("/api/show"));
  booth->applyLanguage("en");
}
