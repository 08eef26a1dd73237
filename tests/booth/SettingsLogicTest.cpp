// Plain rules of the Settings and Info tabs: version numbers, the logo crop,
// word-filter lines, online link tokens, typed ports and the manual's lines.
#include "booth/settings/SettingsLogic.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

// Feeds plain text and generated PNG bytes to the settings functions and compares the results with
// tables of expected values, without building a booth window. Png makes the picture input in
// memory: a blue field, with a red band at each side when asked, encoded to bytes. The table loops
// add the input to the failure message, so a failing case can be told from its neighbours. The
// tests share no state and can run in any order.
QByteArray Png(int w, int h, bool marked = false) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(QColor(20, 20, 200));
  if (marked) {
    // Red at the left and right tenth: a crop that keeps the centre drops them.
    QPainter p(&image);
    // Integer division: 1000 wide gives red in columns 0 to 99 and 900 to 999, while a width under
    // 10 gives no band at all.
    p.fillRect(0, 0, w / 10, h, Qt::red);
    p.fillRect(w - w / 10, 0, w / 10, h, Qt::red);
  }
  QByteArray bytes;
  // The buffer writes straight into bytes, so bytes is declared first and outlives it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

TEST(SettingsLogic, VersionTextsReadAsTheirNumbers) {
  // Three parts weigh 1000000, 1000 and 1: 0.89.4 is 89 * 1000 + 4 = 89004. A missing or
  // unreadable part counts as 0 without moving the later ones (2.x.7), a fourth part is dropped,
  // and a part stops at 999, so 999999.1 gives 999001000.
  const std::pair<const char*, int> cases[] = {{"0.89.4", 89004},
                                               {"0.90.0", 90000},
                                               {"v0.90.0", 90000},
                                               {"V1.2", 1002000},
                                               {"1.2", 1002000},
                                               {"1.2.3.4", 1002003},
                                               {"", 0},
                                               {"beta", 0},
                                               {"2.x.7", 2000007},
                                               {" 3.1.0 ", 3001000},
                                               {"1.2.3-rc1", 1002003},
                                               {"999999.1", 999001000}};
  for (const auto& [text, value] : cases) EXPECT_EQ(MacVersionValue(QString::fromLatin1(text)), value) << text;
  EXPECT_GT(MacVersionValue("0.90.0"), MacVersionValue("0.89.4"));
  EXPECT_GT(MacVersionValue("v0.90.0"), MacVersionValue("0.89.4"));
}

TEST(SettingsLogic, LogoCropKeepsACentredStripOrSquare) {
  struct Case {
    int w, h;
    QSize out;
  };
  // Ratios 4 and 5 come out as the 800x200 strip; 1.5 and below become the 512 square, which a
  // single pixel is scaled up to fill.
  const Case cases[] = {{1600, 400, {800, 200}},
                        {1000, 200, {800, 200}},
                        {900, 600, {512, 512}},
                        {300, 600, {512, 512}},
                        {1, 1, {512, 512}}};
  for (const Case& c : cases) {
    const QImage out = QImage::fromData(MacCroppedPng(Png(c.w, c.h)));
    EXPECT_EQ(out.size(), c.out) << c.w << "x" << c.h;
  }
  // Ratio 5: the centred 4:1 strip, so the red edges (the outer tenth) are gone.
  const QImage strip = QImage::fromData(MacCroppedPng(Png(1000, 200, true)));
  // The crop keeps source columns 100 to 899. Had the whole width been squeezed into 800 instead,
  // columns 0 to 79 and 720 to 799 would be red and both probes would fail.
  EXPECT_EQ(QColor(strip.pixel(2, 100)), QColor(20, 20, 200));
  EXPECT_EQ(QColor(strip.pixel(797, 100)), QColor(20, 20, 200));
  EXPECT_TRUE(MacCroppedPng("not a picture").isEmpty());

  QByteArray exact = Png(4, 4);
  // Zero bytes after the picture bring the file to exactly kLogoMaxBytes, which is still accepted;
  // one byte more is refused.
  exact.append(QByteArray(kLogoMaxBytes - exact.size(), '\0'));
  EXPECT_TRUE(MacLogoFileOk(exact));
  EXPECT_FALSE(MacLogoFileOk(exact + QByteArray(1, '\0')));
  // A PNG signature has eight bytes, so this file ends inside it.
  EXPECT_FALSE(MacLogoFileOk(QByteArray("\x89PNG\r\n\x1a", 7)));
}

