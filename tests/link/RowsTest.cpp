// Items into rows, the read-out of a selected row, refills, and what a
// selection writes.
#include "LinkSupport.h"
#include "BoothProbe.h"

#include <QLineEdit>

using namespace linktest;

namespace {

// Parses the literal and hands its object to MacRowFrom under the given kind. JSON that does not
// parse gives an empty object, so a typo in a literal looks like a row with every key missing
// rather than an error.
MacRow Row(const char* json, const char* kind) {
  return MacRowFrom(QJsonDocument::fromJson(json).object(), QString::fromLatin1(kind));
}

}  // namespace

// Pins the fallbacks of MacRowFrom for guest posts, requests and clients, where keys may be
// missing, zero or of another JSON type.
TEST(RowFrom, KeysAndTheirFallbacks) {
  // Without an id the voter becomes the rid. A missing name shows as "Guest" in the title while
  // who stays empty, so the two must not be mixed up.
  MacRow r = Row(R"({"voter":"v7","text":"hi"})", "msg");
  EXPECT_EQ(r.rid, QStringLiteral("v7"));
  EXPECT_EQ(r.title, QStringLiteral("Guest"));
  EXPECT_TRUE(r.who.isEmpty());
  EXPECT_EQ(r.count, 1);
  // A name alone is no key: with neither id nor voter the rid stays empty.
  EXPECT_EQ(Row(R"({"name":"a"})", "msg").rid, QString());

  // The count of -3 is raised to 1, and a lastAt of 0 gives way to createdAt. The image key fills
  // photo, and keyStep -2 is kept although key is 0.
  r = Row(R"({"id":"x","type":"photo","name":"Ann","count":-3,"createdAt":1700000000000,"lastAt":0,"image":"p.jpg","key":0,"keyStep":-2})",
          "req");
  EXPECT_EQ(r.title, QStringLiteral("photo   Ann"));
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.lastAt, 1700000000000.0);
  EXPECT_EQ(r.photo, QStringLiteral("p.jpg"));
  EXPECT_EQ(r.keyStep, -2);
  // A numeric id becomes its decimal text, so 4 is compared as "4".
  EXPECT_EQ(Row(R"({"id":4,"activity":"posting"})", "client").rid, QStringLiteral("4"));
  EXPECT_EQ(Row(R"({"id":4,"activity":"posting"})", "client").detail, QStringLiteral("posting"));
}

// The kind decides which keys feed title, text and detail, so the same JSON key can end up in
// different fields of the row.
TEST(RowFrom, RunnersTwitchAndMusicRows) {
  MacRow r = Row(R"({"voter":"v1","name":"Ann","win":true,"code":"X7"})", "runner");
  EXPECT_TRUE(r.horseWin);
  EXPECT_EQ(r.mark, QStringLiteral("bet"));
  EXPECT_EQ(r.title, QStringLiteral("Ann    Winning code X7"));
  // Once confirmed, the win no longer counts as open: horseWin drops although win is still true,
  // and "Claimed" takes the place of the code.
  r = Row(R"({"voter":"v1","name":"Ann","win":true,"confirmed":true})", "runner");
  EXPECT_FALSE(r.horseWin);
  EXPECT_EQ(r.title, QStringLiteral("Ann    Claimed"));
  EXPECT_EQ(Row(R"({"voter":"v2","bet":true,"horse":3})", "runner").title, QStringLiteral("Guest    horse 3"));
  EXPECT_EQ(Row(R"({"voter":"v2"})", "runner").title, QStringLiteral("Guest    waiting"));

  // Here name is the title, the song's title becomes the text, and the item's own text moves to
  // the detail.
  r = Row(R"({"id":"1","name":"Deck 1","text":"line","title":"T","artist":"A"})", "twitch");
  EXPECT_EQ(r.title, QStringLiteral("Deck 1"));
  EXPECT_EQ(r.text, QStringLiteral("T"));
  EXPECT_EQ(r.detail, QStringLiteral("line"));

  // A played song puts a dot before its mark, after the artist if there is one; a musicSong row
  // shows the bare mark.
  EXPECT_EQ(Row(R"({"mark":"now"})", "musicPlayed").detail, QStringLiteral("· now"));
  EXPECT_EQ(Row(R"({"mark":"now","artist":"A"})", "musicPlayed").detail, QStringLiteral("A   · now"));
  EXPECT_EQ(Row(R"({"mark":"missing","title":"S"})", "musicSong").detail, QStringLiteral("missing"));
  EXPECT_EQ(Row(R"({})", "musicTeam").title, QStringLiteral("—"));
}

