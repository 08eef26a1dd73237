// The place game's pane alone against a scripted link: a press, the request it
// sends, the wall's answer and the text shown (on the Games line or the pane's own).
#include "FakeLink.h"
#include "booth/games/GamesPlace.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QSlider>
#include <functional>

using namespace linktest;

namespace {

using Rig = PaneRig<MacPlacePane>;

// Builds a wall state with no game on and a photo build in the given status. The number of entries
// is what the cases vary: the pane compares it with the places asked for.
QJsonObject Built(const char* status, int photos) {
  QJsonArray places;
  for (int i = 0; i < photos; ++i) places.append(QJsonObject {{"photo", QStringLiteral("/nowhere/%1.jpg").arg(i)}});
  return {{"gameActive", false},
          {"game", QJsonObject {{"placeBuild", QJsonObject {{"status", status}, {"places", places}}}}}};
}

struct PlaceCase {
  const char* name;
  const char* pane;
  std::function<void(Rig&)> act;
  std::optional<QJsonObject> sent;  // nothing: no request
  // Without a value the link gives no answer, which the token save reports in the pane's own
  // words. Rows that send nothing leave it empty too.
  std::optional<QJsonObject> reply;
  const char* line;  // the label read ("" : the Games line)
  const char* shown;
};

}  // namespace

TEST(PlacePane, EachPressSendsItsRequestAndShowsTheAnswer) {
  const PlaceCase cases[] = {
      {"build asks for the places set on Play", "build",
       [](Rig& r) {
         // The slider is moved before the press, so the request carries a count of 4. The next row
         // leaves it alone and sends 1, the pane's starting value.
         r.find<QSlider>("placeRounds")->setSliderPosition(4);
         r.press("place-build");
       },
       QJsonObject {{"action", "place-build"}, {"count", 4}}, QJsonObject {{"ok", true}}, "", "Building photos…"},
      {"a refused build shows the wall's words", "build", [](Rig& r) { r.press("place-build"); },
       QJsonObject {{"action", "place-build"}, {"count", 1}}, QJsonObject {{"ok", false}, {"error", "No network"}}, "",
       "No network"},
      {"a saved token", "setup",
       [](Rig& r) {
         // The blanks around the token are trimmed before sending: " MLY|1 " goes out as "MLY|1".
         r.type("placeToken", " MLY|1 ");
         r.press("place-token-save");
       },
       QJsonObject {{"action", "place-token-save"}, {"token", "MLY|1"}},
       QJsonObject {{"ok", true}, {"saved", true}, {"token", "MLY|1"}}, "place-token-status",
       "Saved. The next game uses street photos."},
      {"a token save the wall never answered", "setup", [](Rig& r) { r.press("place-token-save"); },
       QJsonObject {{"action", "place-token-save"}, {"token", ""}}, std::nullopt, "place-token-status",
       "Could not save the token."},
      {"a start while the photos download", "play",
       [](Rig& r) {
         // One photo is enough for the single place set at the start, so the refusal here comes
         // from the status "building" alone.
         r.pane->sync(Built("building", 1));
         EXPECT_FALSE(r.pane->readyToStart("place"));
       },
       std::nullopt, std::nullopt, "", "Wait until the photos finish."},
      {"a start with fewer photos than places", "play",
       [](Rig& r) {
         // One ready photo against three places: the message names both numbers, 1 and 3.
         r.pane->sync(Built("ready", 1));
         r.find<QSlider>("placeRounds")->setSliderPosition(3);
         EXPECT_FALSE(r.pane->readyToStart("place"));
       },
       std::nullopt, std::nullopt, "", "Build has 1 photo. Build again for 3, or lower Places."},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a new rig, so a slider, a typed token or a request from one row can't reach
    // the next.
    Rig rig;
    rig.pane->show("place", c.pane);
    rig.link.reply("/api/game-action", c.reply);
    // The reply and the spy must both be in place before the act, because the request and the pane
    // change come out of it.
    QSignalSpy wants(rig.pane.get(), &MacPlacePane::wantsPane);
    c.act(rig);
    Rig::settle();
    const QList<FakeLink::Sent> sent = rig.link.to("/api/game-action");
    if (c.sent) {
      ASSERT_EQ(sent.size(), 1);
      // A request without a body becomes an empty object, so the comparison fails plainly instead
      // of reading an empty optional.
      EXPECT_EQ(sent.first().body.value_or(QJsonObject {}), *c.sent);
    } else {
      EXPECT_TRUE(sent.isEmpty());
      // A refused start opens Build.
      ASSERT_EQ(wants.size(), 1);
      EXPECT_EQ(wants.first().first().toString(), QStringLiteral("build"));
    }
    const QString line = QString::fromLatin1(c.line);
    // The label names are plain Latin-1, but the texts hold characters such as "…" and need UTF-8.
    EXPECT_EQ(line.isEmpty() ? rig.shown() : rig.find<QLabel>(line)->text(), QString::fromUtf8(c.shown));
  }
}

TEST(PlacePane, TheStartTakesTheSharedKeysOnlyForItsOwnKind) {
  Rig rig;
  rig.pane->show("place", "play");
  rig.type("placePrize", "Mug");
  auto* mode = rig.find<QComboBox>("placeMode");
  mode->setCurrentIndex(1);
  // Qt sends `activated` only for a choice made by the user. Setting the index in code doesn't
  // send it, so it is emitted by hand for the pane to react.
  emit mode->activated(1);
  // Teams show their size and joining time.
  ASSERT_TRUE(rig.find<QSlider>("placeTeam")->isVisible());
  rig.find<QSlider>("placeTeam")->setSliderPosition(6);
  // Two photos for one place: having more than needed is no reason to refuse.
  rig.pane->sync(Built("ready", 2));
  EXPECT_TRUE(rig.pane->readyToStart("place"));

  // Both keys are shared with other games. Started as "quiz" they must keep 9 and "other"; started
  // as "place" they are overwritten with 1 and "Mug". The single typed prize also fills the line,
  // two-line and house prizes.
  QJsonObject body {{"rounds", 9}, {"prize", "other"}};
  rig.pane->addToStart(body, "quiz");
  EXPECT_EQ(body, (QJsonObject {{"rounds", 9}, {"prize", "other"}}));
  rig.pane->addToStart(body, "place");
  EXPECT_EQ(body, (QJsonObject {{"rounds", 1},
                                {"seconds", 20},
                                {"revealSec", 6},
                                {"lobbyMin", 3},
                                {"mode", "teams"},
                                {"teamSize", 6},
                                {"teamMin", 3},
                                {"prize", "Mug"},
                                {"prizeLine", "Mug"},
                                {"prizeTwoline", "Mug"},
                                {"prizeHouse", "Mug"}}));
}
