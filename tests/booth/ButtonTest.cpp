// The booth button's styles, title fitting and least widths.
#include "BoothTestSupport.h"
#include "booth/MacBtn.h"

#include <QImage>

using namespace boothtest;

// Adds nothing to BoothTest; it names the suite and runs that set-up and clean-up around each
// case.
class Button : public BoothTest {};

TEST_F(Button, LongTitleShrinksInHalfStepsDownToSixAndAHalf) {
  const QString longTitle = QStringLiteral("A very long caption that cannot fit anywhere near this");
  EXPECT_DOUBLE_EQ(MacBtn::titleSize(longTitle, QRectF(0, 0, 40, 20), false), 6.5);
  EXPECT_DOUBLE_EQ(MacBtn::titleSize(QStringLiteral("OK"), QRectF(0, 0, 200, 24), false), 13.0);
  // This box is too narrow for the full 13 points but wide enough to stop above the 6.5 floor.
  const double mid = MacBtn::titleSize(QStringLiteral("Trigger Background"), QRectF(0, 0, 90, 22), false);
  EXPECT_LT(mid, 13.0);
  EXPECT_GT(mid, 6.5);
  // Doubling a half-step size gives a whole number: 9.5 becomes 19 with no remainder, while 9.75
  // would become 19.5 and leave 0.5.
  EXPECT_DOUBLE_EQ(std::fmod(mid * 2, 1.0), 0.0);
  // Zero means no title is drawn. A box 3 wide has no room even at the floor size, and an empty
  // title needs none.
  EXPECT_EQ(MacBtn::titleSize(QStringLiteral("OK"), QRectF(0, 0, 3, 20), false), 0.0);
  EXPECT_EQ(MacBtn::titleSize(QString(), QRectF(0, 0, 100, 20), false), 0.0);
}

TEST_F(Button, LeastWidthsBySwitchMarkOrPlain) {
  MacBtn plain(QStringLiteral("Go"));
  EXPECT_EQ(plain.minWidth(), 28);
  MacBtn mark(QStringLiteral("Join"));
  mark.setMark(QStringLiteral("discord"));
  mark.fitWidth();
  EXPECT_EQ(mark.minWidth(), 44);
  MacBtn pill(QStringLiteral("Wall"));
  pill.setPill(true);
  EXPECT_EQ(pill.minWidth(), 64);
  // minimumWidth is the widget's own limit, which layouts obey, so the pill has to set it as well
  // as report it.
  EXPECT_EQ(pill.minimumWidth(), 64);
}

TEST_F(Button, SwitchKnobMovesRightWhenOn) {
  // The braces matter: with round brackets around QString() this line would declare a function.
  MacBtn pill{QString()};
  pill.setPill(true);
  const QSize size(100, 24);
  QImage off = pill.render(size, false);
  pill.setOn(true);
  QImage on = pill.render(size, false);
  // Knob of diameter 14 centred at y 12: left edge 5 when off, right edge 95 when on.
  EXPECT_EQ(QColor(off.pixel(12, 12)), QColor(Qt::white));
  // The knob spans x 5 to 19 when off and 81 to 95 when on, so 12 and 88 are its two centres.
  EXPECT_NE(QColor(off.pixel(88, 12)), QColor(Qt::white));
  EXPECT_EQ(QColor(on.pixel(88, 12)), QColor(Qt::white));
  // x 50 is clear of both knob positions, so this pixel shows the pill's own colour, green for on
  // and red for off.
  EXPECT_EQ(QColor(on.pixel(50, 4)), QColor(16, 140, 78));
  EXPECT_EQ(QColor(off.pixel(50, 4)), QColor(110, 32, 36));
}

TEST_F(Button, PressedPlainButtonDarkensAndEdgeColourStays) {
  MacBtn b{QString()};
  const QColor up = QColor(b.render(QSize(80, 24), false).pixel(40, 12));
  const QColor down = QColor(b.render(QSize(80, 24), true).pixel(40, 12));
  EXPECT_EQ(up, QColor(54, 54, 68));
  EXPECT_LT(down.red(), up.red());
  // 54 * 0.82 is 44.28, so a red of 44 or 45 passes.
  EXPECT_NEAR(down.red(), 54 * 0.82, 1);
  b.setEdgeColor(QColor(0, 255, 0));
  // The outline straddles the inset edge: its outer half lies in the top row.
  for (bool on : {false, true}) {
    b.setOn(on);
    const QColor edge(b.render(QSize(80, 24), false).pixel(40, 0));
    EXPECT_GT(edge.green(), 80) << on;
    // The low red also rules out the fill, whose red is 54 when off and 255 when on.
    EXPECT_LT(edge.red(), 30) << on;
  }
  // The loop leaves the button on, so its middle shows the on colour.
  EXPECT_EQ(QColor(b.render(QSize(80, 24), false).pixel(40, 12)), QColor(255, 122, 24));
}

TEST_F(Button, SiteMarkFallsBackToDiscAndNarrowIconButtonsDropTheIcon) {
  MacBtn site{QString()};
  site.setMark(QStringLiteral("site"));
  QImage wide = site.render(QSize(120, 24), false);
  // Icon square at (7, 4): its centre is the fallback disc's orange and the
  // ring is cyan near its edge.
  EXPECT_EQ(QColor(wide.pixel(15, 12)), QColor(255, 122, 24));
  // The disc's orange has a blue of only 24, so a value over 180 has to come from the ring.
  bool cyan = false;
  for (int x = 7; x < 12; ++x)
    if (QColor(wide.pixel(x, 12)).blue() > 180) cyan = true;
  EXPECT_TRUE(cyan);
  MacBtn facebook{QString()};
  facebook.setMark(QStringLiteral("facebook"));
  // At width 50 the pixel where the icon's centre would be shows the button colour; at 120 the
  // icon's white is back at x 9.
  QImage narrow = facebook.render(QSize(50, 24), false);
  EXPECT_EQ(QColor(narrow.pixel(15, 12)), QColor(24, 119, 242));  // no white disc
  QImage withIcon = facebook.render(QSize(120, 24), false);
  EXPECT_EQ(QColor(withIcon.pixel(9, 12)), QColor(Qt::white));
}
