/*
 * Builds the page where a vote is written, timed and started, and turns the wall's state into its
 * status line. buildVote makes the widgets that the other methods read, and gives the clock
 * buttons and limited fields the object names that voteStep, voteMode and controlTextDidChange act
 * on. One set of H, M and S boxes serves two modes, a length and an end time, so voteMode stores
 * the boxes under the old mode before showVoteClock fills them from the new one. startVote gathers
 * question, answers, time and picture into one request. Its reply, like stopVote's, goes to the
 * status label, which the next syncState overwrites.
 */
#include "booth/queue/VotePage.h"

#include "booth/BoothCommon.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/PaneKit.h"
#include "booth/settings/SettingBinder.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace {

QColor CaptionGrey() { return MacRgb(200, 198, 210); }

// Changes one colour in a copy of the label's own palette, so its other colours stay as they were.
void Grey(QLabel* l) {
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, CaptionGrey());
  l->setPalette(pal);
}

// A fixed-pitch face gives each digit the same width, so the clock's values do not shift as they
// count.
QFont ClockFont(int px, QFont::Weight weight) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPixelSize(px);
  f.setWeight(weight);
  return f;
}

// Pads to two digits: 5 gives "05". A negative value gives "00", and a value over 99 keeps all its
// digits.
QString Two(int v) { return QStringLiteral("%1").arg(std::max(v, 0), 2, 10, QLatin1Char('0')); }

// Lets controlTextDidChange read both kinds of field the same way. Another widget, or null, gives
// an empty string.
QString FieldText(QWidget* w) {
  if (auto* f = qobject_cast<QLineEdit*>(w)) return f->text();
  if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return t->toPlainText();
  return {};
}

}  // namespace

MacVotePage::MacVotePage(const MacPaneDoors& doors, MacSettingBinder& binder, MacDeskSeams desk, QObject* parent)
    : MacPane(doors, parent), _binder(binder), _desk(std::move(desk)) {}

// Indexes 0 to 3 stand for answers A to D; an index outside that range gives null.
QLineEdit* MacVotePage::answer(int i) const {
  const QLineEdit* const fields[] = {_voteA, _voteB, _voteC, _voteD};
  return i >= 0 && i < 4 ? const_cast<QLineEdit*>(fields[i]) : nullptr;
}

// Indexes 0, 1 and 2 are the hour, minute and second boxes, the same order as in clockTag.
QLineEdit* MacVotePage::clockField(int i) const {
  const QLineEdit* const fields[] = {_voteH, _voteM, _voteS};
  return i >= 0 && i < 3 ? const_cast<QLineEdit*>(fields[i]) : nullptr;
}

QLabel* MacVotePage::clockTag(int i) const {
  const QLabel* const tags[] = {_voteTagH, _voteTagM, _voteTagS};
  return i >= 0 && i < 3 ? const_cast<QLabel*>(tags[i]) : nullptr;
}

// A state can arrive before the page is built, so nothing is written until the label exists.
void MacVotePage::syncState(const QJsonObject& state) {
  if (_voteStatus) MacSay(_voteStatus, voteStatusLine(state));
}

