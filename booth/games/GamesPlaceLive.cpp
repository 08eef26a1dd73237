// The place game's booth: the photo build view with a tile per place, the
// access token (shown masked only, never written to a log), and the roster's
// right-click menu, which acts only on the player of the line clicked.
#include "booth/games/GamesPlace.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesCommon.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/PaneKit.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>

namespace {

// The tile's picture: the photo scaled to fit, centred on a dark ground.
class ShotImage : public QLabel {
 public:
  // The height is fixed while the width may grow from 40 pixels, so tiles that share a row divide
  // its width and stay equally tall.
  explicit ShotImage(const QImage& image) : _image(image) {
    setFixedHeight(110);
    setMinimumWidth(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(16, 16, 22));
    // A photo that gave no image leaves just the dark ground, so the tile keeps its place and
    // size.
    if (_image.isNull()) return;
    // The photo is scaled until it touches the nearer pair of edges, and the spare space is split
    // in half. A 400 by 300 photo in a 200 by 110 tile becomes 146 by 110 and is drawn from x 27,
    // y 0.
    const QSize fit = _image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect at(QPoint((width() - fit.width()) / 2, (height() - fit.height()) / 2), fit);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(at, _image);
  }

 private:
  QImage _image;
};

}  // namespace

// Makes one tile: picture, caption and the Open and Refresh buttons. The index is written into
// both buttons' object names, so it must match the photo's position in _shotPhotos. The tile has
// no parent until the caller adds it to a row, which then takes it over.
QWidget* MacPlacePane::placeShotView(int index, const QString& photo, const QString& credit) {
  auto* tile = new QWidget;
  auto* stack = new QVBoxLayout(tile);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(4);
  stack->addWidget(new ShotImage(MacImageFromPhoto(photo)));
  // Without a credit the caption is the tile's number counted from one, so index 0 reads "1".
  QLabel* caption = MacLabel(credit.isEmpty() ? QString::number(index + 1) : credit);
  caption->setObjectName(QStringLiteral("dyn"));  // a credit or a number, never a phrase
  // Caps the caption at two lines of text, so a long credit cannot push the buttons far down.
  caption->setMaximumHeight(caption->fontMetrics().lineSpacing() * 2 + 2);
  stack->addWidget(caption);
  // lockPlaceRefresh finds this button by the "place-refresh-" start of its name; change both
  // together.
  MacBtn* refresh = act(QStringLiteral("Refresh"), QStringLiteral("place-refresh-%1").arg(index));
  // Reads the flag that showPlaceBuild sets before it makes tiles, so a tile made during a build
  // starts out locked.
  refresh->setEnabled(!_buildBusy);
  auto* buttons = new QWidget;
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(act(QStringLiteral("Open"), QStringLiteral("place-open-%1").arg(index)));
  row->addWidget(refresh);
  row->addStretch(1);
  stack->addWidget(buttons);
  return tile;
}

// Takes each new state. A state without a placeBuild object leaves the tiles as they are, and only
// a running place game counts as live for the build view.
void MacPlacePane::syncState(const QJsonObject& state) {
  _state = state;
  const QJsonObject game = MacObj(state, "game");
  if (game.value(QStringLiteral("placeBuild")).isObject())
    showPlaceBuild(MacObj(game, "placeBuild"),
                   MacFlag(state, "gameActive") && MacText(game, "kind") == QLatin1String("place"));
  // With no kind the roster is still refreshed, which also empties it when nobody is listed. A
  // game of another kind leaves the last place roster standing.
  const QString kind = MacText(game, "kind");
  if (kind.isEmpty() || kind == QLatin1String("place")) showRoster(game);
}

// Fills _roster and the text lines in the same pass, one line for each entry, because
// placeRosterMenu uses the clicked line's number as an index into _roster. Values that are not
// objects are skipped in both, so the numbers stay in step.
void MacPlacePane::showRoster(const QJsonObject& game) {
  _roster = QJsonArray();
  QStringList lines;
  for (const QJsonValue& v : MacArr(game, "roster")) {
    if (!v.isObject()) continue;
    const QJsonObject o = v.toObject();
    _roster.append(o);
    QString name = MacText(o, "name");
    if (name.isEmpty()) name = QStringLiteral("Guest");
    const QString team = MacText(o, "teamName");
    lines << (team.isEmpty() ? name : QStringLiteral("%1    %2").arg(name, team));
  }
  // This notice is a line with no entry behind it; _roster is empty then, so a right-click on it
  // yields an empty menu.
  const QString text = lines.isEmpty() ? QStringLiteral("No one has joined yet.") : lines.join(QLatin1Char('\n'));
  // Writes only when the text differs, so repeated states do not keep resetting the view.
  if (MacViewText(_people) != text) MacSetViewText(_people, text);
}

