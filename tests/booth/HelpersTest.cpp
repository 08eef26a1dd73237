// The booth's plain helpers: command-line port, settings file, JSON text, cuts.
#include "BoothTestSupport.h"
#include "booth/ModeratorApp.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using namespace boothtest;

// Pins the results of the booth's small helpers: the port read from a command line, values read
// from and written to the settings file, JSON values turned into text or whole numbers, and text
// cut to a length. The port, JSON and cutting tests pass values straight in and touch no files.
// The settings file tests write the file first, call the reader or writer, then compare the value
// or the exact bytes.
TEST(PortFromArguments, TableOfCommandLines) {
  // 8787 is the fallback for a missing, unreadable or out-of-range port: 65535 is taken, while 0,
  // 65536 and 70000 are not. The first argument that settles the matter wins, so "x" before 9000
  // gives 8787, and "--port=" does not borrow the 9000 after it. Other options are passed over,
  // and leading digits are enough: 8123abc gives 8123.
  struct Case {
    QStringList args;
    int port;
  } cases[] = {
      {{}, 8787},
      {{QStringLiteral("-psn_0_1"), QStringLiteral("9000")}, 9000},
      {{QStringLiteral("--port=0")}, 8787},
      {{QStringLiteral("--port"), QStringLiteral("70000")}, 8787},
      {{QStringLiteral("-p")}, 8787},
      {{QStringLiteral("abc")}, 8787},
      {{QStringLiteral("--port"), QStringLiteral("9100"), QStringLiteral("9200")}, 9100},
      {{QStringLiteral("x"), QStringLiteral("9000")}, 8787},
      {{QStringLiteral("-p"), QStringLiteral("9300")}, 9300},
      {{QStringLiteral("--port=9400")}, 9400},
      {{QStringLiteral("--port="), QStringLiteral("9000")}, 8787},
      {{QStringLiteral("--port"), QString()}, 8787},
      {{QStringLiteral("65535")}, 65535},
      {{QStringLiteral("65536")}, 8787},
      {{QStringLiteral("-v"), QStringLiteral("--x=1"), QStringLiteral("8123abc")}, 8123},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MacPortFromArguments(c.args), c.port) << c.args.join(QLatin1Char(' ')).toStdString();
  // Starts as true so that the false below must have been written by the call. "abc" then sets it
  // to true although it yields no port: the flag tells that something was named, not that it was
  // usable.
  bool named = true;
  MacPortFromArguments({QStringLiteral("-psn_0_1")}, &named);
  EXPECT_FALSE(named);
  MacPortFromArguments({QStringLiteral("abc")}, &named);
  EXPECT_TRUE(named);
}

class LayoutFile : public BoothTest {};

TEST_F(LayoutFile, ReadsFirstMatchingLineAndDropsCarriageReturn) {
  // The key must match up to the equals sign, so net_modes does not answer for net_mode. Of the
  // two lang lines the first wins.
  WriteFile(MacLayoutPath(), "net_mode=1\r\nnet_modes=9\nlang=fr\r\nlang=de\n");
  EXPECT_EQ(MacLayoutValue(QStringLiteral("net_mode")), QStringLiteral("1"));
  EXPECT_EQ(MacLayoutValue(QStringLiteral("lang")), QStringLiteral("fr"));
  EXPECT_EQ(MacLayoutValue(QStringLiteral("missing")), QString());
  EXPECT_EQ(MacLayoutValue(QString()), QString());
  QFile::remove(MacLayoutPath());
  EXPECT_EQ(MacLayoutValue(QStringLiteral("lang")), QString());
}

TEST_F(LayoutFile, SetAppendsThenReplacesInPlaceKeepingOtherLines) {
  WriteFile(MacLayoutPath(), "opacity=80\n");
  MacLayoutSet(QStringLiteral("net_port"), QStringLiteral("9000"));
  // The new line is put after a line feed of its own, hence the empty line. The second call finds
  // the key and changes only its value, so neither the empty line nor the opacity line is touched.
  EXPECT_EQ(ReadFile(MacLayoutPath()), QByteArray("opacity=80\n\nnet_port=9000\n"));
  MacLayoutSet(QStringLiteral("net_port"), QStringLiteral("9100"));
  EXPECT_EQ(ReadFile(MacLayoutPath()), QByteArray("opacity=80\n\nnet_port=9100\n"));
  EXPECT_EQ(MacLayoutValue(QStringLiteral("net_port")), QStringLiteral("9100"));
  // An empty key writes nothing; the file stays byte for byte the same.
  MacLayoutSet(QString(), QStringLiteral("x"));
  EXPECT_EQ(ReadFile(MacLayoutPath()), QByteArray("opacity=80\n\nnet_port=9100\n"));
}