QWidget* MacVotePage::buildVote() {
  auto caption = [](const QString& text) {
    // A caption keeps to one line: a wrapped one stands taller than the room
    // its column gives it at a large booth zoom.
    QLabel* l = MacLabel(text);
    l->setWordWrap(false);
    l->setFont(MacFont(12, QFont::DemiBold));
    Grey(l);
    return l;
  };
  // Puts the letter in a fixed-width tag, so the four answer fields start at the same x and take
  // the rest of the row.
  auto choice = [](const QString& letter, QLineEdit* f) {
    MacBtn* tag = MacButton(letter);
    tag->setFixedWidth(72);
    QSizePolicy p = f->sizePolicy();
    p.setHorizontalPolicy(QSizePolicy::Expanding);
    f->setSizePolicy(p);
    QWidget* r = MacRowOf({tag, f});
    r->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return r;
  };

  QLabel* head = MacLabel(QStringLiteral("Start a vote"));
  head->setFont(MacFont(16, QFont::DemiBold));
  QLabel* help = MacLabel(QStringLiteral("Type the question. A and B are needed. C and D can stay empty."));
  Grey(help);

  _voteQ = new QPlainTextEdit(QStringLiteral("Who is having the best night?"));
  _voteQ->setFont(MacFont(13));
  _voteQ->setFixedHeight(56);
  _voteQ->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  _voteQ->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette qp = _voteQ->palette();
  qp.setColor(QPalette::Base, MacFieldDark());
  qp.setColor(QPalette::Text, MacTextWhite());
  _voteQ->setPalette(qp);
  // The limit is carried in the object name, "lim:" and a number; controlTextDidChange parses it
  // on each change. Renaming the field would switch the limit off.
  limitVoteField(_voteQ, QStringLiteral("lim:96"));
  // The question is a several-line field, not a scrolled pane: held in a plain view, it
  // leaves the page scrolling as a whole in a small window instead of piling its rows up.
  auto* question = new QWidget;
  auto* questionLayout = new QVBoxLayout(question);
  questionLayout->setContentsMargins(0, 0, 0, 0);
  questionLayout->addWidget(_voteQ);
  question->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  _voteA = MacField(QStringLiteral("Yes"));
  _voteB = MacField(QStringLiteral("No"));
  _voteC = MacField(QString());
  _voteD = MacField(QString());
  for (QLineEdit* f : {_voteC, _voteD}) f->setPlaceholderText(QStringLiteral("Optional"));
  for (QLineEdit* f : {_voteA, _voteB, _voteC, _voteD}) limitVoteField(f, QStringLiteral("lim:28"));

  _votePhotoName = MacLabel(QStringLiteral("No picture"));
  Grey(_votePhotoName);
  // With the horizontal size hint ignored, a long file name cannot widen the page; the label takes
  // what room the two buttons leave.
  _votePhotoName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QWidget* pictureBlock = new QWidget;
  auto* pictureStack = new QVBoxLayout(pictureBlock);
  pictureStack->setContentsMargins(0, 0, 0, 0);
  pictureStack->setSpacing(8);
  pictureStack->addWidget(caption(QStringLiteral("Picture (optional)")), 0, Qt::AlignLeft);
  MacBtn* addPhoto = button(QStringLiteral("Add picture"), &MacVotePage::addVotePhoto);
  addPhoto->setObjectName(QStringLiteral("addVotePhoto"));
  MacBtn* clearPhoto = button(QStringLiteral("Remove"), &MacVotePage::clearVotePhoto);
  clearPhoto->setObjectName(QStringLiteral("clearVotePhoto"));
  pictureStack->addWidget(MacRowOf({_votePhotoName, addPhoto, clearPhoto}));
  pictureBlock->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  _voteLen = button(QStringLiteral("Length"), &MacVotePage::voteMode);
  _voteLen->setObjectName(QStringLiteral("length"));
  // Length is the mode lit at the start. It matches the 00:01:00 put in the boxes below, which is
  // a length of one minute.
  _voteLen->setOn(true);
  _voteClock = button(QStringLiteral("End at local time"), &MacVotePage::voteMode);
  // voteMode compares the sender's name with "end"; any other sender selects the length mode.
  _voteClock->setObjectName(QStringLiteral("end"));
  _voteHint = MacLabel(QStringLiteral("How long the poll runs."));
  Grey(_voteHint);

  // The clock: three columns of "+", the value, "−" and the unit tag, with a
  // colon between the values. Laid out on a grid of fixed sizes, which the
  // booth zoom scales as it scales every other fixed size.
  auto* clock = new QWidget;
  // The width is three value columns of 56 and two colons of 16, 200 in all. The height is rows of
  // 22, 30, 22 and 16 plus three gaps of 2, which makes 96. Change these together with the fixed
  // sizes set in the loop.
  clock->setFixedSize(72 * 2 + 56, 96);
  auto* grid = new QGridLayout(clock);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(2);
  _voteH = MacField(QStringLiteral("00"));
  _voteM = MacField(QStringLiteral("01"));
  _voteS = MacField(QStringLiteral("00"));
  _voteTagH = MacLabel(QStringLiteral("H"));
  _voteTagM = MacLabel(QStringLiteral("M"));
  _voteTagS = MacLabel(QStringLiteral("S"));
  const QList<QLineEdit*> values = {_voteH, _voteM, _voteS};
  const QList<QLabel*> tags = {_voteTagH, _voteTagM, _voteTagS};
  const QString letters = QStringLiteral("hms");
  for (int i = 0; i < 3; ++i) {
    // Values take the even columns 0, 2 and 4, which leaves columns 1 and 3 for the colons.
    const int column = 2 * i;
    for (const QString& sign : {QStringLiteral("+"), QStringLiteral("-")}) {
      MacBtn* nudge =
          button(sign == QLatin1String("+") ? QStringLiteral("+") : QStringLiteral("−"), &MacVotePage::voteStep);
      // voteStep reads the unit from the first character and the direction from the last, as in
      // "h+" or "m-". The name keeps the plain hyphen, while the button shows the longer minus
      // sign.
      nudge->setObjectName(letters.at(i) + sign);
      nudge->setFixedSize(56, 22);
      grid->addWidget(nudge, sign == QLatin1String("+") ? 0 : 2, column);
    }
    QLineEdit* value = values.at(i);
    value->setAlignment(Qt::AlignCenter);
    value->setFont(ClockFont(15, QFont::Medium));
    value->setFixedSize(56, 30);
    grid->addWidget(value, 1, column);
    // The trailing "d" makes the limit digits only, here at most two.
    limitVoteField(value, QStringLiteral("lim:2d"));
    QLabel* tag = tags.at(i);
    tag->setWordWrap(false);
    tag->setAlignment(Qt::AlignCenter);
    tag->setFont(MacFont(11, QFont::DemiBold));
    tag->setFixedSize(56, 16);
    Grey(tag);
    grid->addWidget(tag, 3, column);
    // The last column has no colon after it.
    if (i < 2) {
      auto* colon = new QLabel(QStringLiteral(":"));
      colon->setObjectName(QStringLiteral("dyn"));  // not a caption
      colon->setFont(ClockFont(16, QFont::DemiBold));
      colon->setAlignment(Qt::AlignCenter);
      colon->setFixedSize(16, 30);
      grid->addWidget(colon, 1, column + 1);
    }
  }

  // Start and Stop stay lit, green and red.
  auto lit = [](MacBtn* b, const char* name, const QColor& fill, const QColor& edge, const QColor& ink) {
    b->setObjectName(QString::fromLatin1(name));
    b->setOn(true);
    b->setOnColor(fill);
    b->setEdgeColor(edge);
    b->setInkColor(ink);
    return b;
  };
  MacBtn* start = lit(button(QStringLiteral("Start vote"), &MacVotePage::startVote), "startVote", MacRgb(22, 90, 64),
                      MacRgb(52, 211, 153), MacRgb(187, 247, 208));
  MacBtn* stop = lit(button(QStringLiteral("Stop vote"), &MacVotePage::stopVote), "stopVote", MacRgb(90, 36, 48),
                     MacRgb(251, 113, 133), MacRgb(254, 205, 211));

  _voteStatus = MacLabel(QStringLiteral("No vote running."));
  _voteStatus->setWordWrap(true);
  _voteStatus->setMinimumHeight(52);

  // The rows of buttons and the yes/no row span the page like the answer rows.
  auto spread = [](QWidget* w) {
    w->setSizePolicy(QSizePolicy::Expanding, w->sizePolicy().verticalPolicy());
    return w;
  };
  // The list order is the order on the page. The binder supplies the yes/no row for
  // allowUnlimitedVoting, and startVote does not send that value.
  QWidget* page = MacPageFill(
      {head, help, caption(QStringLiteral("Question")), question, choice(QStringLiteral("A"), _voteA),
       choice(QStringLiteral("B"), _voteB), choice(QStringLiteral("C"), _voteC), choice(QStringLiteral("D"), _voteD),
       pictureBlock, caption(QStringLiteral("When it ends")), spread(MacRowOf({_voteLen, _voteClock})), _voteHint,
       clock,
       spread(_binder.pair(QStringLiteral("Guests can vote more than once"), QStringLiteral("allowUnlimitedVoting"))),
       spread(MacRowOf({start, stop})), _voteStatus});
  return page;
}

