// The queue card: its look for every kind of row, and a few painted pixels.
#include "BoothTestSupport.h"
#include "booth/MacRow.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>

using namespace boothtest;

namespace {

// Reads the look without painting. The cell lives only inside this call, so the row it gets by
// address outlasts it.
MacCardLook LookOf(const MacRow& row, bool picked = false, bool locked = false) {
  MacQueueCell cell;
  cell.setItem(&row);
  cell.setPicked(picked);
  cell.setLocked(locked);
  return cell.look();
}

// The black fill shows where the card painted nothing. The pixel positions in the tests below rely
// on the 400 by 62 size.
QImage Paint(const MacRow& row, bool picked = false) {
  QImage img(400, 62, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  QPainter p(&img);
  MacQueueCell cell;
  cell.setItem(&row);
  cell.setPicked(picked);
  cell.draw(p, QRectF(0, 0, 400, 62));
  return img;
}

}  // namespace

// Uses the BoothTest set-up as it stands, which also resets the applied language before each case.
class Card : public BoothTest {};

TEST_F(Card, BadgeAndAccentByKind) {
  // The cases fix an order of precedence. A typeName wins over hot, so a hot venue still reads
  // VENUE; with no typeName a photo reads PHOTO, a hot row HOT and a bare message SHOUT. The amber
  // flag changes a request's accent but not its badge. Designated initialisers have to follow the
  // order in which MacRow declares its fields.
  const struct {
    MacRow row;
    const char* badge;
    QColor accent;
  } cases[] = {
      {MacRow {.kind = "req", .typeName = "request"}, "REQUEST", QColor(34, 211, 238)},
      {MacRow {.kind = "req", .typeName = "request", .amber = true}, "REQUEST", QColor(245, 158, 11)},
      {MacRow {.kind = "couple", .typeName = "must"}, "MUST", QColor(255, 122, 24)},
      {MacRow {.kind = "couple", .typeName = "ban"}, "NO", QColor(255, 122, 24)},
      {MacRow {.kind = "msg", .typeName = "photo"}, "PHOTO", QColor(244, 114, 182)},
      {MacRow {.kind = "tip", .typeName = "tip"}, "TIP", QColor(250, 204, 21)},
      {MacRow {.kind = "msg", .typeName = "vote"}, "VOTE", QColor(255, 122, 24)},
      {MacRow {.kind = "msg", .typeName = "game"}, "GAME", QColor(52, 211, 153)},
      {MacRow {.kind = "msg", .typeName = "venue"}, "VENUE", QColor(255, 75, 31)},
      {MacRow {.kind = "block"}, "BLOCKED", QColor(154, 154, 176)},
      {MacRow {.kind = "msg", .photo = "a.jpg"}, "PHOTO", QColor(244, 114, 182)},
      {MacRow {.kind = "msg"}, "SHOUT", QColor(255, 122, 24)},
      {MacRow {.kind = "msg", .hot = true}, "HOT", QColor(255, 122, 24)},
      {MacRow {.kind = "msg", .typeName = "venue", .hot = true}, "VENUE", QColor(255, 75, 31)},
  };
  for (const auto& c : cases) {
    const MacCardLook look = LookOf(c.row);
    EXPECT_EQ(look.badge, QString::fromUtf8(c.badge)) << c.badge;
    EXPECT_EQ(look.accent, c.accent) << c.badge;
  }
}

TEST_F(Card, PlayedAndRefusedLooksFollowTheLockList) {
  // Without the lock the mark replaces the badge and the background, and picking the card gives a
  // lighter green. With the lock a request ignores its mark and shows its typeName again.
  const MacRow played {.kind = "req", .mark = "played", .typeName = "request"};
  EXPECT_EQ(LookOf(played).badge, QStringLiteral("PLAYED"));
  EXPECT_EQ(LookOf(played).background, QColor(18, 64, 42));
  EXPECT_EQ(LookOf(played, true).background, QColor(22, 86, 54));
  EXPECT_EQ(LookOf(played, false, true).badge, QStringLiteral("REQUEST"));
  // A couple row keeps its PLAYED badge even when locked, unlike the request above.
  const MacRow couplePlayed {.kind = "couple", .mark = "played", .typeName = "must"};
  EXPECT_EQ(LookOf(couplePlayed, false, true).badge, QStringLiteral("PLAYED"));
  const MacRow refused {.kind = "req", .mark = "refuse", .typeName = "request", .amber = true};
  EXPECT_EQ(LookOf(refused).badge, QStringLiteral("REFUSE"));
  EXPECT_EQ(LookOf(refused).accent, QColor(251, 113, 133));
  // With the mark ignored, the amber flag decides the accent again, so it turns from the refused
  // pink to the amber of an unmarked request.
  const MacCardLook lockedRefused = LookOf(refused, false, true);
  EXPECT_EQ(lockedRefused.badge, QStringLiteral("REQUEST"));
  EXPECT_EQ(lockedRefused.accent, QColor(245, 158, 11));
}

TEST_F(Card, CountTimeNameAndBodyTexts) {
  // lastAt is 0, which counts as no time, so the time text comes from whenText. No who is set
  // either, so the name falls back to Guest.
  MacRow req {.kind = "req", .text = "Song", .typeName = "request", .lastAt = 0, .count = 3};
  req.whenText = QStringLiteral("9 min ago");
  MacCardLook look = LookOf(req);
  EXPECT_EQ(look.countText, QString::fromUtf8("×3"));
  // A single request needs no multiplier, so the count text goes from ×3 to empty.
  req.count = 1;
  look = LookOf(req);
  EXPECT_TRUE(look.countText.isEmpty());
  EXPECT_EQ(look.timeText, QStringLiteral("9 min ago"));
  EXPECT_EQ(look.name, QStringLiteral("Guest"));

  // Built in local time and passed as epoch milliseconds, so the card has to convert back to local
  // time to read 21:07. The whenText of the row shows that a usable lastAt wins over it.
  const QDateTime at(QDate(2026, 5, 1), QTime(21, 7));
  const MacRow timed {.kind = "msg", .who = "Ana", .whenText = "ignored", .lastAt = double(at.toMSecsSinceEpoch())};
  EXPECT_EQ(LookOf(timed).timeText, QStringLiteral("21:07"));
  EXPECT_EQ(LookOf(timed).name, QStringLiteral("Ana"));
  // A time no date can hold falls back to the ready-made text.
  const MacRow farOff {.kind = "msg", .whenText = "then", .lastAt = 1e300};
  // 1e300 does not fit a 64-bit millisecond count, and casting it to one is undefined in C++, so
  // the range has to be tested before the conversion.
  EXPECT_EQ(LookOf(farOff).timeText, QStringLiteral("then"));

  // A blocked row shows neither its time nor its own text: "now" and "hi" are both given, and a
  // fixed notice takes the place of the text.
  const MacRow blocked {.kind = "block", .text = "hi", .whenText = "now"};
  EXPECT_TRUE(LookOf(blocked).timeText.isEmpty());
  EXPECT_EQ(LookOf(blocked).bodyText, QStringLiteral("This phone cannot send until you unblock it."));
  const MacRow photoOnly {.kind = "msg", .photo = "p.jpg"};
  EXPECT_EQ(LookOf(photoOnly).bodyText, QStringLiteral("Photo"));
  // With neither lastAt nor whenText the time stays empty instead of showing a made-up one.
  const MacRow none {.kind = "msg"};
  EXPECT_TRUE(LookOf(none).timeText.isEmpty());
}

TEST_F(Card, RequestSideTextNeedsFortyBeatsForTheTempo) {
  // 39 and 40 sit on either side of the limit: 39 drops only the tempo and its separator, while 40
  // puts it between the decade and the wait.
  MacRow req {.kind = "req", .decade = "80s", .typeName = "request", .bpm = 39, .waitMin = 4};
  EXPECT_EQ(LookOf(req).sideText, QString::fromUtf8("80s  ·  4 min"));
  req.bpm = 40;
  EXPECT_EQ(LookOf(req).sideText, QString::fromUtf8("80s  ·  40 BPM  ·  4 min"));
  // The same decade, tempo and wait give no side text once the kind is msg.
  req.kind = QStringLiteral("msg");
  EXPECT_TRUE(LookOf(req).sideText.isEmpty());
}

TEST_F(Card, PaintedStripeBackgroundAndCheckMark) {
  const MacRow tip {.kind = "tip", .typeName = "tip"};
  QImage img = Paint(tip);
  // R = (4, 3, 392, 56): stripe at x 5..9, background left of the content.
  EXPECT_EQ(QColor(img.pixel(7, 31)), QColor(250, 204, 21));
  // x 12 lies just right of the stripe, so it shows the plain background; the same pixel is read
  // again below with the card picked.
  EXPECT_EQ(QColor(img.pixel(12, 31)), QColor(32, 32, 42));
  img = Paint(tip, true);
  EXPECT_EQ(QColor(img.pixel(12, 31)), QColor(42, 36, 48));
  EXPECT_EQ(QColor(img.pixel(img.width() / 2, 0)), QColor(Qt::black));  // inset by 3 at the top

  // The added flag brings in the check mark, which is searched for below.
  MacRow couple {.kind = "couple", .typeName = "must", .added = true};
  img = Paint(couple);
  // The check mark's middle stroke crosses x = 22 just below the middle line.
  bool green = false;
  // Several rows are scanned because an exact colour match needs a pixel the stroke covers fully;
  // smoothed edge pixels do not count.
  for (int y = 28; y < 40; ++y)
    if (QColor(img.pixel(22, y)) == QColor(52, 211, 153)) green = true;
  EXPECT_TRUE(green);
  // A cell that was given no row has to draw nothing, so the black fill survives at the centre.
  MacQueueCell empty;
  QImage blank(50, 50, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::black);
  QPainter p(&blank);
  empty.draw(p, QRectF(0, 0, 50, 50));
  p.end();
  EXPECT_EQ(QColor(blank.pixel(25, 25)), QColor(Qt::black));
}
