// One-line cells of the booth's lists (clients, blocked, Twitch, ...): the
// title keeps its whole width when a detail follows it.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "booth/BoothCommon.h"
#include "booth/MacViews.h"

TEST(LineCell, ShortTitlesAreNeverCut) {
  const QFont font = MacFont(13, QFont::DemiBold);
  const QFontMetrics m(font);
  // Names whose advance in whole pixels falls a fraction short of their laid-out width.
  for (const char* name : {"Uma 25", "Sol 38", "Ann 43", "Hana 12", "Max 78", "Zoe 4", "Guest", "Bo"}) {
    const QString title = QString::fromUtf8(name);
    const int w = MacLineTitleWidth(font, title, true, 900);
    EXPECT_EQ(m.elidedText(title, Qt::ElideRight, w), title) << name;
  }
}

TEST(LineCell, LongTitlesTakeTwoThirdsBesideADetailAndAllWithout) {
  const QFont font = MacFont(13, QFont::DemiBold);
  const QString title(200, QLatin1Char('W'));
  EXPECT_EQ(MacLineTitleWidth(font, title, true, 300), 200);
  EXPECT_EQ(MacLineTitleWidth(font, title, false, 300), 300);
  EXPECT_EQ(MacLineTitleWidth(font, QStringLiteral("Ann"), false, 300), 300);
}