void MacVotePage::writeVoteUnit(QLineEdit* field, int value) {
  if (field) field->setText(Two(value));
}

// Reads a box, clamps it to 0..max and writes the result back, so the box shows the number that is
// used. Typed minutes of 75 become 59; an empty box counts as 0.
int MacVotePage::voteUnit(QLineEdit* field, int max) {
  const int v = std::clamp(field ? field->text().toInt() : 0, 0, max);
  writeVoteUnit(field, v);
  return v;
}

// Moves one unit by one and wraps within it, without carrying into the next: 59 minutes plus one
// gives 00 and leaves the hour alone, and 00 hours minus one gives 23. A typed value over the
// maximum, such as 80 minutes, goes to 00 with either button.
void MacVotePage::voteStep(QWidget* sender) {
  const QString id = sender ? sender->objectName() : QString();
  QLineEdit* f = id.startsWith(QLatin1Char('h')) ? _voteH : id.startsWith(QLatin1Char('m')) ? _voteM : _voteS;
  const int max = f == _voteH ? 23 : 59;
  int v = f ? f->text().toInt() : 0;
  v += id.endsWith(QLatin1Char('+')) ? 1 : -1;
  if (v < 0) v = max;
  if (v > max) v = 0;
  writeVoteUnit(f, v);
}

