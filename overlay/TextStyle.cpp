// Text setting with Qt's text layout. Sizes are points at 72 dots an inch, so
// one point is one canvas pixel.
#include "overlay/TextStyle.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "overlay/ThemeLook.h"

thread_local float g_tvTextScale = 1.0f;

namespace {
thread_local std::vector<DrawnText>* t_drawnLog = nullptr;
}  // namespace

namespace {

// A 72-dpi device so that font points equal pixels when measuring.
QPaintDevice* MeasureDevice() {
  thread_local QImage img = [] {
    QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
    i.setDotsPerMeterX(2835);
    i.setDotsPerMeterY(2835);
    return i;
  }();
  return &img;
}

bool HasFamily(const QString& f) { return QFontDatabase::hasFamily(f); }

}  // namespace

namespace {

QString ResolveFamily(const QString& want);

}  // namespace

QString TvFontFamily(const char* family) {
  // Resolved once per name: the font database is slow to ask.
  static std::mutex lock;
  static std::map<std::string, QString> known;
  const std::string key = family ? family : "";
  std::lock_guard<std::mutex> g(lock);
  auto it = known.find(key);
  if (it != known.end()) return it->second;
  const QString r = ResolveFamily(!key.empty() ? QString::fromStdString(key) : QStringLiteral("Helvetica Neue"));
  known.emplace(key, r);
  return r;
}

namespace {

QString ResolveFamily(const QString& want) {
  if (HasFamily(want)) return want;
  // The looks' families and the free fonts that stand in for them.
  static const struct {
    const char* name;
    const char* alts[3];
  } kMap[] = {
      {"Helvetica Neue", {"Nimbus Sans", "Nimbus Sans L", "DejaVu Sans"}},
      {"Helvetica", {"Nimbus Sans", "Nimbus Sans L", "DejaVu Sans"}},
      {"Palatino", {"P052", "Palatino Linotype", "DejaVu Serif"}},
      {"Georgia", {"C059", "DejaVu Serif", "Nimbus Roman"}},
      {"Avenir Next", {"URW Gothic", "DejaVu Sans", "Nimbus Sans"}},
      {"Apple Color Emoji", {"Noto Color Emoji", "DejaVu Sans", nullptr}},
  };
  for (const auto& m : kMap) {
    if (want.compare(QLatin1String(m.name), Qt::CaseInsensitive) != 0) continue;
    for (const char* alt : m.alts)
      if (alt && HasFamily(QString::fromLatin1(alt))) return QString::fromLatin1(alt);
  }
  // An unknown family falls back to the default face.
  if (want != QLatin1String("Helvetica Neue")) return ResolveFamily(QStringLiteral("Helvetica Neue"));
  return QStringLiteral("DejaVu Sans");
}

}  // namespace

TextStyle FamilyStyle(const char* family, float size, const Col& col, bool wrap, bool bold, bool centred) {
  TextStyle s;
  s.size = size;
  s.lineHeight = 1.2f;
  s.bold = bold;
  s.wrap = wrap;
  s.centred = centred;
  s.middle = true;
  s.font = family;
  s.col = col;
  return s;
}

namespace {

void SetEmojiRuns(TextSetter& s);

double WordFloorPx(const TextStyle& style) {
  const double floor = style.wordFloor > 0 ? style.wordFloor : 4.0;
  return std::max(floor * g_tvTextScale, 1.0);
}

}  // namespace