TEST(FullLine, TipsRequestsAndTheRest) {
  MacRow tip = Row(R"({"id":"t","name":"Fay","photo":"a.jpg"})", "tip");
  EXPECT_EQ(MacFullLine(&tip),
            QStringLiteral("Fay (photo)\n\nCheck the money in your app, then right-click and choose Approve and show. "
                           "Coins and hearts play on the wall."));
  MacRow one = Row(R"({"id":"r","name":"Cy","text":"Song","when":"2 min ago"})", "req");
  EXPECT_EQ(MacFullLine(&one), QStringLiteral("1 request · last Cy · 2 min ago\n\nSong"));
  // With no name and no time, the head line falls back to "last Guest" and drops the time part.
  // The flags follow a fixed order, with the key step last.
  MacRow many = Row(R"({"id":"r","count":3,"text":"Song","keyStep":-2,"bpm":120,"pinned":true,"waitMin":4,"decade":"80s","duet":"Bo"})",
                    "req");
  EXPECT_EQ(MacFullLine(&many),
            QStringLiteral("3 requests · last Guest\n\nSong\nPinned  Waiting 4 min  80s  120 BPM  Duet Bo  -2"));
  // A positive step gets its plus sign, and keeps its two leading spaces even when no other flag
  // stands before it.
  MacRow up = Row(R"({"id":"r","keyStep":2})", "req");
  EXPECT_TRUE(MacFullLine(&up).endsWith(QStringLiteral("\n  +2")));
  MacRow photo = Row(R"({"id":"m","photo":"a.jpg"})", "msg");
  EXPECT_EQ(MacFullLine(&photo), QStringLiteral("(photo)"));
  MacRow empty = Row(R"({"id":"m"})", "msg");
  EXPECT_EQ(MacFullLine(&empty), QStringLiteral("(no message)"));
  // A null row is allowed and gives an empty read-out.
  EXPECT_EQ(MacFullLine(nullptr), QString());
}

class Rows : public LinkTest {};

TEST_F(Rows, FillSkipsNonObjectsAndSelectionWritesTheReadOut) {
  wall.json("/api/state", {});
  Build();
  // The plain string comes first in the array, so the tip must still end up as row 0.
  In(booth)._lists->fill("tip", QJsonArray {"text", QJsonObject {{"id", "t1"}, {"name", "Fay"}, {"text", "thanks"}}}, "tip");
  ASSERT_EQ(In(booth)._lists->rows("tip").size(), 1);
  // Filling an unknown list name is ignored and must not create that list.
  In(booth)._lists->fill("nosuchlist", QJsonArray {QJsonObject {}}, "x");
  EXPECT_FALSE(In(booth)._lists->has("nosuchlist"));

  MacTable* tips = Table("tip");
  auto* detailTip = qobject_cast<QLineEdit*>(Find(QStringLiteral("detailTip")));
  ASSERT_NE(detailTip, nullptr);
  tips->selectIndex(0);
  EXPECT_TRUE(detailTip->text().startsWith(QStringLiteral("Fay thanks")));
  ASSERT_TRUE(In(booth)._lists->selected("tip").has_value());
  EXPECT_EQ(In(booth)._lists->selected("tip")->rid, QStringLiteral("t1"));
  // A selection that becomes empty leaves the read-out.
  tips->selectIndex(-1);
  EXPECT_TRUE(detailTip->text().startsWith(QStringLiteral("Fay thanks")));
  EXPECT_FALSE(In(booth)._lists->selected("tip").has_value());
  EXPECT_FALSE(In(booth)._lists->selected("nosuch").has_value());
}

// The selection is followed by the row's id. Post "b" moves from index 1 to 2 when "new" arrives
// on top; a selection kept by index would now be "a".
TEST_F(Rows, TheSelectionStaysOnItsRowWhenNewPostsArriveAbove) {
  wall.json("/api/state", {{"pending", QJsonArray {QJsonObject {{"id", "a"}}, QJsonObject {{"id", "b"}}}}});
  Build();
  Table("msg")->selectIndex(1);
  ASSERT_EQ(In(booth)._lists->selected("msg")->rid, QStringLiteral("b"));
  wall.json("/api/state",
            {{"pending", QJsonArray {QJsonObject {{"id", "new"}}, QJsonObject {{"id", "a"}}, QJsonObject {{"id", "b"}}}}});
  PollOnce();
  ASSERT_TRUE(In(booth)._lists->selected("msg").has_value());
  EXPECT_EQ(In(booth)._lists->selected("msg")->rid, QStringLiteral("b"));
}

// An invalid QColor as background means that the line paints none. The client cases have an empty
// mark, so their colour has to come from the list and the title.
TEST(LineInk, RunnersDrawABackgroundAndPhotoAndGameLinesTheirColour) {
  struct Case {
    const char *list, *title, *mark;
    QColor text, background;
  };
  const Case cases[] = {
      {"runner", "Ann    horse 2", "bet", QColor(220, 252, 231), QColor(22, 120, 72)},
      {"runner", "Bo    waiting", "", QColor(245, 245, 250), QColor(28, 28, 34)},
      {"client", "Photo   Ann", "", QColor(244, 114, 182), QColor()},
      {"client", "Game   Bo", "", QColor(52, 211, 153), QColor()},
      {"twitch", "Deck 1", "", QColor(245, 245, 250), QColor()},
  };
  for (const Case& c : cases) {
    const MacLineInk ink = MacLineInkFor(c.list, c.title, c.mark);
    EXPECT_EQ(ink.text, c.text) << c.title;
    EXPECT_EQ(ink.background, c.background) << c.title;
  }
}
