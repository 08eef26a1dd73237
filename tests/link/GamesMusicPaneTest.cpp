// The music bingo pane alone, against a scripted link: what each of its
// buttons sends and what the status line shows of the wall's answer, its
// keys of the start body, its refusal before a start, and the Start that
// goes on with a waiting game.
#include "FakeLink.h"

#include "booth/MacBtn.h"
#include "booth/games/GamesMusic.h"

#include <QJsonArray>
#include <functional>

using namespace linktest;

namespace {

// Each case below builds its own rig, so a pick, a typed text or a scripted reply can't leak into
// the next case. The base supplies the pane, the window around it and the fake link.
struct MusicRig : PaneRig<MacMusicBingoPane> {
  // The sale panel stands in the window beside the panes, as the tab places it.
  MusicRig() {
    // In Qt, setParent hides a widget and hands it to the new parent. The panel therefore becomes
    // a child that press() can find by name in the window, and it must be shown again before a
    // button on it counts as visible.
    QWidget* sale = pane->banner();
    sale->setParent(&window);
    sale->setGeometry(0, 640, 1000, 60);
  }
  // Presses a visible, enabled button of the panes or of the sale panel.
  void press(const QString& name) {
    // The search starts at the window rather than the pane, because the sale panel is the pane's
    // sibling. A failed ASSERT leaves only this helper, not the test that called it, so the checks
    // after a failed press still run and may report more failures.
    auto* b = window.findChild<QAbstractButton*>(name);
    ASSERT_NE(b, nullptr) << name.toStdString();
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name.toStdString() << " cannot be pressed";
    // Qt ignores click() on a disabled button, which is why the state is asserted first: otherwise
    // a dead button would look like a press that sent nothing. Settling before the return lets
    // callers read the sent requests and the status line straight away.
    b->click();
    settle();
  }
  // Shows a pane of the game, as the tab's pane strip does.
  void open(const QString& pane) { this->pane->show(QStringLiteral("musicbingo"), pane); }
  // Picks a row of a table, as a click on it does.
  void pick(const QString& table, int row) {
    // The rows come from the last synced state, so a sync with that table's data has to come
    // before a pick.
    auto* t = find<MacTable>(table);
    ASSERT_NE(t, nullptr) << table.toStdString();
    t->selectIndex(row);
  }
};

// Titles count from 0, so the song in row 3 is "Song 3" and the row picked equals the index
// expected in a request.
QJsonArray Songs(int n) {
  QJsonArray a;
  for (int i = 0; i < n; ++i) a.append(QJsonObject {{"title", QStringLiteral("Song %1").arg(i)}, {"artist", "Band"}});
  return a;
}

// A built list of n songs, and a running game.
QJsonObject Listed(int n, const QJsonObject& game = {}) {
  // The count, the song array and the saved round all take the same n, so the list never
  // contradicts itself. With no game given, "active" is absent and gameActive comes out false.
  QJsonObject list {{"status", "ready"},
                    {"count", n},
                    {"songs", Songs(n)},
                    {"rounds", QJsonArray {QJsonObject {{"id", "r1"}, {"name", "Friday"}, {"songs", n}}}}};
  return {{"musicPlaylist", list}, {"game", game}, {"gameActive", game.value("active").toBool()}};
}

// The extra keys go in after the three defaults and insert() replaces an existing key, so a caller
// can also override the kind, the active flag or the phase.
QJsonObject Live(const QJsonObject& extra) {
  QJsonObject g {{"kind", "musicbingo"}, {"active", true}, {"phase", "play"}};
  for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) g.insert(it.key(), it.value());
  return g;
}

const QString kNoAnswer = QStringLiteral("The wall did not answer. Install Node on the Update page, then try again.");

}  // namespace