namespace {

bool RightToLeftLetter(QChar::Direction d) { return d == QChar::DirR || d == QChar::DirAL; }

// The direction of a field's first strong letter: 1 right-to-left, -1
// left-to-right, 0 none (digits and signs only).
int FieldDirection(QStringView field) {
  for (qsizetype i = 0; i < field.size(); ++i) {
    char32_t c = field.at(i).unicode();
    if (field.at(i).isHighSurrogate() && i + 1 < field.size() && field.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(field.at(i), field.at(i + 1));
      ++i;
    }
    const QChar::Direction d = QChar::direction(c);
    if (RightToLeftLetter(d)) return 1;
    if (d == QChar::DirL) return -1;
  }
  return 0;
}

// The length of a field separator starting at i (0: none): a run of two or
// more blanks, or one of "·", "—", "–", "|" with a blank on either side.
qsizetype SeparatorAt(const QString& t, qsizetype i) {
  auto blank = [&](qsizetype k) { return k < t.size() && (t.at(k) == QLatin1Char(' ') || t.at(k) == QChar(0xA0)); };
  if (!blank(i)) return 0;
  qsizetype k = i;
  while (blank(k)) ++k;
  if (k < t.size()) {
    const char16_t c = t.at(k).unicode();
    if ((c == 0x00B7 || c == 0x2014 || c == 0x2013 || c == u'|') && blank(k + 1)) {
      ++k;
      while (blank(k)) ++k;
      return k - i;
    }
  }
  return k - i >= 2 ? k - i : 0;
}

}  // namespace

QString IsolateFields(const QString& text, Qt::LayoutDirection* direction) {
  if (direction) *direction = Qt::LayoutDirectionAuto;
  bool rtl = false;
  for (qsizetype i = 0; i < text.size() && !rtl; ++i) rtl = RightToLeftLetter(text.at(i).direction());
  if (!rtl) return text;
  // Fields between separators (line breaks end a field too).
  struct Field {
    qsizetype start, len;
  };
  std::vector<Field> fields;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size();) {
    qsizetype n = SeparatorAt(text, i);
    if (n == 0 && text.at(i) == QChar::LineSeparator) n = 1;
    if (n == 0) {
      ++i;
      continue;
    }
    if (i > start) fields.push_back({start, i - start});
    i += n;
    start = i;
  }
  if (start < text.size()) fields.push_back({start, text.size() - start});
  if (fields.size() < 2) return text;
  // Every field is isolated once any holds right-to-left letters, also
  // where they follow others ("Alexandria الإسكندرية · 1"): left open, the
  // count after them would join their run and stand before them.
  bool anyLeft = false;
  for (const Field& f : fields) anyLeft = anyLeft || FieldDirection(QStringView(text).mid(f.start, f.len)) <= 0;
  QString out;
  out.reserve(text.size() + 2 * static_cast<qsizetype>(fields.size()));
  qsizetype at = 0;
  for (const Field& f : fields) {
    out += QStringView(text).mid(at, f.start - at);  // the separator before
    out += QChar(0x2068);                             // first strong isolate
    out += QStringView(text).mid(f.start, f.len);
    out += QChar(0x2069);                             // pop directional isolate
    at = f.start + f.len;
  }
  out += QStringView(text).mid(at);
  if (direction) *direction = anyLeft ? Qt::LeftToRight : Qt::RightToLeft;
  return out;
}

std::unique_ptr<TextSetter> MakeSetter(const QString& text, const TextStyle& style) {
  auto s = std::make_unique<TextSetter>();
  s->text = text;
  s->text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  s->text = IsolateFields(s->text, &s->direction);
  const double size = std::max(static_cast<double>(style.size) * g_tvTextScale, 1.0);
  QFont f(TvFontFamily(style.font));
  // Emoji come from the colour emoji face before any other fallback, so a
  // face like U+1F600 is never set as a flat outline from a text font that
  // happens to carry it.
  const QString emoji = TvFontFamily("Apple Color Emoji");
  if (emoji != f.family()) f.setFamilies({f.family(), emoji});
  f.setPointSizeF(size);
  if (style.bold) f.setBold(true);
  f.setKerning(true);
  s->font = f;
  s->color = ToQColor(style.col);
  s->wrap = style.wrap;
  s->centred = style.centred;
  s->lineHeight = style.lineHeight > 0.5f ? style.lineHeight : 1.2;
  s->wordFloorPx = WordFloorPx(style);
  SetEmojiRuns(*s);
  return s;
}