// Switches the Refresh buttons of tiles that already exist, for when showPlaceBuild keeps them.
// Open buttons have another name and stay usable.
void MacPlacePane::lockPlaceRefresh(bool locked) {
  if (!_buildStack) return;
  for (MacBtn* b : _buildStack->findChildren<MacBtn*>())
    if (b->objectName().startsWith(QLatin1String("place-refresh-"))) b->setEnabled(!locked);
}

// Shows a build in three steps: the busy lock, one status line, then the tiles. The tiles are made
// anew only when the signature changes, so frequent states are cheap.
void MacPlacePane::showPlaceBuild(const QJsonObject& build, bool live) {
  if (!_buildStack) return;
  const QString status = MacText(build, "status");
  const QString error = MacText(build, "error");
  const QJsonArray places = MacArr(build, "places");
  const qint64 want = MacWhole(build.value(QStringLiteral("want")));
  // When no progress is sent, the number of places received so far stands in for it.
  const qint64 progress =
      build.contains(QStringLiteral("progress")) ? MacWhole(build.value(QStringLiteral("progress"))) : places.size();
  // A live game locks building just as a running build or refresh does. _buildBusy must be set
  // before the tiles are made, since placeShotView reads it.
  const bool busy = live || status == QLatin1String("building") || status == QLatin1String("refreshing");
  _buildBusy = busy;
  if (_buildBtn) _buildBtn->setEnabled(!busy);

  const QString lang = MacAppliedLang();
  // The order of these cases decides which message wins: a build or refresh under way comes before
  // a live game, and a live game before an error. With progress 3, four places and want 10, the
  // line reads "Downloading 4 of 10…".
  if (status == QLatin1String("building") && (progress > 0 || !places.isEmpty())) {
    MacSetLabel(_buildStatus, MacPhrase(lang, QStringLiteral("Downloading %1 of %2…"))
                                  .arg(std::max<qint64>(progress, places.size()))
                                  .arg(std::max<qint64>(want, 1)));
    // The text was put together with numbers and is no bare phrase, so the label's macEng property
    // is cleared.
    _buildStatus->setProperty("macEng", QVariant());
  } else if (status == QLatin1String("building")) {
    MacSetCaption(_buildStatus, QStringLiteral("Downloading photos…"));
  } else if (status == QLatin1String("refreshing")) {
    MacSetCaption(_buildStatus, QStringLiteral("Finding a new photo…"));
  } else if (live) {
    MacSetCaption(_buildStatus, QStringLiteral("A game is on. End it before you build or refresh."));
  } else if (!error.isEmpty()) {
    MacSetLabel(_buildStatus, error);
    _buildStatus->setProperty("macEng", QVariant());
  } else if (places.size() == 1) {
    MacSetCaption(_buildStatus, QStringLiteral("1 photo ready. Click it to see it full."));
  } else if (places.isEmpty()) {
    MacSetCaption(_buildStatus, QStringLiteral("No photos yet. Set Places on Play, then build."));
  } else {
    MacSetLabel(_buildStatus,
                MacPhrase(lang, QStringLiteral("%1 photos ready. Click one to see it full.")).arg(places.size()));
    _buildStatus->setProperty("macEng", QVariant());
  }

  // Sums up status, error, live flag and photos. Status "ready", no error, no game and photos "a"
  // and "b" give "ready||0|a|b". The separators are there even for an empty build, so the first
  // call never matches the empty _buildSig.
  QString sig = QStringLiteral("%1|%2|%3").arg(status, error).arg(live ? 1 : 0);
  for (const QJsonValue& v : places) sig += QLatin1Char('|') + MacText(v.toObject(), "photo");
  if (sig == _buildSig) return lockPlaceRefresh(busy);
  _buildSig = sig;
  MacEmptyBox(_buildStack);
  // Refilled in the same loop as the tiles, so position n here is the photo of tile n.
  _shotPhotos = QJsonArray();
  auto* box = qobject_cast<QBoxLayout*>(_buildStack->layout());
  QHBoxLayout* row = nullptr;
  int tile = 0;
  for (const QJsonValue& v : places) {
    if (!v.isObject()) continue;
    const QString photo = MacText(v.toObject(), "photo");
    _shotPhotos.append(photo);
    // A row is opened only when a tile needs one. Three photos make tiles 0 and 1 in the first row
    // and tile 2 alone in the second.
    if (!row) {
      auto* host = new QWidget;
      row = new QHBoxLayout(host);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(8);
      box->addWidget(host);
    }
    row->addWidget(placeShotView(tile, photo, MacText(v.toObject(), "credit")), 1, Qt::AlignTop);
    if (++tile % 2 == 0) row = nullptr;
  }
}

