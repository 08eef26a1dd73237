#pragma once
// Pieces the Games tab's files share: reading numbers out of typed text, the
// raffle palette, the one-line labels and columns of the page, the claim and
// status lines, and what a game request's reply says.
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QList>
#include <QMargins>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class MacBoothVoice;
class QLabel;
class QSlider;

// The leading decimal integer of a text (blanks, then an optional sign, then
// digits), 0 when there is none; held within the 32-bit range.
int MacLeadingInt(const QString& text);

// The N of an identifier "<prefix>N"; nothing when it has another form.
std::optional<int> MacNumberAfter(const QString& ident, const char* prefix);

// The text cut to at most n characters, never splitting one: a surrogate pair,
// a combining mark or an emoji sequence (joiners, variation selectors, skin
// tones, flags) stays whole or goes whole.
QString MacCutGraphemes(const QString& text, int n);

// The raffle palette: twelve colours by index; any other index reads as Gold (2).
struct MacRaffleColour {
  const char* name;
  const char* hex;
  int r, g, b;
};
const MacRaffleColour& MacRafflePalette(int index);

// A one-line label cut at its end, never widening its page.
QLabel* MacOneLine(const QString& text);

// A slider's title in English (its tool tip before any language change).
QString MacSliderTitle(const QSlider* slider);

// Sets a label's text from an English original, shown in the booth language
// and kept for later language changes.
void MacSetCaption(QLabel* label, const QString& english);

// A JSON value as a flag: a number not zero, a string "1"/"true"/"yes"/"on".
bool MacOnValue(const QJsonValue& value);

// A row of fixed-width views kept at its leading edge (the rest of the width stays empty).
QWidget* MacLeading(QWidget* row);

// A pane's scroll view around its document: no frame, no background,
// scrolling vertically as needed, the document as wide as the pane.
class MacFillScroll;
MacFillScroll* MacPaneScroll(QWidget* doc);
// Takes every view out of a row's or column's layout and deletes it.
void MacEmptyBox(QWidget* box);
// The claim part of the Games status line while claims wait: who claims
// which prize first ("Ann claims 1 line"; a claim without a name is a paper
// ticket's) and, with more than one, how many wait. Empty without claims.
QString MacClaimLine(const QJsonArray& claims, const QString& lang);
// The Games status line of a polled state: the wall's `gameStatus`, followed
// by the claim line while claims wait; empty when the wall sends none.
QString MacGameStatusLine(const QJsonObject& state);
// A pane's column of views from the top, as wide as the pane (buttons at
// their own width when buttonsHug); hidden views take no room.
QWidget* MacTopColumn(const QList<QWidget*>& views, const QMargins& margins, bool buttonsHug);
// A pane's stack of views from the top, 4 apart, in a pane scroll view; the
// stack (its views may be changed later) goes to *stack when asked for.
QWidget* MacStackPane(const QList<QWidget*>& views, QWidget** stack = nullptr);
// A column of views, spacing apart; hidden ones take no room.
QWidget* MacColumn(const QList<QWidget*>& views, int spacing);
// Says on a game voice what a game request came to: the reply's error as it
// stands, else `fallback` when the wall took it, else that the wall did not
// answer (with where to look first).
void MacSayGameReply(MacBoothVoice& voice, const std::optional<QJsonObject>& reply, const QString& fallback);