namespace {

// The words of the text (runs between blanks or line breaks) for a line of
// width w: the advance of the widest one that is kept whole, and the ranges
// of those that break because they are wider than w even at the setter's
// word floor.
struct WordScan {
  double widestWhole = 0;
  std::vector<std::pair<qsizetype, qsizetype>> breaking;  // start, length
};

WordScan ScanWords(const TextSetter& s, double w) {
  WordScan out;
  const QFontMetricsF fm(s.font, MeasureDevice());
  std::unique_ptr<QFontMetricsF> atFloor;  // made for the first word wider than w
  qsizetype start = -1;
  for (qsizetype i = 0; i <= s.text.size(); ++i) {
    const bool blank = i == s.text.size() || s.text.at(i).isSpace();
    if (!blank && start < 0) start = i;
    if (!blank || start < 0) continue;
    const QString word = s.text.mid(start, i - start);
    const qsizetype from = start;
    start = -1;
    const double adv = fm.horizontalAdvance(word);
    if (adv > w) {
      bool breaks = true;  // at the floor already
      if (s.font.pointSizeF() > s.wordFloorPx) {
        if (!atFloor) {
          QFont small = s.font;
          small.setPointSizeF(s.wordFloorPx);
          atFloor = std::make_unique<QFontMetricsF>(small, MeasureDevice());
        }
        breaks = atFloor->horizontalAdvance(word) > w;
      }
      if (breaks) {
        out.breaking.emplace_back(from, i - from);
        continue;
      }
    }
    out.widestWhole = std::max(out.widestWhole, adv);
  }
  return out;
}

// Lays the text out for width w; returns the used size.
QSizeF Layout(const TextSetter& s, QTextLayout& layout, double w, double widestWhole) {
  QTextOption opt;
  // Natural alignment: a wrapped paragraph that starts in a right-to-left
  // script (Arabic, Hebrew) keeps its lines against the right edge, where
  // such a reader starts. Single-line labels stay anchored left, beside the
  // word or bar they belong to.
  const bool rtl = s.direction == Qt::LayoutDirectionAuto ? s.text.isRightToLeft() : s.direction == Qt::RightToLeft;
  Qt::Alignment align = Qt::AlignLeft;
  if (s.centred)
    align = Qt::AlignHCenter;
  else if (s.wrap && rtl)
    align = Qt::AlignRight;
  opt.setAlignment(align | Qt::AlignAbsolute);
  if (s.direction != Qt::LayoutDirectionAuto) opt.setTextDirection(s.direction);
  opt.setWrapMode(s.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(opt);
  layout.setCacheEnabled(true);
  const double lineStep = QFontMetricsF(s.font, MeasureDevice()).height() * s.lineHeight;
  double y = 0, maxW = 0;
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(w);
    line.setPosition(QPointF(0, y));
    maxW = std::max(maxW, static_cast<double>(line.naturalTextWidth()));
    y += std::max(lineStep, static_cast<double>(line.height()));
  }
  layout.endLayout();
  // Lines may break inside a word that is wider than the box. The measured
  // width still counts such a word whole when it would fit its line at the
  // word floor, so fitting and shrinking choose a size at which that word
  // fits; only a word too long even at the floor breaks, and the rest of the
  // text keeps its size.
  if (s.wrap && layout.lineCount() > 1) maxW = std::max(maxW, widestWhole);
  return QSizeF(std::ceil(maxW), std::ceil(y));
}

}  // namespace

