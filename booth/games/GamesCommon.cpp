// The helpers the Games tab's files share (GamesCommon.h).
#include "booth/games/GamesCommon.h"
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/pane/BoothVoice.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>

// ----- Shared helpers of the Games files --------------------------------------------------------

int MacLeadingInt(const QString& text) {
  // Blanks, sign and digits are read in that order, and reading stops at the first character that
  // does not fit: " -12 lines" gives -12. A text with no digits, such as "-" or "abc", never
  // enters the digit loop and gives 0.
  int i = 0;
  while (i < text.size() && text.at(i).isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
    negative = text.at(i) == QLatin1Char('-');
    ++i;
  }
  qint64 value = 0;
  // Compares with the ASCII digits only. QChar::isDigit would also let in the digits of other
  // scripts, for which subtracting '0' gives a wrong value.
  while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
    // Capping at each digit keeps the 64-bit value from overflowing however long the text is. The
    // cap is 2147483648, one above INT_MAX, so that "-2147483648" still comes out exactly; the
    // same digits without the minus are clamped to 2147483647 at the end.
    value = std::min<qint64>(value * 10 + (text.at(i).unicode() - '0'), qint64(INT_MAX) + 1);
    ++i;
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

std::optional<int> MacNumberAfter(const QString& ident, const char* prefix) {
  const QString p = QString::fromLatin1(prefix);
  if (!ident.startsWith(p)) return std::nullopt;
  bool ok = false;
  // The whole remainder has to be a number: with prefix "box", "box12" gives 12, while "box" and
  // "box12a" give nothing. A sign is accepted too, so "box-1" gives -1 and callers that index with
  // the result have to check its range.
  const int n = ident.mid(p.size()).toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

QString MacCutGraphemes(const QString& text, int n) {
  if (n <= 0) return {};
  // Both size() and n count UTF-16 units, so an emoji stored as a surrogate pair uses up two of n.
  if (text.size() <= n) return text;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int cut = 0;
  // Keeps the last boundary that is not past n. For "ab" followed by a two-unit emoji and n = 3
  // the boundaries are 1, 2 and 4, so cut stays 2 and the result is "ab". toNextBoundary() returns
  // -1 at the end of the text, which ends the loop.
  for (int at = finder.toNextBoundary(); at > 0 && at <= n; at = finder.toNextBoundary()) cut = at;
  return text.left(cut);
}

const MacRaffleColour& MacRafflePalette(int index) {
  // Static, because callers get a reference into the table.
  static const MacRaffleColour palette[12] = {
      {"Red", "#E11D48", 225, 29, 72},     {"Blue", "#2563EB", 37, 99, 235},  {"Gold", "#EAB308", 234, 179, 8},
      {"Yellow", "#FACC15", 250, 204, 21}, {"Green", "#16A34A", 22, 163, 74}, {"Purple", "#7C3AED", 124, 58, 237},
      {"Orange", "#EA580C", 234, 88, 12},  {"Pink", "#DB2777", 219, 39, 119}, {"Teal", "#0D9488", 13, 148, 136},
      {"White", "#F8FAFC", 248, 250, 252}, {"Navy", "#1E3A8A", 30, 58, 138},  {"Brown", "#92400E", 146, 64, 14}};
  return palette[index >= 0 && index < 12 ? index : 2];
}

QLabel* MacOneLine(const QString& text) {
  auto* l = new MacLineLabel(text);
  l->setFont(MacFont(13));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(false);
  // Ignored makes the layout disregard the text's own width, so a long line cannot push the page
  // wider.
  l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, MacTextWhite());
  l->setPalette(pal);
  return l;
}

QString MacSliderTitle(const QSlider* slider) {
  if (!slider) return {};
  const QString english = MacEnglishKey(slider, "macEngTip");
  return english.isEmpty() ? slider->toolTip() : english;
}

void MacSetCaption(QLabel* label, const QString& english) {
  if (!label) return;
  // The English is stored apart from the shown text, which may already be a translation and so
  // could not be looked up again.
  label->setProperty("macEng", english);
  MacSetLabel(label, MacPhrase(MacAppliedLang(), english));
}

QWidget* MacLeading(QWidget* row) {
  // qobject_cast gives null for a null row or another kind of layout, and the row then comes back
  // unchanged. Each call adds another stretch, so call it once per row.
  if (auto* box = qobject_cast<QBoxLayout*>(row ? row->layout() : nullptr)) box->addStretch(1);
  return row;
}

bool MacOnValue(const QJsonValue& v) {
  if (v.isBool()) return v.toBool();
  if (v.isDouble()) return v.toDouble() != 0;
  // Strings are matched after trimming and lower-casing, so " On " counts as set. The string "2"
  // does not, although the number 2 does. Null, missing values, arrays and objects fall through to
  // false.
  if (v.isString()) {
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("yes") ||
           s == QLatin1String("on");
  }
  return false;
}

// ----- Pane containers ----------------------------------------------------------------------

MacFillScroll* MacPaneScroll(QWidget* doc) {
  auto* scroll = new MacFillScroll;
  scroll->setWidget(doc);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->viewport()->setAutoFillBackground(false);
  // Has to follow setWidget(), because QScrollArea turns the document's background filling on when
  // it takes the widget.
  doc->setAutoFillBackground(false);
  return scroll;
}

void MacEmptyBox(QWidget* host) {
  auto* box = host ? qobject_cast<QBoxLayout*>(host->layout()) : nullptr;
  if (!box) return;
  // takeAt() hands the item over to the caller, and deleting an item does not delete its widget,
  // hence the two separate deletions. Stretches are taken out as well.
  while (QLayoutItem* item = box->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Out of the window at once; deleted once the event that may be its own click ends.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete item;
  }
}

QWidget* MacColumn(const QList<QWidget*>& views, int spacing) {
  auto* w = new QWidget;
  auto* box = new QVBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(spacing);
  for (QWidget* v : views) box->addWidget(v);
  return w;
}

QWidget* MacTopColumn(const QList<QWidget*>& views, const QMargins& margins, bool buttonsHug) {
  auto* doc = new QWidget;
  auto* stack = new QVBoxLayout(doc);
  stack->setSpacing(8);
  stack->setContentsMargins(margins);
  for (QWidget* v : views) {
    // Null views are skipped here; MacColumn and MacStackPane have no such check and need real
    // widgets.
    if (!v) continue;
    const bool hug = buttonsHug && qobject_cast<MacBtn*>(v);
    // An empty alignment lets the view fill the column's width, while AlignLeft leaves it at its
    // preferred width.
    stack->addWidget(v, 0, hug ? Qt::AlignLeft : Qt::Alignment());
  }
  stack->addStretch(1);
  return doc;
}

QWidget* MacStackPane(const QList<QWidget*>& views, QWidget** stack) {
  auto* doc = new QWidget;
  auto* outer = new QVBoxLayout(doc);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* host = new QWidget;
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 4);
  column->setSpacing(4);
  for (QWidget* v : views) column->addWidget(v);
  outer->addWidget(host);
  // The stretch sits in the outer layout, not in the column, so MacEmptyBox can clear the stack
  // for refilling without losing what holds it at the top.
  outer->addStretch(1);
  if (stack) *stack = host;
  return MacPaneScroll(doc);
}

// ----- Game replies --------------------------------------------------------------------------

void MacSayGameReply(MacBoothVoice& voice, const std::optional<QJsonObject>& reply, const QString& fallback) {
  // An error text wins even when the reply also carries a true "ok". A reply with neither leaves
  // the voice as it is.
  const QString error = reply ? MacStr(reply->value(QStringLiteral("error"))) : QString();
  if (!error.isEmpty())
    voice.show(error);
  else if (reply && reply->value(QStringLiteral("ok")).toBool())
    voice.say(fallback);
  else if (!reply)
    voice.say(QStringLiteral("The wall did not answer. Install Node on the Update page, then try again."));
}
