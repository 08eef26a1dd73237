// The state mirror: each answered poll of /api/state refills the tables and
// brings every line, switch and setting control of the booth in step with the
// server. Nothing written here is posted back: controls are written with
// their signals blocked, the change handlers are bound to user input only,
// and a control the DJ is using is left alone.
#include "booth/BoothCommon.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/link/LinkCommon.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace {

// Carries one polled state object into the booth's widgets and members. pollAnswered is the entry:
// it refills the row lists through fill, writes the status lines, settings and night controls,
// then hands the same object to noteState. That one keeps it as _state and derives the game, quiz,
// music, claim and network members from it. The helpers in front read JSON without failing on
// absent keys and tolerate null widgets. _slidersReady limits part of the settings to one pass,
// and _applying is up while settings are written.
constexpr int kItemIdRole = Qt::UserRole;        // a pop-up item's identifier
constexpr int kItemValueRole = Qt::UserRole + 1;  // a pop-up item's represented value
constexpr int kItemEnglishRole = Qt::UserRole + 7;  // the English title the caption walk keeps

// The item titled so in English, whatever language the pop-up shows.
int FindEnglish(const QComboBox* box, const QString& english) {
  for (int i = 0; i < box->count(); ++i) {
    const QString key = box->itemData(i, kItemEnglishRole).toString();
    // An item without a kept English title is compared by the text it shows.
    if ((key.isEmpty() ? box->itemText(i) : key) == english) return i;
  }
  return -1;
}

// An absent key or a value of another type gives an empty object, so nested reads need no checks
// in between.
QJsonObject Obj(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toObject(); }
QJsonArray Arr(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toArray(); }
QString Text(const QJsonObject& o, const char* key) { return MacStr(o.value(QLatin1String(key))); }
// Only a JSON true counts; a number 1 or the text "true" reads as false.
bool Flag(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toBool(); }

// A control the DJ is using right now.
bool Busy(const QWidget* w) {
  if (!w) return false;
  // A pop-up counts as in use while its list is open. Focus is no measure here, since a combo box
  // can keep it long after a choice.
  if (auto* box = qobject_cast<const QComboBox*>(w)) return box->view() && box->view()->isVisible();
  return w->hasFocus();
}

void SetOn(QWidget* w, bool on) {
  if (!w) return;
  // Silent until the function returns, so the write sets off no change handler. Null and other
  // widget types are passed over, which lets callers hand in a lookup result directly.
  const QSignalBlocker quiet(w);
  if (auto* b = qobject_cast<MacBtn*>(w))
    b->setOn(on);
  else if (auto* c = qobject_cast<QCheckBox*>(w))
    c->setChecked(on);
}

void SetSlider(QSlider* s, double value) {
  if (!s) return;
  const QSignalBlocker quiet(s);
  // Rounds to the nearest step, 12.6 to 13, and the slider then holds the value to its own range.
  // Since signals are blocked, a label beside the slider has to be written by the caller.
  s->setValue(static_cast<int>(std::lround(value)));
}

void SetLabel(QLabel* l, const QString& text) {
  if (l && l->text() != text) l->setText(text);
}

void SetViewText(QWidget* view, const QString& text) {
  if (auto* t = qobject_cast<QPlainTextEdit*>(view)) {
    // Setting the same text again would throw away the cursor, the scroll position and the undo
    // history on each poll, hence the comparison.
    if (t->toPlainText() != text) t->setPlainText(text);
  } else if (auto* l = qobject_cast<QLabel*>(view)) {
    SetLabel(l, text);
  }
}

QString ViewText(QWidget* view) {
  if (auto* t = qobject_cast<QPlainTextEdit*>(view)) return t->toPlainText();
  if (auto* l = qobject_cast<QLabel*>(view)) return l->text();
  return {};
}