// The boxes must be saved before _voteEndAt changes, because that flag says which mode the numbers
// on screen belong to. Pressing the button of the current mode stores the boxes and shows them
// again.
void MacVotePage::voteMode(QWidget* sender) {
  const int h = _voteH ? _voteH->text().toInt() : 0;
  const int m = _voteM ? _voteM->text().toInt() : 0;
  const int s = _voteS ? _voteS->text().toInt() : 0;
  if (_voteEndAt) {
    _voteEndH = h;
    _voteEndM = m;
    _voteEndS = s;
    // Marks the end time as chosen, so a later return to this mode brings these numbers back
    // instead of the current time.
    _voteEndSet = true;
  } else {
    _voteLenH = h;
    _voteLenM = m;
    _voteLenS = s;
  }
  _voteEndAt = sender && sender->objectName() == QLatin1String("end");
  showVoteClock();
}

// Fills the hint, tags and boxes from the stored numbers of the current mode. It overwrites
// whatever the boxes hold, so a caller has to save them first, as voteMode does.
void MacVotePage::showVoteClock() {
  const QString lang = MacAppliedLang();
  // Keeps the English text on the label as a property beside the translated one, so the source
  // phrase is not lost when the label shows another language.
  auto say = [&](QLabel* l, const QString& english) {
    if (!l) return;
    l->setProperty("macEng", english);
    l->setText(MacPhrase(lang, english));
  };
  if (_voteEndAt) {
    // The time now is taken only while no end time is stored. It is a single reading and does not
    // tick on while the page is open.
    if (!_voteEndSet) {
      const QTime now = QTime::currentTime();
      _voteEndH = now.hour();
      _voteEndM = now.minute();
      _voteEndS = now.second();
      _voteEndSet = true;
    }
    say(_voteHint,
        QStringLiteral("Ends at this Mac's clock. The boxes fill with the time now — nudge them if you need later."));
    say(_voteTagH, QStringLiteral("Hr"));
    say(_voteTagM, QStringLiteral("Min"));
    say(_voteTagS, QStringLiteral("Sec"));
    writeVoteUnit(_voteH, _voteEndH);
    writeVoteUnit(_voteM, _voteEndM);
    writeVoteUnit(_voteS, _voteEndS);
  } else {
    say(_voteHint, QStringLiteral("How long the poll runs."));
    say(_voteTagH, QStringLiteral("H"));
    say(_voteTagM, QStringLiteral("M"));
    say(_voteTagS, QStringLiteral("S"));
    writeVoteUnit(_voteH, _voteLenH);
    writeVoteUnit(_voteM, _voteLenM);
    writeVoteUnit(_voteS, _voteLenS);
  }
  if (_voteLen) _voteLen->setOn(!_voteEndAt);
  if (_voteClock) _voteClock->setOn(_voteEndAt);
}