// Handles a token reply with the caller's own wording: notSaved for a good reply without a saved
// token, failed when there is no reply or no error text to show.
void MacPlacePane::placeTokenReply(const std::optional<QJsonObject>& reply, const QString& notSaved,
                                   const QString& failed) {
  if (reply && reply->value(QStringLiteral("ok")).toBool()) {
    QLineEdit* f = field(QStringLiteral("placeToken"));
    // A field the DJ is typing in is not overwritten by a late reply.
    if (f && !f->hasFocus()) {
      f->setEchoMode(QLineEdit::Password);  // masked however it was filled
      f->setText(MacStr(reply->value(QStringLiteral("token"))));
    }
    MacSetCaption(_tokenStatus, reply->value(QStringLiteral("saved")).toBool()
                                    ? QStringLiteral("Saved. The next game uses street photos.")
                                    : notSaved);
    return;
  }
  const QString error = reply ? MacStr(reply->value(QStringLiteral("error"))) : QString();
  if (!error.isEmpty() && _tokenStatus) {
    MacSetLabel(_tokenStatus, error);
    _tokenStatus->setProperty("macEng", QVariant());
  } else {
    MacSetCaption(_tokenStatus, failed);
  }
}

// Sends the action without a token value, so it only asks for the stored one; the answer comes
// later through the callback.
void MacPlacePane::loadPlaceToken() {
  api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), QJsonObject {{"action", "place-token"}},
      [this](const std::optional<QJsonObject>& reply) {
        placeTokenReply(reply, QStringLiteral("No token yet. The game uses famous places."),
                        QStringLiteral("Could not read the token."));
      });
}

// ----- The roster's menu ----------------------------------------------------------------------

QMenu* MacPlacePane::placeRosterMenu(const QPoint& at) {
  // The menu has no parent, so the caller must delete it. It may come back empty, which means
  // nothing can be done at that point.
  auto* menu = new QMenu(QStringLiteral("Player"));
  QPlainTextEdit* view = _people;
  if (!view) return menu;
  // The line under the pointer; below the last line there is none.
  const QTextCursor under = view->cursorForPosition(at);
  // cursorForPosition settles on the nearest text, so a click in the blank space below would hit
  // the last player. If the last line ends at y 47, a click at y 60 gives -1 and no acts.
  QTextCursor end(view->document());
  end.movePosition(QTextCursor::End);
  const QRect last = view->cursorRect(end);
  const int line = at.y() > last.bottom() ? -1 : under.blockNumber();
  if (line < 0 || line >= _roster.size()) return menu;
  const QJsonObject entry = _roster.at(line).toObject();
  const QString voter = MacText(entry, "voter");
  const QString team = MacText(entry, "teamId");
  const QString lang = MacAppliedLang();
  // Each act holds its own copy of the request and entry, so a new roster arriving while the menu
  // is open cannot change whom it acts on. macAct keeps the English title whatever language is
  // shown.
  auto add = [&](const char* title, const QJsonObject& request, bool rename) {
    QAction* a = menu->addAction(MacPhrase(lang, QString::fromLatin1(title)));
    a->setProperty("macAct", QString::fromLatin1(title));
    connect(a, &QAction::triggered, this, [this, request, entry, rename] {
      if (rename) return placeRosterRename(entry);
      if (!MacText(request, "action").isEmpty()) postAction(request, QStringLiteral("Sent."));
    });
  };
  // The player acts need a voter and the team acts a teamId, so a line lacking one offers only the
  // other group.
  if (!voter.isEmpty()) {
    add("Kick", {{"action", "kick-player"}, {"voter", voter}}, false);
    add("Move off the team", {{"action", "unassign-team"}, {"voter", voter}}, false);
  }
  if (!team.isEmpty()) {
    add("Rename team", {}, true);
    add("Delete team", {{"action", "delete-team"}, {"teamId", team}}, false);
  }
  return menu;
}

void MacPlacePane::placeRosterRename(const QJsonObject& entry) {
  const QString team = MacText(entry, "teamId");
  if (team.isEmpty()) return;
  std::optional<QString> typed;
  if (_askText) {
    typed = _askText(QStringLiteral("Rename team"), QString(), MacText(entry, "teamName"));
  } else {
    bool ok = false;
    const QString text = QInputDialog::getText(_people ? _people->window() : nullptr,
                                               MacPhrase(MacAppliedLang(), QStringLiteral("Rename team")), QString(),
                                               QLineEdit::Normal, MacText(entry, "teamName"), &ok);
    if (ok) typed = text;
  }
  // Only a cancelled question stops here; an accepted text goes on, trimmed, even if it is empty.
  if (!typed) return;
  postAction({{"action", "rename-team"}, {"teamId", team}, {"teamName", typed->trimmed()}}, QStringLiteral("Renamed."));
}

void MacPlacePane::wirePlaceRoster() {
  QPlainTextEdit* view = _people;
  if (!view) return;
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
    QMenu* menu = placeRosterMenu(at);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // An empty menu is never shown and so never closes, which means WA_DeleteOnClose would not
    // free it.
    if (menu->isEmpty()) {
      delete menu;
      return;
    }
    // For a scrolling view Qt reports the point in viewport coordinates, so the viewport does the
    // mapping. popup returns at once, hence a menu on the heap that deletes itself.
    menu->popup(view->viewport()->mapToGlobal(at));
  });
}