// "neon" -> "Neon", "new year" -> "New Year".
QString Capitalised(const QString& text) {
  QString out = text.toLower();
  bool start = true;
  for (QChar& c : out) {
    if (c.isLetterOrNumber()) {
      // Only the first letter or digit after a separator is raised. A digit uses up the start, so
      // "80s" stays "80s", while "rock-n-roll" becomes "Rock-N-Roll".
      if (start) c = c.toUpper();
      start = false;
    } else {
      start = true;
    }
  }
  return out;
}

}  // namespace

void MacBoothController::pollAnswered(const QJsonObject& state) {
  const QString lang = MacAppliedLang();
  // 1. Venue PIN.
  const QString pin = MacStr(state.value(QStringLiteral("venuePin")));
  if (!pin.isEmpty() && _pin)
    SetLabel(_pin, QStringLiteral("Venue PIN  %1   Give this to the manager. Same QR, then Venue login.").arg(pin));

  // 2. Status counts.
  if (!_setup && !_installing && _status) SetLabel(_status, MacStatusCounts(state));

  // 3. Wall on the TV.
  const QJsonValue nightValue = state.value(QStringLiteral("night"));
  const bool hasNight = nightValue.isObject();
  const QJsonObject night = nightValue.toObject();
  // The wall counts as on when there is no night or the night has no "tv" key. If the key is
  // there, only a JSON true means on.
  _wallOn = !hasNight || !night.contains(QStringLiteral("tv")) || night.value(QStringLiteral("tv")).toBool();
  if (_wall) {
    MacSetTitle(_wall, _wallOn ? QStringLiteral("Wall on screen") : QStringLiteral("Wall off screen"));
    _wall->setOn(_wallOn);
  }

  // 4. Join and network lines.
  const QString join = Text(state, "joinUrl");
  // An empty link leaves the line as it was.
  if (!join.isEmpty() && _joinLine) SetLabel(_joinLine, QStringLiteral("Join link: %1").arg(join));
  const QJsonObject net = Obj(state, "net");
  const QString lanIp = Text(Obj(state, "guestReach"), "lanIp");
  // One known half is enough to write the line; the other half shows as a dash.
  if ((!lanIp.isEmpty() || net.contains(QStringLiteral("port"))) && _netLine) {
    const QString port = MacStr(net.value(QStringLiteral("port")));
    SetLabel(_netLine, QStringLiteral("Address: %1    Port: %2")
                           .arg(lanIp.isEmpty() ? QStringLiteral("—") : lanIp,
                                port.isEmpty() ? QStringLiteral("—") : port));
  }

  // 5. Hold.
  SetOn(_hold, hasNight && Flag(night, "hold"));

  // 6. Tables.
  fill(QStringLiteral("msg"), Arr(state, "pending"), QStringLiteral("msg"));
  // An absent array reads as empty, so fill clears that table instead of leaving old rows in it.
  fill(QStringLiteral("req"), Arr(state, "requests"), QStringLiteral("req"));
  fill(QStringLiteral("live"), Arr(state, "feed"), QStringLiteral("live"));
  fill(QStringLiteral("rej"), Arr(state, "rejected"), QStringLiteral("rej"));
  fill(QStringLiteral("tip"), Arr(state, "tips"), QStringLiteral("tip"));
  fill(QStringLiteral("client"), Arr(state, "clients"), QStringLiteral("client"));
  const QJsonObject couple = Obj(state, "couple");
  // One table serves both couple lists. The same test of _spotList picks the row menu in
  // addQueueRowMenus, so rows and menu belong to the same list.
  fill(QStringLiteral("couple"), Arr(couple, _spotList == QLatin1String("ban") ? "ban" : "must"),
       QStringLiteral("couple"));

  // 7. Messages tab title.
  const qint64 pending = Arr(state, "pending").size();
  for (MacBtn* b : _tabButtons) {
    if (b->objectName() != QLatin1String("messages")) continue;
    const QString word = MacPhrase(lang, QStringLiteral("Messages"));
    // The word is translated before the count is added: three waiting give "Messages (3)" in
    // English, none gives the bare word.
    b->setTitle(pending > 0 ? QStringLiteral("%1 (%2)").arg(word).arg(pending) : word);
  }

  // 8. Settings.
  const QJsonValue settingsValue = state.value(QStringLiteral("settings"));
  // Without a settings object the whole step is skipped and the controls keep what they show.
  if (settingsValue.isObject()) {
    const QJsonObject settings = settingsValue.toObject();
    // The switch is the inverse of the setting: typedRequests true turns library search off.
    SetOn(_librarySearch, !Flag(settings, "typedRequests"));
    const QString theme = Text(settings, "theme");
    if (!theme.isEmpty() && _theme && !Busy(_theme)) {
      // The setting is brought to the spelling of the pop-up's English titles before the search. A
      // theme that is not in the list leaves the selection alone.
      const int at = FindEnglish(_theme, Capitalised(theme));
      if (at >= 0) {
        const QSignalBlocker quiet(_theme);
        _theme->setCurrentIndex(at);
      }
    }
    // Stays true until the brand link has been written further down. A return added in between
    // would leave it set after the poll.
    _applying = true;
    // Loops over a copy of the list, so a change to _ynButtons during setYn cannot upset the loop.
    for (MacBtn* b : QList<MacBtn*>(_ynButtons)) {
      const QStringList parts = b->objectName().split(QLatin1Char('|'));
      // Names have the form "key|yes". Going by the yes button alone handles each setting once,
      // and setYn gets the key without the suffix.
      if (parts.size() < 2 || parts.at(1) != QLatin1String("yes")) continue;
      const QJsonValue v = settings.value(parts.at(0));
      // A setting the server did not send keeps its present choice instead of falling to no.
      if (!v.isUndefined()) setYn(parts.at(0), v.toBool());
    }
    // These controls are filled from the first settings that arrive and then left to the DJ, until
    // _slidersReady is cleared again. Without this flag a poll could pull a slider back while its
    // new value is still on the way to the server.
    if (!_slidersReady) {
      if (settings.contains(QStringLiteral("tvTextScale")))
        SetSlider(_textSize, settings.value(QStringLiteral("tvTextScale")).toDouble());
      if (settings.contains(QStringLiteral("duration")))
        SetSlider(_duration, settings.value(QStringLiteral("duration")).toDouble());
      if (settings.contains(QStringLiteral("hotNeed")))
        SetSlider(_hotNeed, settings.value(QStringLiteral("hotNeed")).toDouble());
      if (settings.contains(QStringLiteral("hotWindowSec")))
        SetSlider(_hotWindow, settings.value(QStringLiteral("hotWindowSec")).toDouble());
      // The text is built from the slider's own value, so it shows the rounded and limited number,
      // not the raw setting.
      if (_duration && _durationLabel)
        SetLabel(_durationLabel, QStringLiteral("Highlight stays %1 seconds").arg(_duration->value()));
      if (_textSize && _textSizeLabel)
        SetLabel(_textSizeLabel, QStringLiteral("Screen text size %1%").arg(_textSize->value()));
      paintHot();
      SetOn(_qrHide, Flag(settings, "qrCaptionHidden"));
      const QJsonArray tips = Arr(settings, "tipLinks");
      const QList<QLineEdit*> tipFields = {_tip1, _tip2, _tip3};
      for (int i = 0; i < tipFields.size(); ++i) {
        QLineEdit* f = tipFields.at(i);
        // Links are matched to fields by position. With two links sent, the third field keeps its
        // text.
        if (f && !Busy(f) && i < tips.size()) f->setText(MacStr(tips.at(i)));
      }
      if (settings.contains(QStringLiteral("opacity"))) {
        double o = settings.value(QStringLiteral("opacity")).toDouble();
        // Accepts a fraction or a percentage: 0.85 becomes 85, and 85 stays 85. The border value 1
        // is taken as a fraction and gives 100.
        if (o <= 1) o *= 100;
        SetSlider(_opacity, o);
        if (_opacity && _opacityLabel)
          SetLabel(_opacityLabel, QStringLiteral("Wall strength %1%").arg(_opacity->value()));
      }
      const QJsonObject colors = Obj(settings, "colors");
      paintWell(_colShout, colors.value(QStringLiteral("shoutout")));
      paintWell(_colReq, colors.value(QStringLiteral("request")));
      paintWell(_colPhoto, colors.value(QStringLiteral("photo")));
      paintWell(_colVenue, colors.value(QStringLiteral("venue")));
      refreshProfiles();
      _slidersReady = true;
    }
    const QString gameStatus = Text(state, "gameStatus");
    if (!gameStatus.isEmpty() && _gameStatus) SetLabel(_gameStatus, gameStatus);
    syncWheelChrome();
    const QString code = Text(settings, "lang");
    if (!code.isEmpty()) {
      if (_lang && !Busy(_lang)) {
        for (int i = 0; i < _lang->count(); ++i) {
          if (_lang->itemData(i).toString() == code) {
            const QSignalBlocker quiet(_lang);
            _lang->setCurrentIndex(i);
            break;
          }
        }
      }
      // Runs even if the pop-up is open or has no item for the code, so the booth's language
      // follows the server independently of the selection.
      applyLanguage(code);
    }
    if (_brandUrl && !Busy(_brandUrl)) {
      const QString url = Text(settings, "brandUrl");
      // Written only on a difference, because setText moves the cursor to the end.
      if (_brandUrl->text() != url) _brandUrl->setText(url);
    }
    _applying = false;
    if (state.value(QStringLiteral("net")).isObject() && _netLine) {
      int port = net.value(QStringLiteral("port")).toInt();
      // toInt gives 0 for a port that is absent or not a number, so the line then names 8787.
      if (port < 1) port = 8787;
      SetLabel(_netLine, QStringLiteral("Phones use the QR on the TV. This Mac serves them on port %1.").arg(port));
    }
  }

  // 9. Night.
  if (hasNight) {
    SetOn(_lockList, Flag(night, "reqLock"));
    SetOn(_stars, Flag(night, "stars"));
    // Fills the box only while it is empty, so rules already in it are not replaced by a later
    // poll.
    if (_rules && _rules->toPlainText().isEmpty()) {
      QStringList lines;
      for (const QJsonValue& v : Arr(night, "rules")) {
        const QString t = Text(v.toObject(), "text");
        if (v.isObject() && !t.isEmpty()) lines << t;
      }
      if (!lines.isEmpty()) _rules->setPlainText(lines.join(QLatin1Char('\n')));
    }
    // Rebuilt on each poll with a night. Entries without a word are dropped before both appends,
    // so _wordList and the shown lines have the same order and length.
    _wordList = QJsonArray();
    QStringList lines;
    for (const QJsonValue& v : Arr(night, "words")) {
      if (!v.isObject()) continue;
      const QString w = Text(v.toObject(), "w");
      if (w.isEmpty()) continue;
      const bool off = Flag(v.toObject(), "off");
      _wordList.append(QJsonObject {{QStringLiteral("w"), w}, {QStringLiteral("off"), off}});
      // A switched-off word stays in the list and is marked, as in "word   off".
      lines << (off ? w + QStringLiteral("   off") : w);
    }
    // While the view is in use its text waits, but _wordList has already moved on to the new
    // state.
    if (_words && !Busy(_words))
      SetViewText(_words, lines.isEmpty() ? QStringLiteral("No words yet. Press Get list, or add one.")
                                          : lines.join(QLatin1Char('\n')));
  }

  // 10. The rest of the booth, the title, and the vote and game lines.
  noteState(state);
  // Comes after noteState, so _state and the members derived from it already belong to this poll.
  refreshTitle();
  if (_voteStatus) SetLabel(_voteStatus, voteStatusLine(state));
  if (_gameStatus) {
    const QString gameStatus = Text(state, "gameStatus");
    // Decides the line for this poll: an empty status replaces whatever an ended game left there.
    SetLabel(_gameStatus, gameStatus.isEmpty() ? QStringLiteral("No game running.") : gameStatus);
  }
}

