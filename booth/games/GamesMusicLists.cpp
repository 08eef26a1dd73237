// Music bingo's song list: the source pop-up the wall's lists and categories
// fill, the build phases' texts and bars, the strip the wall deals, the
// Songs and saved-round tables, and the list's buttons (build, refresh a
// song, relabel it, save, load and delete a round). Tables are refilled only
// when what they show changes, marks included, so a song newly missing shows
// at the next poll.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesMusic.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/RowLists.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

namespace {

// Cards in a strip for a list of n songs, as the wall deals them: a strip
// holds every song once at 15 songs a card, 2 cards at least and 6 at most.
int StripFor(qint64 n) { return static_cast<int>(std::clamp<qint64>((n + 14) / 15, 2, 6)); }

// The songs of the polled list that can play (a missing file never does).
qint64 PlayableSongs(const QJsonObject& list) {
  // When the wall sends no songs array, its plain count stands in, so the missing files can't be
  // taken off.
  const QJsonValue songs = list.value(QStringLiteral("songs"));
  if (!songs.isArray()) return MacWhole(list.value(QStringLiteral("count")));
  qint64 n = 0;
  // Entries that are not objects are left out too, so this can come to less than the array's
  // length.
  for (const QJsonValue& v : songs.toArray())
    if (v.isObject() && !MacOnValue(v.toObject().value(QStringLiteral("missing")))) ++n;
  return n;
}

// What the list's lines are drawn from: a refused build's reason stays on
// them while this stays the same.
QString ListKey(const QJsonObject& list) {
  // Build progress is not part of the key, nor are the songs themselves: a song turning missing
  // does not drop a refusal, while a new status, count, filter or error does.
  const QJsonObject filter = MacObj(list, "filter");
  return QStringList {MacText(list, "status"),     QString::number(MacWhole(list.value(QStringLiteral("count")))),
                      MacText(filter, "type"),     MacText(filter, "list"),
                      MacText(filter, "category"), MacText(list, "error")}
      .join(QLatin1Char('\t'));
}

// A text in the booth language that no language change walks again.
void SetPhrase(QLabel* l, const QString& text) {
  if (!l) return;
  MacSetLabel(l, text);
  // Setting an invalid QVariant removes the property, so no English key stays on a label whose
  // text is already translated.
  l->setProperty("macEng", QVariant());
}

}  // namespace

// ----- The source pop-up ----------------------------------------------------------------------

void MacMusicBingoPane::refillSources(const QJsonObject& playlist) {
  // While the pop-up is busy the refill waits for a later call, since clearing the items would
  // pull them from under the user.
  if (!_src || MacBusy(_src)) return;
  // The three lists run in parallel: index i is one item's title, kind and value. Recent plays
  // comes first and has no name, so its value is "?", the same text the old value falls back to
  // below.
  QStringList titles {QStringLiteral("Recent plays")};
  QStringList kinds {QStringLiteral("recent")};
  QStringList values {QStringLiteral("?")};
  // An entry may be a bare string or an object with name and count; other types and empty names
  // are skipped. A list named Party with count 40 reads "List · Party (40)", and a category named
  // Rock with no count reads "Rock".
  auto add = [&](const QJsonArray& entries, const QString& kind) {
    for (const QJsonValue& v : entries) {
      QString name;
      qint64 count = 0;
      if (v.isString()) {
        name = v.toString();
      } else if (v.isObject()) {
        name = MacText(v.toObject(), "name");
        count = MacWhole(v.toObject().value(QStringLiteral("count")));
      } else {
        continue;
      }
      if (name.isEmpty()) continue;
      if (kind == QLatin1String("list"))
        titles << (count > 0 ? QStringLiteral("List · %1 (%2)").arg(name).arg(count)
                             : QStringLiteral("List · %1").arg(name));
      else
        titles << (count > 0 ? QStringLiteral("%1 (%2)").arg(name).arg(count) : name);
      kinds << kind;
      values << name;
    }
  };
  add(MacArr(playlist, "lists"), QStringLiteral("list"));
  add(MacArr(playlist, "categories"), QStringLiteral("category"));
  // The choice is remembered by kind and value, not by position or title, because both of those
  // can change when lists are added or a count moves. This must be read before the clear below.
  const int cur = _src->currentIndex();
  const QString oldKind = cur >= 0 && !_src->itemData(cur, kItemIdRole).toString().isEmpty()
                              ? _src->itemData(cur, kItemIdRole).toString()
                              : QStringLiteral("recent");
  const QVariant oldValueVar = cur >= 0 ? _src->itemData(cur, kItemValueRole) : QVariant();
  const QString oldValue = oldValueVar.typeId() == QMetaType::QString ? oldValueVar.toString() : QStringLiteral("?");
  // Only the titles are compared. Equal titles leave the pop-up untouched, and a changed count is
  // enough to rebuild it, since the count is part of the title.
  bool same = _src->count() == titles.size();
  for (int i = 0; same && i < titles.size(); ++i) same = _src->itemText(i) == titles.at(i);
  if (same) return;
  // Clearing, adding and selecting items would each report a changed index as if the user had
  // picked a source. The blocker holds those signals back until the method returns.
  const QSignalBlocker quiet(_src);
  _src->clear();
  // Index 0, Recent plays, is what remains selected when the earlier choice is gone from the new
  // lists.
  int pick = 0;
  for (int i = 0; i < titles.size(); ++i) {
    _src->addItem(titles.at(i));
    _src->setItemData(i, kinds.at(i), kItemIdRole);
    _src->setItemData(i, values.at(i), kItemValueRole);
    // The test for pick == 0 keeps the first match if the same kind and value occur twice.
    if (pick == 0 && kinds.at(i) == oldKind && values.at(i) == oldValue) pick = i;
  }
  _src->setCurrentIndex(pick);
}