void MacVotePage::startVote(QWidget*) {
  const int h = voteUnit(_voteH, 23);
  const int m = voteUnit(_voteM, 59);
  const int s = voteUnit(_voteS, 59);
  QJsonArray options;
  // Blank answers are left out and the rest close up in order: "Yes", blank, "Maybe", blank is
  // sent as two options, "Yes" and "Maybe".
  for (QLineEdit* f : {_voteA, _voteB, _voteC, _voteD}) {
    const QString t = f ? f->text().trimmed() : QString();
    if (!t.isEmpty()) options.append(t);
  }
  QJsonObject body {{QStringLiteral("title"), _voteQ ? _voteQ->toPlainText() : QString()},
                    {QStringLiteral("options"), options}};
  // The request carries one of two keys. An end time goes as text, such as "09:05:00". A length
  // goes as whole seconds and is at least 5: 1 h 2 min 3 s gives 3723, and 00:00:00 gives 5.
  if (_voteEndAt)
    body.insert(QStringLiteral("endAt"), QStringLiteral("%1:%2:%3").arg(Two(h), Two(m), Two(s)));
  else
    body.insert(QStringLiteral("duration"), std::max(h * 3600 + m * 60 + s, 5));
  // Sending does not clear the picture, so the next vote carries it too until Remove is pressed or
  // another one is chosen.
  if (!_votePhoto.isEmpty()) body.insert(QStringLiteral("photo"), _votePhoto);
  api(QStringLiteral("POST"), QStringLiteral("/api/vote-start"), body, [this](const std::optional<QJsonObject>& reply) {
    if (!_voteStatus) return;
    // An empty refusal means the wall accepted the request; otherwise its text is shown in place
    // of the success line.
    const QString refusal = MacRefusal(reply, QStringLiteral("The wall did not start the vote. Try again."));
    MacSay(_voteStatus, refusal.isEmpty() ? QStringLiteral("Vote started") : refusal);
  });
}

void MacVotePage::stopVote(QWidget*) {
  api(QStringLiteral("POST"), QStringLiteral("/api/vote-stop"), QJsonObject(),
      [this](const std::optional<QJsonObject>& reply) {
        if (!_voteStatus) return;
        const QString refusal = MacRefusal(reply, QStringLiteral("The wall did not stop the vote. Try again."));
        MacSay(_voteStatus, refusal.isEmpty() ? QStringLiteral("Vote stopped") : refusal);
      });
}