void MacBoothController::noteState(const QJsonObject& state) {
  // N1.
  _state = state;
  const QJsonValue settingsValue = state.value(QStringLiteral("settings"));
  const QJsonObject settings = settingsValue.toObject();
  const QJsonObject game = Obj(state, "game");

  // N2. Twitch safe check.
  if (settingsValue.isObject() && settings.contains(QStringLiteral("twitchSafeCheck")))
    SetOn(findId(QStringLiteral("twitchCheck"), _pages.value(QStringLiteral("twitch"))), Flag(settings, "twitchSafeCheck"));

  // N3. Brand logo.
  if (state.value(QStringLiteral("brand")).isObject() && _logoStatus)
    SetLabel(_logoStatus, Flag(Obj(state, "brand"), "customLogo") ? QStringLiteral("Logo saved.")
                                                                  : QStringLiteral("Using the TAVRO logo"));

  // N4. Guest look line.
  const QString bgStatus = Text(state, "guestBgStatus");
  const QString lookActive = Text(state, "guestLookActive");
  // The server's own status comes first. With no status and no active look the standard text is
  // shown; an active look without a status leaves the line untouched.
  if (_guestLookStatus) {
    if (!bgStatus.isEmpty())
      SetLabel(_guestLookStatus, bgStatus);
    else if (lookActive.isEmpty())
      SetLabel(_guestLookStatus, QStringLiteral("Tavro Theme is on phones"));
  }

  // N5. Photo album folder.
  const QString mediaDir = Text(settings, "mediaDir");
  if (!mediaDir.isEmpty() && _albumPath && !Busy(_albumPath)) SetLabel(_albumPath, mediaDir);

  // N6. Guest looks pop-up.
  const QJsonArray looks = Arr(state, "guestLooks");
  // An empty list does not clear the pop-up, so the looks already offered remain.
  if (!looks.isEmpty() && _guestLooks && !Busy(_guestLooks)) {
    const QSignalBlocker quiet(_guestLooks);
    // Has to be read before clear. The id is kept and not the index, since the looks may arrive in
    // another order.
    const QString remembered = _guestLooks->currentIndex() >= 0 ? _guestLooks->currentData(kItemIdRole).toString()
                                                               : QString();
    _guestLooks->clear();
    for (const QJsonValue& v : looks) {
      const QJsonObject o = v.toObject();
      const QString name = Text(o, "name");
      if (!v.isObject() || name.isEmpty()) continue;
      _guestLooks->addItem(name);
      _guestLooks->setItemData(_guestLooks->count() - 1, Text(o, "id"), kItemIdRole);
    }
    // The selection already in the box outranks the active look, which serves only when nothing
    // with an id was selected. If the id is not found, the first item stays selected, because Qt
    // selects the first one added to an empty box.
    const QString pick = remembered.isEmpty() ? lookActive : remembered;
    if (!pick.isEmpty()) {
      const int at = _guestLooks->findData(pick, kItemIdRole);
      if (at >= 0) _guestLooks->setCurrentIndex(at);
    }
  }

  // N7. Blocked guests.
  fill(QStringLiteral("block"), Arr(state, "blocked"), QStringLiteral("block"));

  // N8. Claims.
  const QJsonArray claims = Arr(game, "claimsWaiting");
  // Claims are handled one at a time from the front of the list. With none waiting both members
  // become empty, which also disables the two claim buttons below.
  const QJsonValue claim = claims.isEmpty() ? QJsonValue() : claims.at(0);
  _claimVoter = claim.isObject() ? Text(claim.toObject(), "voter") : QString();
  _claimKind = claim.isObject() ? Text(claim.toObject(), "kind") : QString();
  QWidget* gamesPage = _pages.value(QStringLiteral("games"));
  for (const char* id : {"claim-ok", "claim-bad"})
    if (QWidget* b = findId(QString::fromLatin1(id), gamesPage)) b->setEnabled(!_claimVoter.isEmpty());

  // N9. Pause button.
  if (auto* pause = qobject_cast<MacBtn*>(findId(QStringLiteral("pause"), gamesPage)))
    MacSetTitle(pause, Flag(game, "paused") ? QStringLiteral("Resume game") : QStringLiteral("Pause game"));

  // N10.
  syncRaffleChrome();
  layoutTouchActions();

  // N11. Quiz flags.
  const QJsonObject quizPack = Obj(state, "quizPack");
  const QJsonObject quizOwn = Obj(state, "quizOwn");
  // Ready and building are read from the same status, so they cannot both be true, and another
  // status leaves both false. A state without a quizPack resets the pack's flags and signature.
  _quizReady = Text(quizPack, "status") == QLatin1String("ready");
  _quizConsumed = Flag(quizPack, "consumed");
  _quizBuilding = Text(quizPack, "status") == QLatin1String("building");
  _quizSig = Text(quizPack, "sig");
  _quizOwnReady = Text(quizOwn, "status") == QLatin1String("ready");
  _quizOwnSig = Text(quizOwn, "sig");

  // N12. Music bingo flags.
  QJsonObject playlist;
  // The list at the top level wins over the one inside the game, even if it is an empty object.
  // The chosen one also feeds the song source pop-up and the error line below.
  if (state.value(QStringLiteral("musicPlaylist")).isObject())
    playlist = Obj(state, "musicPlaylist");
  else if (game.value(QStringLiteral("musicPlaylist")).isObject())
    playlist = Obj(game, "musicPlaylist");
  _musicCount = MacWhole(playlist.value(QStringLiteral("count")));
  const QString musicState = Text(playlist, "status");
  // Both conditions must hold: status "ready" with 15 songs is not ready, "used" with 16 is.
  _musicReady = (musicState == QLatin1String("ready") || musicState == QLatin1String("inuse") ||
                 musicState == QLatin1String("used")) &&
                _musicCount >= 16;

  // N13. Song source pop-up.
  if (_musicSrc && !Busy(_musicSrc)) {
    // Three parallel lists describe the pop-up by index, with entry 0 fixed as the recent plays.
    QStringList titles {QStringLiteral("Recent plays")};
    QStringList kinds {QStringLiteral("recent")};
    QStringList values {QStringLiteral("?")};
    auto add = [&](const QJsonArray& entries, const QString& kind) {
      for (const QJsonValue& v : entries) {
        QString name;
        qint64 count = 0;
        // An entry may be a bare name or an object with a count. As a list, "Pop" with count 24
        // reads "List · Pop (24)"; as a bare category name it reads "Pop".
        if (v.isString()) {
          name = v.toString();
        } else if (v.isObject()) {
          name = Text(v.toObject(), "name");
          count = MacWhole(v.toObject().value(QStringLiteral("count")));
        } else {
          continue;
        }
        // Skipped before anything is appended, which keeps the three lists equally long.
        if (name.isEmpty()) continue;
        if (kind == QLatin1String("list"))
          titles << (count > 0 ? QStringLiteral("List · %1 (%2)").arg(name).arg(count) : QStringLiteral("List · %1").arg(name));
        else
          titles << (count > 0 ? QStringLiteral("%1 (%2)").arg(name).arg(count) : name);
        kinds << kind;
        values << name;
      }
    };
    add(Arr(playlist, "lists"), QStringLiteral("list"));
    add(Arr(playlist, "categories"), QStringLiteral("category"));
    const int cur = _musicSrc->currentIndex();
    // The old choice is remembered by kind and value, not by title, because the title holds the
    // count: "Pop (24)" is found again as "Pop (25)". An item without a kind counts as recent.
    const QString oldKind = cur >= 0 && !_musicSrc->itemData(cur, kItemIdRole).toString().isEmpty()
                                ? _musicSrc->itemData(cur, kItemIdRole).toString()
                                : QStringLiteral("recent");
    const QVariant oldValueVar = cur >= 0 ? _musicSrc->itemData(cur, kItemValueRole) : QVariant();
    const QString oldValue = oldValueVar.typeId() == QMetaType::QString ? oldValueVar.toString() : QStringLiteral("?");
    // With unchanged titles the box is not rebuilt, so most of the work and a reset of the
    // selection are avoided.
    bool same = _musicSrc->count() == titles.size();
    for (int i = 0; same && i < titles.size(); ++i) same = _musicSrc->itemText(i) == titles.at(i);
    if (!same) {
      const QSignalBlocker quiet(_musicSrc);
      _musicSrc->clear();
      int pick = 0;
      for (int i = 0; i < titles.size(); ++i) {
        _musicSrc->addItem(titles.at(i));
        _musicSrc->setItemData(i, kinds.at(i), kItemIdRole);
        _musicSrc->setItemData(i, values.at(i), kItemValueRole);
        // The first match wins, as pick is no longer 0 afterwards. If the old choice is gone, pick
        // stays 0 and the recent plays are selected.
        if (pick == 0 && kinds.at(i) == oldKind && values.at(i) == oldValue) pick = i;
      }
      _musicSrc->setCurrentIndex(pick);
    }
  }

  // N14.
  syncMusicBooth();
  paintQuizFromState();

  // N15. Place photo build.
  if (game.value(QStringLiteral("placeBuild")).isObject())
    showPlaceBuild(Obj(game, "placeBuild"),
                   Flag(state, "gameActive") && Text(game, "kind") == QLatin1String("place"));

  // N16. Place roster.
  const QString kind = Text(game, "kind");
  // Also runs when no game kind is given, so the roster can show before a game starts. Another
  // kind leaves the list and _placeRoster as they are.
  if (_placePeople && (kind.isEmpty() || kind == QLatin1String("place"))) {
    _placeRoster = QJsonArray();
    QStringList lines;
    for (const QJsonValue& v : Arr(game, "roster")) {
      if (!v.isObject()) continue;
      const QJsonObject o = v.toObject();
      _placeRoster.append(o);
      QString name = Text(o, "name");
      if (name.isEmpty()) name = QStringLiteral("Guest");
      const QString team = Text(o, "teamName");
      lines << (team.isEmpty() ? name : QStringLiteral("%1    %2").arg(name, team));
    }
    const QString text = lines.isEmpty() ? QStringLiteral("No one has joined yet.") : lines.join(QLatin1Char('\n'));
    if (ViewText(_placePeople) != text) SetViewText(_placePeople, text);
  }

  // N17.
  refreshBingoLive();
  fill(QStringLiteral("runner"), Arr(game, "runners"), QStringLiteral("runner"));

  // N18. Network mode.
  if (!gNetPicked) {
    const QJsonObject net = Obj(state, "net");
    // An absent mode becomes 0 and a mode of 7 becomes 2, so exactly one of the three buttons
    // below is switched on.
    _netMode = std::clamp(net.value(QStringLiteral("mode")).toInt(), 0, 2);
    SetOn(_netStd, _netMode == 0);
    SetOn(_netOnline, _netMode == 1);
    SetOn(_netCustom, _netMode == 2);
    // The port field is written for mode 2 alone, and not while the DJ is typing in it.
    if (_netMode == 2 && _netPort && !Busy(_netPort)) {
      const QString port = MacStr(net.value(QStringLiteral("port")));
      const QString shown = port.isEmpty() ? QStringLiteral("8787") : port;
      if (_netPort->text() != shown) _netPort->setText(shown);
    }
  }

  // N19. Build errors.
  QString error = Text(playlist, "error");
  // An error of the music list goes before one of the quiz. With neither, the line keeps its text.
  if (error.isEmpty()) error = Text(quizPack, "error");
  if (!error.isEmpty() && _gameBuildStatus) SetLabel(_gameBuildStatus, error);
}