// ----- Tables ---------------------------------------------------------------------------------

MacTable* MacMusicBingoPane::musicGrid(const QString& name) const { return lists().tableOf(name); }

// Fills one table and puts its selection back. The caller owns sig, one string per table, which
// holds the text of the rows last filled; with a null sig the table is filled on every call.
void MacMusicBingoPane::fillMusic(const QString& name, const QJsonArray& items, const QString& kind, QString* sig) {
  QString now;
  for (const QJsonValue& v : items) {
    if (!v.isObject()) continue;
    const QJsonObject o = v.toObject();
    QString title = MacStr(o.value(QStringLiteral("title")));
    // Rows may carry their text under title or name; title wins when both are there.
    if (title.isEmpty()) title = MacStr(o.value(QStringLiteral("name")));
    // The mark counts too: a song newly missing or now playing shows at once.
    now += MacStr(o.value(QStringLiteral("id"))) + QLatin1Char('\t') + title + QLatin1Char('\t') +
           MacStr(o.value(QStringLiteral("artist"))) + QLatin1Char('\t') + MacStr(o.value(QStringLiteral("mark"))) +
           QLatin1Char('\n');
  }
  if (sig) {
    // An empty signature means the table was not filled before, so the first call goes through
    // even when there are no rows.
    if (!sig->isEmpty() && *sig == now) return;
    *sig = now.isEmpty() ? QStringLiteral("\n") : now;  // an empty list is a list too
  }
  MacTable* table = musicGrid(name);
  // The selected row is read before the fill and restored by its number afterwards. If row 5 was
  // selected and only 3 rows remain, the bounds check skips the restore.
  const int picked = table ? table->selectedIndex() : -1;
  lists().fill(name, items, kind);
  if (table && picked >= 0 && picked < lists().rows(name).size()) table->selectIndex(picked);
}

// ----- The painter ----------------------------------------------------------------------------

int MacMusicBingoPane::musicStripSize() const {
  // Cards per strip, from the best source at hand: the wall's own strip value, then the playable
  // songs of a built list, then the song count slider.
  const QJsonObject list = MacObj(_state, "musicPlaylist");
  const QString status = MacText(list, "status");
  const qint64 count = MacWhole(list.value(QStringLiteral("count")));
  const qint64 strip = MacWhole(list.value(QStringLiteral("strip")));
  const bool built =
      status == QLatin1String("ready") || status == QLatin1String("inuse") || status == QLatin1String("used");
  // The wall's value counts only for a built list that is long enough for a game and a strip of at
  // least 2; otherwise the size is worked out here.
  if (built && count >= kMinSongs && strip >= 2) return static_cast<int>(strip);
  // The wall deals from the built list's playable songs; before a list is
  // built, from as many songs as the list will hold.
  if (built && count > 0) return StripFor(PlayableSongs(list));
  // With 90 songs this gives (90 + 14) / 15 = 6 cards, with 60 it gives 4. 100 songs would give 7,
  // which the clamp brings back to 6.
  return StripFor(slide(QStringLiteral("songCount"), 90));
}