// Reads the chosen file whole and keeps it as a data URL for startVote to send. A cancelled panel
// or a refused file leaves the earlier picture and its name in place.
void MacVotePage::addVotePhoto(QWidget*) {
  const QString path =
      _desk.openFile({QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp")});
  if (path.isEmpty()) return;
  QFile file(path);
  QByteArray bytes;
  bool ok = file.open(QIODevice::ReadOnly) && file.size() <= 2097152;
  if (ok) {
    // Asks for one byte more than the limit of 2097152, so a file that grew after the size check
    // still shows up as too large. Fewer than 24 bytes are refused as well.
    bytes = file.read(2097153);
    ok = bytes.size() >= 24 && bytes.size() <= 2097152;
  }
  if (!ok) {
    if (_voteStatus) MacSay(_voteStatus, QStringLiteral("Picture must be under 2 MB."));
    return;
  }
  const QString ext = QFileInfo(path).suffix().toLower();
  // The type follows the file's suffix, in any letter case; a suffix other than png or webp is
  // sent as JPEG.
  const QString type = ext == QLatin1String("png")    ? QStringLiteral("image/png")
                       : ext == QLatin1String("webp") ? QStringLiteral("image/webp")
                                                      : QStringLiteral("image/jpeg");
  // Base64 makes four characters of every three bytes, so a picture at the limit becomes about 2.8
  // million characters in the request.
  _votePhoto = QStringLiteral("data:%1;base64,%2").arg(type, QString::fromLatin1(bytes.toBase64()));
  QString name = QFileInfo(path).fileName();
  if (_votePhotoName) _votePhotoName->setText(name.isEmpty() ? QStringLiteral("Picture") : name);
}

void MacVotePage::clearVotePhoto(QWidget*) {
  _votePhoto.clear();
  MacSay(_votePhotoName, QStringLiteral("No picture"));
}

// Gives the idle line, the title and summary of a closed vote, or the same two with the time left
// between them. The closed flag counts only while voteActive is also true.
QString MacVotePage::voteStatusLine(const QJsonObject& state) {
  if (!state.value(QStringLiteral("voteActive")).toBool()) return QStringLiteral("No vote running.");
  const QString title = MacStr(state.value(QStringLiteral("voteTitle")));
  const QString summary = MacStr(state.value(QStringLiteral("voteSummary")));
  if (state.value(QStringLiteral("voteClosed")).toBool()) return QStringLiteral("%1\n%2").arg(title, summary);
  // Rounding up keeps the last part of a second visible as 1, and a negative remainder shows as 0.
  // For example, 59.2 becomes 60 and reads "1:00 left".
  const double remain = std::max(std::ceil(state.value(QStringLiteral("voteRemain")).toDouble()), 0.0);
  const qint64 secs = MacWhole(remain);
  if (secs < 3600)
    return QStringLiteral("%1\n%2:%3 left\n%4")
        .arg(title)
        .arg(secs / 60)
        .arg(Two(static_cast<int>(secs % 60)))
        .arg(summary);
  // From one hour on, the line gains an hours part: 3725 seconds gives 1, 62 % 60 = 2 and 5, shown
  // as "1:02:05 left".
  return QStringLiteral("%1\n%2:%3:%4 left\n%5")
      .arg(title)
      .arg(secs / 3600)
      .arg(Two(static_cast<int>(secs / 60 % 60)))
      .arg(Two(static_cast<int>(secs % 60)))
      .arg(summary);
}

// Names the field with its limit and connects it to the check. The name is set before the guard,
// so a second call can change the limit without connecting the field twice.
void MacVotePage::limitVoteField(QWidget* field, const QString& ident) {
  if (!field) return;
  field->setObjectName(ident);
  if (field->property("macDelegate").toBool()) return;
  field->setProperty("macDelegate", true);
  if (auto* f = qobject_cast<QLineEdit*>(field)) {
    // textEdited fires for the user's edits only, so the setText calls of writeVoteUnit and of the
    // check itself do not come back here.
    QObject::connect(f, &QLineEdit::textEdited, this, [this, f] { controlTextDidChange(f); });
  } else if (auto* t = qobject_cast<QPlainTextEdit*>(field)) {
    // textChanged also fires when code sets the text, which is why the check blocks signals while
    // it rewrites this kind of field.
    QObject::connect(t, &QPlainTextEdit::textChanged, this, [this, t] { controlTextDidChange(t); });
  }
}

// Cuts the field to the limit in its name: "lim:96" allows 96 characters, "lim:2d" two digits. A
// name without that prefix, or with no positive number after it, means no limit.
void MacVotePage::controlTextDidChange(QWidget* field) {
  if (!field) return;
  const QString ident = field->objectName();
  if (!ident.startsWith(QLatin1String("lim:"))) return;
  int digits = 4;
  while (digits < ident.size() && ident.at(digits).isDigit()) ++digits;
  const int n = ident.mid(4, digits - 4).toInt();
  if (n <= 0) return;
  const QString text = FieldText(field);
  QString cut;
  // Drops everything but 0 to 9 and keeps the first n digits, so "1a23" with a limit of 2 becomes
  // "12".
  if (ident.endsWith(QLatin1Char('d'))) {
    for (const QChar c : text)
      if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && cut.size() < n) cut += c;
  } else {
    // Cut at a character boundary, never inside a surrogate pair.
    cut = MacCutChars(text, n);
  }
  // Text within the limit is left untouched, so ordinary typing does not disturb the caret.
  if (cut == text) return;
  if (auto* f = qobject_cast<QLineEdit*>(field)) {
    // setText moves the caret to the end, so its position is read first and then restored, held
    // within the shorter text.
    const int at = std::min<int>(f->cursorPosition(), static_cast<int>(cut.size()));
    f->setText(cut);
    f->setCursorPosition(at);
  } else if (auto* t = qobject_cast<QPlainTextEdit*>(field)) {
    // Without the blocker, setPlainText would emit textChanged and call this method again from
    // inside itself.
    const QSignalBlocker quiet(t);
    t->setPlainText(cut);
    QTextCursor c = t->textCursor();
    // setPlainText puts the caret at the start; moving it to the end lets typing go on after the
    // cut text.
    c.movePosition(QTextCursor::End);
    t->setTextCursor(c);
  }
}
