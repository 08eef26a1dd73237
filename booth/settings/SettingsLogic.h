#pragma once
// Plain rules of the Settings and Info tabs, kept apart from the widgets so
// tests reach them directly: the logo crop, version numbers, the word filter's
// lines, online link secrets, ports and the manual's line shapes.
#include <QByteArray>
#include <QList>
#include <QString>

// The venue logo as the wall shows it: a wide image (at least 2:1) becomes a
// centred 4:1 strip at 800 x 200, any other a centred square at 512 x 512.
// Empty when the bytes do not decode.
QByteArray MacCroppedPng(const QByteArray& bytes);
// A logo file the booth sends: more than 7 bytes, at most 2 MiB, PNG signature.
bool MacLogoFileOk(const QByteArray& bytes);
constexpr qint64 kLogoMaxBytes = 2097152;

// major * 1000000 + minor * 1000 + patch. Each of the first three pieces
// counts its leading digits; the first piece may carry a letter prefix
// ("v0.90.0" reads as 0.90.0). Anything else counts 0.
int MacVersionValue(const QString& version);

// A word-filter line as a word: trimmed, with a trailing "   off" dropped.
QString MacCleanWord(const QString& text);

// n characters of a-z and 0-9, each drawn uniformly from the operating
// system's cryptographic random source; empty when that source fails.
QString MacRandomToken(int n);

// A port typed by the DJ: its value when it is a whole number in 1..65535,
// else 0.
int MacPortValue(const QString& text);

// One line of the manual, as its view lays it out.
struct MacInfoPiece {
  enum Kind { Title = 0, Heading = 1, Paragraph = 2, Step = 3, Columns = 4, Change = 5 };
  int kind = Paragraph;
  QString a;  // the main text
  QString b;  // the step number, the right column or the change tag
};
// A heading: three letters or more, all in a script with letter case and none
// lower case; or a version number (no letters, a digit, one full stop, under
// nine characters). Letters of scripts without case (Arabic, Hebrew, CJK) never
// make a line a heading.
bool MacInfoHeading(const QString& line);
QList<MacInfoPiece> MacInfoParse(const QString& text);