// Repaints the booth from the polled state. The sale panel is painted for other game kinds as
// well, because paintSale is what hides it there; the list and the Live pane are painted for music
// bingo only. A false from paintSongList ends the pass early.
void MacMusicBingoPane::syncMusicBooth() {
  if (!_sale) return;
  paintSale();
  if (_kind != QLatin1String("musicbingo")) return;
  if (!paintSongList()) return;
  paintLive();
}

// Paints the list's lines, bars, buttons and tables from the polled state. It returns false only
// on the pass that switches to the Build pane, before any table is filled.
bool MacMusicBingoPane::paintSongList() {
  const QJsonObject list = MacObj(_state, "musicPlaylist");
  const QString status = MacText(list, "status");
  const bool building = status == QLatin1String("building");
  const bool inUse = status == QLatin1String("inuse");
  const qint64 count = MacWhole(list.value(QStringLiteral("count")));
  const QJsonObject filter = MacObj(list, "filter");
  const QString error = MacText(list, "error");
  const QJsonObject progress = MacObj(list, "progress");
  const QString progressLabel = MacText(progress, "label");
  const qint64 current = MacWhole(progress.value(QStringLiteral("current")));
  const qint64 total = MacWhole(progress.value(QStringLiteral("total")));
  const QString lang = MacAppliedLang();
  // A refusal belongs to the list state it was stored with. Once the key differs, the wall has
  // moved on and the lines go back to what it reports.
  if (!_refusal.isEmpty() && ListKey(list) != _refusedOn) _refusal.clear();
  // The first branch that fits wins: a running build, then a list in use, then the refusal, then
  // the wall's own error, and only then texts based on the count. An error is passed over when the
  // status is used or ready, so a usable list still shows its songs.
  QString text;
  if (building && !progressLabel.isEmpty() && total > 0)
    text = QStringLiteral("%1  (%2 / %3)").arg(progressLabel).arg(current).arg(total);
  else if (building && !progressLabel.isEmpty())
    text = progressLabel;
  else if (building)
    text = MacPhrase(lang, QStringLiteral("Building song list…"));
  else if (inUse)
    text = MacPhrase(lang, QStringLiteral("List in use for this game (%1 songs).")).arg(count < 1 ? 90 : count);
  else if (!_refusal.isEmpty())
    text = _refusal;
  else if (!error.isEmpty() && status != QLatin1String("used") && status != QLatin1String("ready"))
    text = error;
  else if (count < 1)
    text =
        MacPhrase(lang, QStringLiteral("Pick Recent, one of your VirtualDJ lists, or a category — then Build list."));
  else if (count < kMinSongs)
    text = MacPhrase(lang, QStringLiteral("A game needs at least %1 songs; this list has %2. Pick a bigger list or "
                                          "category, then Build list."))
               .arg(kMinSongs)
               .arg(count);
  else if (MacText(filter, "type") == QLatin1String("list") && !MacText(filter, "list").isEmpty())
    text = MacPhrase(lang, QStringLiteral("%1 songs from your list \"%2\". Refresh a row or Build list again."))
               .arg(count)
               .arg(MacText(filter, "list"));
  else if (MacText(filter, "type") == QLatin1String("category") && !MacText(filter, "category").isEmpty())
    text = MacPhrase(lang, QStringLiteral("%1 songs from %2. Refresh a row or Build list again."))
               .arg(count)
               .arg(MacText(filter, "category"));
  else
    text = MacPhrase(lang, QStringLiteral("%1 songs ready. Refresh a row to swap, or Build list again.")).arg(count);
  SetPhrase(_status, text);
  SetPhrase(_songStatus, text);

  // At most four bars are painted, and fewer if the pane has fewer.
  for (int n = 0; n < std::min<int>(4, _bars.size()); ++n) {
    int value;
    if (building) {
      // Bar n reads the key p1 to p4. The first bar falls back to the overall pct when p1 is
      // absent or zero.
      qint64 p = MacWhole(progress.value(QStringLiteral("p%1").arg(n + 1)));
      if (n == 0 && p <= 0) p = MacWhole(progress.value(QStringLiteral("pct")));
      // With no progress yet the first bar stands at 2 and the others at 0. Larger values are
      // capped, so 140 shows as 100.
      value = p <= 0 ? (n == 0 ? 2 : 0) : static_cast<int>(std::min<qint64>(p, 100));
    } else {
      value = count > 0 ? 100 : 0;
    }
    _bars.at(n)->setValue(value);
  }

  const QString title = building ? QStringLiteral("Building…") : QStringLiteral("Build list");
  // The comparison uses the stored English key, not the text on screen, so a translated button is
  // not given its title again on each poll.
  if (MacEnglishKey(_buildBtn, "macEng") != title) MacSetTitle(_buildBtn, title);
  _buildBtn->setEnabled(!building && !inUse);
  // Stricter than Refresh below: a list with status used can still have songs refreshed but can't
  // be verified.
  _verifyBtn->setEnabled(!building && status == QLatin1String("ready") && count > 0);
  _refreshBtn->setEnabled(!building && !inUse && count > 0);
  _src->setEnabled(!building && !inUse);
  if (QSlider* s = slider(QStringLiteral("songCount"))) s->setEnabled(!building && !inUse);

  // Until a list with songs is built this follows the slider, so moving it changes the size shown
  // at the next repaint.
  SetPhrase(_ticketMax, MacPhrase(lang, QStringLiteral("strip of %1, covers every song")).arg(musicStripSize()));

  // A build first seen shows the Build pane once; the tables wait for the next pass.
  if (building && !_wasBusy && _pane != QLatin1String("build")) {
    musicBuildTap(_buildTab);
    // This is set before the signal goes out: a directly connected slot that leads back into this
    // painter then finds the build already seen and does not switch panes again.
    _wasBusy = true;
    emit wantsPane(QStringLiteral("build"));
    return false;
  }
  // Following the status here lets a later build switch the pane again, while a build already seen
  // leaves the user free to open another pane.
  _wasBusy = building;

  QJsonArray rounds;
  for (const QJsonValue& v : MacArr(list, "rounds")) {
    const QJsonObject r = v.toObject();
    // A value that is not an object turns into an empty one and is dropped here as well. Load and
    // delete need the id, so a round without one can't be listed.
    if (MacText(r, "id").isEmpty()) continue;
    // Rounds use the same row keys as songs, so the artist column carries the song count: 45 songs
    // show as "(45)".
    rounds.append(QJsonObject {{"id", MacText(r, "id")},
                               {"title", MacText(r, "name")},
                               {"artist", QStringLiteral("(%1)").arg(MacWhole(r.value(QStringLiteral("songs"))))}});
  }
  fillMusic(QStringLiteral("musicRound"), rounds, QStringLiteral("musicRound"), &_roundSig);

  QLineEdit* titleField = field(QStringLiteral("musicTitle"));
  QLineEdit* artistField = field(QStringLiteral("musicArtist"));
  // While the title or artist field has focus the song table is left alone, so the row being
  // relabelled stays selected under the typing. The signature is not touched either, so changes
  // made meanwhile are picked up on the first pass after focus leaves.
  if (!(titleField && titleField->hasFocus()) && !(artistField && artistField->hasFocus())) {
    QJsonArray songs;
    const QJsonArray all = MacArr(list, "songs");
    for (int i = 0; i < all.size(); ++i) {
      if (!all.at(i).isObject()) continue;
      const QJsonObject s = all.at(i).toObject();
      QString songTitle = MacText(s, "title");
      if (songTitle.isEmpty()) songTitle = MacText(s, "label");
      if (songTitle.isEmpty()) songTitle = QStringLiteral("Song");
      // The id is the song's index in the wall's array, not the table row. If entry 1 is not an
      // object, the rows carry 0, 2, 3 and so on, and refresh and relabel send that number back.
      songs.append(QJsonObject {{"id", QString::number(i)},
                                {"title", songTitle},
                                {"artist", MacText(s, "artist")},
                                {"mark", MacOnValue(s.value(QStringLiteral("missing"))) ? "missing" : ""}});
    }
    fillMusic(QStringLiteral("musicSong"), songs, QStringLiteral("musicSong"), &_songSig);
  }
  return true;
}