TEST(SettingsLogic, WordsTokensAndPorts) {
  // The off after the word is dropped with the spaces before it, but when off is the first text on
  // the line it is the word itself.
  EXPECT_EQ(MacCleanWord("  darn   off \n"), QStringLiteral("darn"));
  EXPECT_EQ(MacCleanWord("heck"), QStringLiteral("heck"));
  EXPECT_EQ(MacCleanWord("   off"), QStringLiteral("off"));

  const QString a = MacRandomToken(32);
  const QString b = MacRandomToken(32);
  EXPECT_EQ(a.size(), 32);
  EXPECT_NE(a, b);
  for (const QChar c : a + b) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));

  // 0 stands for "not a port". Spaces around the number are allowed, other characters are not, and
  // a number too long for an int must not wrap round into the valid range.
  const std::pair<const char*, int> ports[] = {{"8787", 8787},
                                               {"1", 1},
                                               {"65535", 65535},
                                               {"0", 0},
                                               {"65536", 0},
                                               {"70000", 0},
                                               {"-5", 0},
                                               {"80x", 0},
                                               {" 9000 ", 9000},
                                               {"", 0},
                                               {"99999999999999999999", 0}};
  for (const auto& [text, port] : ports) EXPECT_EQ(MacPortValue(QString::fromLatin1(text)), port) << text;
}

TEST(SettingsLogic, ManualLinesTakeTheirShapes) {
  struct Case {
    const char* line;
    int kind;
    // a holds the main text; b holds what was split off it: the step number, the change label or
    // the right column. It is empty for the other kinds.
    const char* a;
    const char* b;
  };
  // Each line after a title line, so headings are kind 1.
  const Case cases[] = {
      {"GETTING  STARTED", MacInfoPiece::Heading, "GETTING  STARTED", ""},
      {"1. Scan the code", MacInfoPiece::Step, "Scan the code", "1"},
      {"12. Twelve", MacInfoPiece::Step, "Twelve", "12"},
      {"1.Scan", MacInfoPiece::Paragraph, "1.Scan", ""},
      {"42", MacInfoPiece::Paragraph, "42", ""},
      {"Added - Wheel game", MacInfoPiece::Change, "Wheel game", "Added"},
      {"Fix - Vote clock", MacInfoPiece::Change, "Vote clock", "Fix"},
      {"Fixed - Vote clock", MacInfoPiece::Paragraph, "Fixed - Vote clock", ""},
      {"Added -Wheel", MacInfoPiece::Paragraph, "Added -Wheel", ""},
      {"Booth  Where you run the night", MacInfoPiece::Columns, "Booth", "Where you run the night"},
      {"  indented line", MacInfoPiece::Paragraph, "  indented line", ""},
      {"Word   \t", MacInfoPiece::Paragraph, "Word", ""},
      {"0.90", MacInfoPiece::Heading, "0.90", ""},
      {"0.90.1", MacInfoPiece::Paragraph, "0.90.1", ""},
      // A script without letter case is never a heading; cased scripts are.
      {"ابدأ من هنا", MacInfoPiece::Paragraph, "ابدأ من هنا", ""},
      {"للبدء  افتح الصفحة", MacInfoPiece::Columns, "للبدء", "افتح الصفحة"},
      {"ΞΕΚΙΝΗΜΑ", MacInfoPiece::Heading, "ΞΕΚΙΝΗΜΑ", ""},
      {"BOOTH 2 GO", MacInfoPiece::Heading, "BOOTH 2 GO", ""},
  };
  for (const Case& c : cases) {
    // The title ends in CRLF and a blank line follows: neither may leave a piece or a stray
    // character, hence exactly two pieces. GETTING  STARTED has the double space that splits
    // columns, yet the heading rule wins.
    const QList<MacInfoPiece> pieces = MacInfoParse(QStringLiteral("TITLE\r\n\n") + QString::fromUtf8(c.line));
    ASSERT_EQ(pieces.size(), 2) << c.line;
    EXPECT_EQ(pieces.at(0).kind, MacInfoPiece::Title);
    EXPECT_EQ(pieces.at(1).kind, c.kind) << c.line;
    EXPECT_EQ(pieces.at(1).a, QString::fromUtf8(c.a)) << c.line;
    EXPECT_EQ(pieces.at(1).b, QString::fromUtf8(c.b)) << c.line;
  }
  // Lines of nothing but whitespace give no piece, so such a text has no title either.
  EXPECT_TRUE(MacInfoParse("\n\r\n  \n").isEmpty());
}