TEST(MusicBingoPane, EachButtonSendsItsBodyAndShowsTheAnswer) {
  struct Case {
    const char* name;
    const char* pane;
    QJsonObject state;
    // May be null, in which case the press follows the sync directly.
    std::function<void(MusicRig&)> setUp;  // what the DJ does before the press
    const char* press;
    // Nothing here stands for a wall that doesn't answer, which is different from an answer with
    // ok false: the first shows kNoAnswer, the second the wall's own error text.
    std::optional<QJsonObject> reply;
    std::optional<QJsonObject> sent;  // nothing: no request
    QString shown;
  };
  const QJsonObject ok {{"ok", true}};
  // Cases without a setUp also pin what the untouched form sends: 90 songs of type "recent" for a
  // build and 100 for a ticket print. A typed 5000 goes out as 1000.
  const Case cases[] = {
      {"build from recent plays",
       "build",
       {},
       nullptr,
       "music-playlist-build",
       ok,
       QJsonObject {{"action", "music-playlist-build"}, {"type", "recent"}, {"songCount", 90}},
       "Building…"},
      {"a build the wall refuses",
       "build",
       {},
       nullptr,
       "music-playlist-build",
       QJsonObject {{"ok", false}, {"error", "No songs have played tonight yet."}},
       QJsonObject {{"action", "music-playlist-build"}, {"type", "recent"}, {"songCount", 90}},
       "No songs have played tonight yet."},
      {"a build unanswered",
       "build",
       {},
       nullptr,
       "music-playlist-build",
       std::nullopt,
       QJsonObject {{"action", "music-playlist-build"}, {"type", "recent"}, {"songCount", 90}},
       kNoAnswer},
      {"verify a ready list", "build", Listed(20), nullptr, "music-playlist-verify", ok,
       QJsonObject {{"action", "music-playlist-verify"}}, "Sent."},
      {"refresh the picked song", "songs", Listed(20), [](MusicRig& r) { r.pick("musicSong", 3); },
       "music-playlist-refresh", ok, QJsonObject {{"action", "music-playlist-refresh"}, {"index", 3}},
       "Refreshing that song…"},
      {"refresh without a pick", "songs", Listed(20), nullptr, "music-playlist-refresh", ok, std::nullopt,
       "Select a song in the list first."},
      {"save a round", "build", Listed(20),
       [](MusicRig& r) {
         // The round cases press "saved" before they reach for the round controls, since press()
         // fails on a button that is hidden or disabled.
         r.press(QStringLiteral("saved"));
         r.type(QStringLiteral("roundName"), QStringLiteral("Late set"));
       },
       "music-round-save", ok, QJsonObject {{"action", "music-round-save"}, {"name", "Late set"}},
       "Saving that round…"},
      {"load the picked round", "build", Listed(20),
       [](MusicRig& r) {
         // Row 0 is the only round Listed() makes, which is where the id "r1" and the name
         // "Friday" in the expected body come from.
         r.press(QStringLiteral("saved"));
         r.pick("musicRound", 0);
       },
       "music-round-load", ok, QJsonObject {{"action", "music-round-load"}, {"id", "r1"}, {"name", "Friday"}}, "Sent."},
      {"delete without a pick", "build", Listed(20), [](MusicRig& r) { r.press(QStringLiteral("saved")); },
       "music-round-delete", ok, std::nullopt, "Pick a saved round first."},
      {"print at most 1000 tickets",
       "tickets",
       {},
       [](MusicRig& r) { r.type(QStringLiteral("musicTicketN"), QStringLiteral("5000")); },
       "music-tickets-pdf",
       ok,
       QJsonObject {{"action", "music-tickets-pdf"}, {"count", 1000}},
       "Tickets saved."},
      {"print refused",
       "tickets",
       {},
       nullptr,
       "music-tickets-pdf",
       QJsonObject {{"ok", false}, {"error", "No song list yet."}},
       QJsonObject {{"action", "music-tickets-pdf"}, {"count", 100}},
       "No song list yet."},
      {"call the open prize", "live", Listed(20, Live({{"physicalTickets", true}, {"openStage", "line"}})), nullptr,
       "manual-claim", ok, QJsonObject {{"action", "manual-claim"}}, "Sent."},
      {"continue after a claim", "live", Listed(20, Live({{"musicContinue", true}})), nullptr, "music-continue", ok,
       QJsonObject {{"action", "music-continue"}}, "Sent."},
      {"kick the typed player",
       "players",
       {},
       [](MusicRig& r) { r.type(QStringLiteral("musicVoter"), QStringLiteral("v3")); },
       "kick-player",
       ok,
       QJsonObject {{"action", "kick-player"}, {"voter", "v3"}},
       "Sent."},
      {"sell a ticket", "play", Listed(20, Live({{"ticketSale", QJsonObject {{"open", true}}}})), nullptr,
       "sell-ticket", QJsonObject {{"ok", true}, {"code", "A1B2"}}, QJsonObject {{"action", "sell-ticket"}},
       "Ticket A1B2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MusicRig rig;
    rig.open(QString::fromLatin1(c.pane));
    rig.pane->sync(c.state);
    // Has to follow the sync, because picks need the rows that the state has just filled in.
    if (c.setUp) c.setUp(rig);
    // Drops whatever opening, syncing or setting up may have sent, so the count below covers the
    // tested press alone.
    rig.link.sent.clear();
    // Scripted before the press, because press() settles and the answer is already dealt with when
    // it returns.
    rig.link.reply(QStringLiteral("/api/game-action"), c.reply);
    rig.press(QString::fromLatin1(c.press));
    // The reply was scripted as ok even here, so the text shown can only be the pane's own
    // refusal, as with a refresh when no song is picked.
    if (!c.sent) {
      EXPECT_TRUE(rig.link.sent.isEmpty());
    } else {
      // Stops the test if the count is wrong, since at(0) must not be reached on an empty list.
      ASSERT_EQ(rig.link.sent.size(), 1);
      EXPECT_EQ(rig.link.sent.at(0).path, QStringLiteral("/api/game-action"));
      // Compares whole objects, so a surplus key fails as surely as a missing one.
      EXPECT_EQ(rig.link.sent.at(0).body, c.sent);
    }
    EXPECT_EQ(rig.shown(), c.shown);
  }
}

// The claim pair sends the first waiting claim (a line when it names no
// prize); the wall's refusal shows.
TEST(MusicBingoPane, TheClaimPairSendsTheFirstWaitingClaim) {
  struct Case {
    const char* name;
    QJsonArray claims;
    bool verified;
    QJsonObject sent;
  };
  // In the first case v8 waits behind v7 and must not be sent. In the second the claim has no
  // "kind", so "line" has to be filled in.
  const Case cases[] = {
      {"verified",
       {QJsonObject {{"voter", "v7"}, {"kind", "house"}}, QJsonObject {{"voter", "v8"}}},
       true,
       {{"action", "confirm-claim"}, {"voter", "v7"}, {"claimKind", "house"}}},
      {"false, no prize named",
       {QJsonObject {{"voter", "v8"}}},
       false,
       {{"action", "false-claim"}, {"voter", "v8"}, {"claimKind", "line"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MusicRig rig;
    rig.open(QStringLiteral("live"));
    rig.pane->sync(Listed(20, Live({{"physicalTickets", true}, {"claimsWaiting", c.claims}})));
    rig.link.reply(QStringLiteral("/api/game-action"), QJsonObject {{"ok", false}, {"error", "That claim is gone."}});
    // The verified button has an accessor on the pane; the other is picked out by its title among
    // the buttons of the pane's view.
    MacBtn* b = c.verified ? rig.pane->claimOkButton() : rig.find<MacBtn>(QString());
    if (!c.verified)
      for (MacBtn* other : rig.pane->view()->findChildren<MacBtn*>())
        if (other->title() == QStringLiteral("False claim")) b = other;
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible() && b->isEnabled());
    b->click();
    rig.settle();
    // Nothing cleared the log in this test, so a total of one also shows that opening the pane and
    // syncing it sent no request.
    ASSERT_EQ(rig.link.sent.size(), 1);
    EXPECT_EQ(rig.link.sent.at(0).body, c.sent);
    EXPECT_EQ(rig.shown(), QStringLiteral("That claim is gone."));
  }
}

// A refused build's reason stays on the list's lines through the polls that
// follow, and goes when the list changes or the DJ picks another source.
TEST(MusicBingoPane, ARefusedBuildsReasonStaysUntilTheListOrTheSourceChanges) {
  // Names one source list but gives no status, so no song list is built or building and the lines
  // would show the idle text if no refusal were held.
  const QJsonObject sources {{"musicPlaylist", QJsonObject {{"lists", QJsonArray {QJsonObject {{"name", "Chill"}}}}}}};
  const QString why = QStringLiteral("A game needs at least 16 songs; this has 1. Pick a bigger list or category.");
  const QString idle = QStringLiteral("Pick Recent, one of your VirtualDJ lists, or a category — then Build list.");
  struct Case {
    const char* name;
    std::function<void(MusicRig&)> then;  // after the refusal and a poll of the same state
    QString shown;
  };
  const Case cases[] = {
      {"the same list", nullptr, why},
      {"another source picked", [](MusicRig& r) { r.choose(QStringLiteral("musicType"), 1); }, idle},
      {"the list building",
       [&sources](MusicRig& r) {
         // The insert replaces the whole musicPlaylist object, so the source lists go away along
         // with the change of status.
         QJsonObject building = sources;
         building.insert("musicPlaylist", QJsonObject {{"status", "building"}});
         r.pane->sync(building);
       },
       QStringLiteral("Building song list…")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MusicRig rig;
    rig.open(QStringLiteral("build"));
    rig.pane->sync(sources);
    rig.link.reply(QStringLiteral("/api/game-action"), QJsonObject {{"ok", false}, {"error", why}});
    rig.press(QStringLiteral("music-playlist-build"));
    // The same state again stands for the next poll. It must not wipe the reason, because nothing
    // about the list has changed.
    rig.pane->sync(sources);
    EXPECT_EQ(rig.pane->listLine()->text(), why);
    if (c.then) c.then(rig);
    EXPECT_EQ(rig.pane->listLine()->text(), c.shown);
    EXPECT_EQ(rig.pane->songsLine()->text(), c.shown);
  }
}