// ----- The list's buttons ---------------------------------------------------------------------

void MacMusicBingoPane::sourcePicked(QWidget*) {
  // The reason a build was refused was about the source picked before.
  if (_refusal.isEmpty()) return;
  // The refusal must go before the repaint, or the painter would show it again.
  _refusal.clear();
  syncMusicBooth();
}

// Returns true when the ident is one of the list's buttons, even if nothing was sent because no
// row was selected, and false when it belongs elsewhere.
bool MacMusicBingoPane::listAct(const QString& ident) {
  const QString sent = QStringLiteral("Sent.");
  if (ident == QLatin1String("music-playlist-build")) {
    const QString type = _src && _src->currentIndex() >= 0 && !_src->currentData(kItemIdRole).toString().isEmpty()
                             ? _src->currentData(kItemIdRole).toString()
                             : QStringLiteral("recent");
    // The song count has a floor of 30: a slider at 20 still asks for 30.
    QJsonObject body {
        {"action", ident}, {"type", type}, {"songCount", std::max(slide(QStringLiteral("songCount"), 90), 30)}};
    // The type doubles as the name of the field that holds the choice, so a category is sent under
    // "category" and a list under "list". Recent plays sends neither.
    if (type == QLatin1String("list") || type == QLatin1String("category")) {
      const QVariant v = _src->currentData(kItemValueRole);
      body.insert(type, v.typeId() == QMetaType::QString ? v.toString() : QString());
    }
    // The wall's refusal (no plays tonight, too few songs...) stays on the
    // list's lines: the status line follows the wall at the next poll.
    _refusal.clear();
    voice().say(QStringLiteral("Building…"));
    api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), body,
        [this](const std::optional<QJsonObject>& reply) {
          showReply(reply, QStringLiteral("Building…"));
          const QString error = reply ? MacStr(reply->value(QStringLiteral("error"))) : QString();
          // Without a reply, or with one that has no error, nothing is stored; showReply has
          // already dealt with it.
          if (error.isEmpty()) return;
          _refusal = error;
          // The key is taken from the state at the time of the reply and before the repaint,
          // because paintSongList drops a refusal whose key does not match.
          _refusedOn = ListKey(MacObj(_state, "musicPlaylist"));
          syncMusicBooth();
        });
  } else if (ident == QLatin1String("music-playlist-refresh")) {
    const std::optional<MacRow> row = lists().selected(QStringLiteral("musicSong"));
    if (!row) {
      voice().say(QStringLiteral("Select a song in the list first."));
      return true;
    }
    postAction({{"action", ident}, {"index", MacLeadingInt(row->rid)}}, QStringLiteral("Refreshing that song…"));
  } else if (ident == QLatin1String("music-label")) {
    // Editing a label ends: the typed title and artist go to the selected song.
    const std::optional<MacRow> row = lists().selected(QStringLiteral("musicSong"));
    // Leaving a field with no song selected is ordinary, so this ends without a message, unlike
    // the refresh button.
    if (!row) return true;
    // The action sent differs from the ident here, so ident can't be passed on as the other
    // branches do.
    postAction({{"action", "music-playlist-label"},
                {"index", row->rid.toInt()},
                {"title", fieldText(QStringLiteral("musicTitle"))},
                {"artist", fieldText(QStringLiteral("musicArtist"))}},
               QStringLiteral("Saved."));
  } else if (ident == QLatin1String("music-round-save")) {
    postAction({{"action", ident}, {"name", fieldText(QStringLiteral("roundName"))}},
               QStringLiteral("Saving that round…"));
  } else if (ident == QLatin1String("music-round-load") || ident == QLatin1String("music-round-delete")) {
    const std::optional<MacRow> row = lists().selected(QStringLiteral("musicRound"));
    const QString id = row ? row->rid : QString();
    // One test covers both no selected row and a row with an empty id.
    if (id.isEmpty()) {
      voice().say(QStringLiteral("Pick a saved round first."));
      return true;
    }
    postAction({{"action", ident}, {"id", id}, {"name", fieldText(QStringLiteral("roundName"))}}, sent);
  } else {
    return false;
  }
  return true;
}