namespace {

// Code points below U+1F000 that are shown as emoji by default (without a
// variation selector): watch, hourglass, umbrella, coffee, zodiac signs,
// check mark, sparkles, cross mark, star and their kin.
bool EmojiByDefault(char32_t c) {
  static constexpr char32_t kRanges[][2] = {
      {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
      {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
      {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
      {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD},
      {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E},
      {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
      {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
  };
  for (const auto& r : kRanges)
    if (c >= r[0] && c <= r[1]) return true;
  return false;
}

// True when a grapheme cluster is one emoji picture: a pictograph of the
// emoji planes (regional indicator pairs and skin tones included), a
// character asked for in emoji form (VS16, keycap), a joined sequence, or a
// character shown as emoji by default.
bool IsEmojiCluster(QStringView cluster) {
  bool joined = false, pictograph = false;
  for (char32_t c : cluster.toUcs4()) {
    if (c >= 0x1F000 && c <= 0x1FAFF) return true;
    if (c == 0xFE0F || c == 0x20E3 || EmojiByDefault(c)) return true;
    if (c == 0x200D) joined = true;
    if (c >= 0x2190 && c <= 0x2BFF) pictograph = true;
  }
  return joined && pictograph;
}

// Gives every emoji cluster of the setter's text, whole, to the colour emoji
// face: the joiners, skin tones, regional indicator pairs and tags of a
// cluster then reach the face as one run, which joins them into one picture,
// instead of fallback handing some of them to a text font. The emoji
// variation selector is dropped inside such a cluster: the face has no glyph
// for it, so font fallback would give it (and the joiner after it) to another
// face and cut the sequence; the cluster is set in emoji form anyway.
void SetEmojiRuns(TextSetter& s) {
  const QString emoji = TvFontFamily("Apple Color Emoji");
  if (s.font.family() == emoji) return;
  bool any = false;
  for (QChar ch : s.text)
    if (ch.isSurrogate() || ch.unicode() >= 0x2190) {
      any = true;
      break;
    }
  if (!any) return;
  QTextCharFormat fmt;
  fmt.setFontFamilies(QStringList{emoji});
  fmt.setFontWeight(QFont::Normal);
  QString out;
  out.reserve(s.text.size());
  QTextBoundaryFinder bf(QTextBoundaryFinder::Grapheme, s.text);
  qsizetype at = 0;
  for (qsizetype next = bf.toNextBoundary(); next > at; at = next, next = bf.toNextBoundary()) {
    const QStringView cluster = QStringView(s.text).mid(at, next - at);
    if (!IsEmojiCluster(cluster)) {
      out += cluster;
      continue;
    }
    const int start = static_cast<int>(out.size());
    for (QChar ch : cluster)
      if (ch.unicode() != 0xFE0F) out += ch;
    const int len = static_cast<int>(out.size()) - start;
    if (len == 0) continue;
    if (!s.formats.isEmpty() && s.formats.back().start + s.formats.back().length == start)
      s.formats.back().length += len;
    else
      s.formats.push_back(QTextLayout::FormatRange{start, len, fmt});
  }
  s.text = std::move(out);
}

}  // namespace

TextSetter::TextSetter() = default;
TextSetter::~TextSetter() = default;

const QTextLayout& TextSetter::LaidOut(double w) const {
  if (!laid_ || laidWidth_ != w) {
    QString laidText = text;
    QList<QTextLayout::FormatRange> laidFormats = formats;
    laidBreaks_.clear();
    double widest = 0;
    if (wrap) {
      const WordScan scan = ScanWords(*this, w);
      widest = scan.widestWhole;
      if (!scan.breaking.empty()) {
        // A word that breaks gets a break chance (a zero width space) at
        // every grapheme boundary inside it: it fills the line it starts on
        // and the lines after, and never breaks inside a cluster.
        std::vector<qsizetype> at;  // indices of `text` a break chance goes before
        QTextBoundaryFinder bf(QTextBoundaryFinder::Grapheme, text);
        for (const auto& [start, len] : scan.breaking) {
          bf.setPosition(start);
          for (qsizetype p = bf.toNextBoundary(); p > 0 && p < start + len; p = bf.toNextBoundary()) at.push_back(p);
        }
        laidText.clear();
        laidText.reserve(text.size() + static_cast<qsizetype>(at.size()));
        qsizetype from = 0;
        for (qsizetype p : at) {
          laidText += QStringView(text).mid(from, p - from);
          laidBreaks_.push_back(static_cast<int>(laidText.size()));
          laidText += QChar(0x200B);
          from = p;
        }
        laidText += QStringView(text).mid(from);
        // Format ranges move by the break chances before them.
        auto before = [&](qsizetype i, bool orAt) {
          return static_cast<int>(orAt ? std::upper_bound(at.begin(), at.end(), i) - at.begin()
                                       : std::lower_bound(at.begin(), at.end(), i) - at.begin());
        };
        for (auto& r : laidFormats) {
          const int start = r.start + before(r.start, true);
          const int end = r.start + r.length + before(r.start + r.length, false);
          r.start = start;
          r.length = end - start;
        }
      }
    }
    laid_ = std::make_unique<QTextLayout>(laidText, font, MeasureDevice());
    laid_->setFormats(laidFormats);
    laidSize_ = Layout(*this, *laid_, w, widest);
    laidWidth_ = w;
  }
  return *laid_;
}

QSizeF TextSetter::Suggest(double maxW) const {
  if (text.isEmpty()) return QSizeF(0, 0);
  LaidOut(std::max(maxW, 1.0));
  return laidSize_;
}

double TextSetter::CursorX(int i, double w) const {
  if (text.isEmpty()) return 0;
  const QTextLayout& layout = LaidOut(std::max(w, 1.0));
  // Into the laid-out text: past the break chances before i.
  int at = i;
  for (int b : laidBreaks_) {
    if (b > at) break;
    ++at;
  }
  const QTextLine line = layout.lineForTextPosition(at);
  return line.isValid() ? line.cursorToX(at) : 0;
}

std::vector<std::pair<int, int>> TextSetter::LineRanges(double w) const {
  std::vector<std::pair<int, int>> out;
  if (text.isEmpty()) return out;
  const QTextLayout& layout = LaidOut(std::max(w, 1.0));
  // Back from the laid-out text to `text`: less the break chances before.
  auto inText = [&](int i) {
    return i - static_cast<int>(std::lower_bound(laidBreaks_.begin(), laidBreaks_.end(), i) - laidBreaks_.begin());
  };
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    const int start = inText(line.textStart());
    out.emplace_back(start, inText(line.textStart() + line.textLength()) - start);
  }
  return out;
}

bool TextSetter::Draw(QPainter* p, double x, double y, double w, double h) const {
  if (!p || text.isEmpty()) return text.isEmpty();
  const QTextLayout& layout = LaidOut(std::max(w, 1.0));
  p->save();
  p->setPen(color);
  // Whole lines that fit the height are set, as a text frame would; the
  // first one always, so that a text never vanishes from a box too low for
  // it (the caller's clip cuts it).
  bool whole = true;
  for (int i = 0; i < layout.lineCount(); ++i) {
    QTextLine line = layout.lineAt(i);
    if (line.position().y() + line.height() > h + 1.0) {
      whole = false;
      if (i > 0) break;
    }
    if (line.naturalTextWidth() > w + 1.0) whole = false;
    line.draw(p, QPointF(x, y));
  }
  p->restore();
  return whole;
}

namespace {

// What a measured size depends on, as MakeSetter and Suggest read the style.
struct MeasureKey {
  QString text;
  QByteArray family;
  double size = 0;
  double lineHeight = 0;
  double width = 0;
  double wordFloor = 0;
  int flags = 0;  // bold, wrap, centred
  bool operator==(const MeasureKey&) const = default;
};

struct MeasureKeyHash {
  size_t operator()(const MeasureKey& k) const noexcept {
    return qHashMulti(0, k.text, k.family, k.size, k.lineHeight, k.width, k.wordFloor, k.flags);
  }
};

MeasureKey KeyOf(const QString& text, double width, const TextStyle& style) {
  MeasureKey k;
  k.text = text;
  k.family = QByteArray(style.font ? style.font : "");
  k.size = std::max(static_cast<double>(style.size) * g_tvTextScale, 1.0);
  k.lineHeight = style.lineHeight > 0.5f ? style.lineHeight : 1.2;
  k.width = std::max(width, 1.0);
  k.wordFloor = WordFloorPx(style);
  k.flags = (style.bold ? 1 : 0) | (style.wrap ? 2 : 0) | (style.centred ? 4 : 0);
  return k;
}

// The sizes measured on this thread: fitting a text measures it at up to
// eight sizes, and a card repainted with the same texts asks for the same
// sizes again. Plain values only (no font objects), so the memo may outlive
// the thread's fonts; emptied when it grows past a few thousand sizes.
std::unordered_map<MeasureKey, QSizeF, MeasureKeyHash>& MeasureMemo() {
  thread_local std::unordered_map<MeasureKey, QSizeF, MeasureKeyHash> memo;
  return memo;
}
constexpr size_t kMeasureMemoMax = 4096;

// The size of the text laid out at width, from the memo or by laying it out
// with a new setter (then left in `setter` for the caller to draw with).
QSizeF Measured(const QString& text, double width, const TextStyle& style, std::unique_ptr<TextSetter>* setter) {
  auto& memo = MeasureMemo();
  MeasureKey key = KeyOf(text, width, style);
  if (auto it = memo.find(key); it != memo.end()) return it->second;
  auto s = MakeSetter(text, style);
  const QSizeF size = s->Suggest(key.width);
  if (memo.size() >= kMeasureMemoMax) memo.clear();
  memo.emplace(std::move(key), size);
  if (setter) *setter = std::move(s);
  return size;
}

// Setters laid out on this thread, by what their layout depends on: a card
// repainted with the same texts (a reaction count changed, a fire burst's
// next step) draws them without shaping them again. The colour is not part
// of the layout; it is set at each draw. Emptied when it grows past a few
// hundred texts.
struct LaidMemo {
  std::unordered_map<MeasureKey, std::unique_ptr<TextSetter>, MeasureKeyHash> setters;
  // The application that empties this memo as it goes (the memo of its own
  // thread), or null.
  const QCoreApplication* emptiedBy = nullptr;
  ~LaidMemo() {
    // Fonts must not be released once the application is gone (the memo of
    // a thread that ends after it): then they are left to the process's end.
    if (QCoreApplication::instance()) return;
    for (auto& entry : setters) (void)entry.second.release();
  }
};
constexpr size_t kLaidMemoMax = 512;

void EmptyLaidMemo();

LaidMemo& Laid() {
  thread_local LaidMemo memo;
  // The application's own thread outlives the application: its memo is
  // emptied while the application goes, when its fonts still exist.
  const QCoreApplication* app = QCoreApplication::instance();
  if (app && memo.emptiedBy != app && QThread::currentThread() == app->thread()) {
    memo.emptiedBy = app;
    qAddPostRoutine(&EmptyLaidMemo);
  }
  return memo;
}

void EmptyLaidMemo() { Laid().setters.clear(); }

// The setter of the text at the style's size laid out at width: the one laid
// out before on this thread, else `made` (or a new one) kept for next time.
TextSetter* LaidSetter(const QString& text, double width, const TextStyle& style, std::unique_ptr<TextSetter> made) {
  auto& memo = Laid().setters;
  MeasureKey key = KeyOf(text, width, style);
  auto it = memo.find(key);
  if (it == memo.end()) {
    if (!made) made = MakeSetter(text, style);
    if (!made) return nullptr;
    if (memo.size() >= kLaidMemoMax) memo.clear();
    it = memo.emplace(std::move(key), std::move(made)).first;
  }
  TextSetter* s = it->second.get();
  s->color = ToQColor(style.col);
  return s;
}

}  // namespace

void ForgetLaidTextForTest() { Laid().setters.clear(); }

QSizeF MeasureText(const QString& text, float maxW, const TextStyle& style) {
  if (text.isEmpty()) return QSizeF(0, 0);
  return Measured(text, maxW, style, nullptr);
}

float SmallestTextSize() { return 4.0f / std::max(g_tvTextScale, 0.01f); }

float FitText(const QString& text, const Box& box, TextStyle style, float lo, float hi) {
  if (text.isEmpty() || box.w < 4 || box.h < 4) return lo;
  style.wrap = true;
  lo = std::max(lo, SmallestTextSize());
  hi = std::max(hi, lo);
  // Halved until the range is under a quarter pixel on the canvas: a fixed
  // number of halvings leaves steps that grow with the text scale, and a
  // larger scale could then settle a few percent smaller than a smaller one.
  const float scale = std::max(g_tvTextScale, 0.01f);
  for (int i = 0; i < 16 && (hi - lo) * scale > 0.25f; ++i) {
    const float mid = (lo + hi) / 2;
    style.size = mid;
    const QSizeF m = MeasureText(text, box.w, style);
    if (m.width() <= box.w + 0.75 && m.height() <= box.h + 0.75)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

bool DrawText(QPainter* ctx, const QString& text, const Box& box, const TextStyle& styleIn, bool clip) {
  if (text.isEmpty()) return true;
  if (!ctx || box.w < 2 || box.h < 2) return false;
  TextStyle style = styleIn;
  // The setter that laid the text out at the settled size and the box width
  // (none when that size came from the memo): its layout is the one drawn.
  std::unique_ptr<TextSetter> s;
  const float smallest = SmallestTextSize();
  if (box.w >= 4 && box.h >= 4) {
    const auto fits = [&] {
      const QSizeF m = Measured(text, box.w, style, nullptr);
      return m.width() <= box.w && m.height() <= box.h;
    };
    // Each step aims at the size that fits; a large text scale may take a few.
    float over = 0;  // the smallest size seen that does not fit
    bool fit = false;
    for (int i = 0; i < 10; ++i) {
      s.reset();
      const QSizeF m = Measured(text, box.w, style, &s);
      const double tw = m.width(), th = m.height();
      if (tw <= box.w && th <= box.h) {
        fit = true;
        break;
      }
      over = style.size;
      double f = 0.9;
      if (tw > box.w && tw > 1) f = std::min(box.w / tw, 0.9);
      if (th > box.h && th > 1) f = std::min(box.h / th, f);
      const float next = std::max(static_cast<float>(f * 0.96 * style.size), smallest);
      if (next >= style.size - 0.2f) break;
      style.size = next;
      s.reset();  // made for the size before
    }
    // A wrapped text's height falls faster than its size (fewer lines as
    // well as lower ones), so the steps above overshoot, the more the larger
    // the text scale. The size grows back to the largest that still fits,
    // between the step that fits and the one before it: a larger scale then
    // never sets a text smaller than a smaller scale does in the same box.
    if (fit && over > style.size) {
      float lo = style.size, hi = over;
      for (int i = 0; i < 8 && hi - lo > std::max(0.004f * hi, 0.05f); ++i) {
        style.size = (lo + hi) / 2;
        if (fits())
          lo = style.size;
        else
          hi = style.size;
      }
      style.size = lo;
      s.reset();  // LaidSetter lays it out at the settled size
    }
  }
  TextSetter* laid = LaidSetter(text, std::max(static_cast<double>(box.w), 1.0), style, std::move(s));
  if (!laid) return false;
  double top = box.y, height = box.h;
  if (style.middle) {
    const double th = std::min(laid->Suggest(std::max(static_cast<double>(box.w), 1.0)).height(),
                               static_cast<double>(box.h));
    top = box.y + std::max((box.h - th) / 2, 0.0);
    height = std::max(th, 1.0);
  }
  ctx->save();
  if (clip) ctx->setClipRect(QRectF(box.x, box.y, box.w, box.h), Qt::IntersectClip);
  const bool whole = laid->Draw(ctx, box.x, top, box.w, height);
  ctx->restore();
  if (t_drawnLog) t_drawnLog->push_back(DrawnText{text, box, std::max(style.size * g_tvTextScale, 1.0f), whole});
  return whole;
}

void SetDrawnTextLog(std::vector<DrawnText>* log) { t_drawnLog = log; }

bool Label(QPainter* ctx, const std::string& utf8, const Box& box, const TextStyle& style) {
  if (utf8.empty()) return true;
  // Invalid UTF-8 gives empty text.
  QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString t = dec.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
  if (dec.hasError()) return false;
  return DrawText(ctx, t, box, style, true);
}