TEST_F(LayoutFile, SetCreatesMissingFileWithOneLineForTheUserOnly) {
  // Makes the folder only; the file itself is left for MacLayoutSet to create.
  QDir().mkpath(DataFolder());
  MacLayoutSet(QStringLiteral("net_key"), QStringLiteral("s3cret"));
  EXPECT_EQ(ReadFile(MacLayoutPath()), QByteArray("net_key=s3cret\n"));
  const QFileInfo info(MacLayoutPath());
  // The file can hold a key such as net_key, so neither the group nor others may read it.
  EXPECT_FALSE(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
  MacLayoutSet(QStringLiteral("lang"), QString());
  EXPECT_EQ(MacLayoutValue(QStringLiteral("lang")), QString());
  // A key appended after a final line feed follows an empty line.
  EXPECT_EQ(ReadFile(MacLayoutPath()), QByteArray("net_key=s3cret\n\nlang=\n"));
}

// Whole numbers come out without a decimal point and booleans as 1 or 0. Null, arrays and objects
// have no text form here and give an empty string.
TEST(MacStr, JsonValuesAsText) {
  EXPECT_EQ(MacStr(QJsonValue(QStringLiteral("hi"))), QStringLiteral("hi"));
  EXPECT_EQ(MacStr(QJsonValue(42)), QStringLiteral("42"));
  EXPECT_EQ(MacStr(QJsonValue(-3)), QStringLiteral("-3"));
  EXPECT_EQ(MacStr(QJsonValue(2.5)), QStringLiteral("2.5"));
  EXPECT_EQ(MacStr(QJsonValue(true)), QStringLiteral("1"));
  EXPECT_EQ(MacStr(QJsonValue(false)), QStringLiteral("0"));
  EXPECT_EQ(MacStr(QJsonValue()), QString());
  EXPECT_EQ(MacStr(QJsonValue(QJsonArray {1})), QString());
  EXPECT_EQ(MacStr(QJsonValue(QJsonObject {{QStringLiteral("a"), 1}})), QString());
}

// Fractions are cut towards zero, so -2.9 gives -2. Huge values stop at 2 to the power of 53,
// 9007199254740992, on either side, up to which a double holds every whole number exactly.
// Anything but a number gives 0, even the text "5".
TEST(MacWhole, JsonNumbersAsWholeCounts) {
  const struct {
    QJsonValue in;
    qint64 out;
  } cases[] = {
      {QJsonValue(42), 42},
      {QJsonValue(-2.9), -2},
      {QJsonValue(1700000000000.0), 1700000000000},
      {QJsonValue(1e300), 9007199254740992},
      {QJsonValue(-1e300), -9007199254740992},
      {QJsonValue(QStringLiteral("5")), 0},
      {QJsonValue(true), 0},
      {QJsonValue(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MacWhole(c.in), c.out) << MacStr(c.in).toStdString();
}

TEST(Clip, LineBreaksBecomeBlanksAndCutsKeepSurrogatePairs) {
  // Each break character becomes one blank, so the length does not change: CR and LF together
  // leave two blanks.
  EXPECT_EQ(MacClipText(QStringLiteral("ab\ncdef"), 5), QStringLiteral("ab cd"));
  EXPECT_EQ(MacClipText(QStringLiteral("a\r\nb"), 10), QStringLiteral("a  b"));
  EXPECT_EQ(MacClipText(QString(), 3), QString());
  // An emoji is two UTF-16 units: a cut through it drops the whole emoji.
  const QString text = QStringLiteral("abcd") + QString::fromUtf8("😀") + QStringLiteral("x");
  // The emoji takes units 5 and 6. A limit of 5 would keep only its first half, so 4 units are
  // returned; a limit of 6 keeps it whole.
  EXPECT_EQ(MacClipText(text, 5), QStringLiteral("abcd"));
  EXPECT_EQ(MacClipText(text, 6), QStringLiteral("abcd") + QString::fromUtf8("😀"));
}
