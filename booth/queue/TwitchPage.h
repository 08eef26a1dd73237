#pragma once
// The Twitch music-safety page: the safe-check switch, the songs on the decks
// ("twitch" list, from the poll's follow-up), a search of the library with its
// marks, the restricted artists and the imported catalog, and the library
// export. A song is checked on Twitch's own catalog, then marked here.
#include "booth/pane/BoothPane.h"
#include "booth/pane/DeskSeams.h"

#include <QJsonArray>
#include <QList>
#include <optional>

class MacBtn;
class MacSettingBinder;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class MacTwitchPage : public MacPane {
  Q_OBJECT
 public:
  // binder: the Settings tab's, which shows the wall's safe-check setting on
  // the switch; desk: the file panels, the clipboard and the browser.
  MacTwitchPage(const MacPaneDoors& doors, MacSettingBinder& binder, MacDeskSeams desk, QObject* parent = nullptr);

  // The decks the wall reads (its /api/twitch answer's "decks"), as the rows
  // of the decks list.
  void showDecks(const QJsonArray& decks);
  // The song a check or a mark is for: on the Library pane the search result
  // the caret stands on, else the selected deck row; nothing without one.
  std::optional<QJsonObject> twitchSong() const;
  // The songs of the last library search, one a line of its list (for tests).
  const QJsonArray& foundSongs() const { return _twitchSongs; }

 private:
  QWidget* build() override { return buildTwitch(); }
  QWidget* buildTwitch();

  void twitchCheck(QWidget* sender);
  void twitchCatalog(QWidget* sender);
  void twitchTab(QWidget* sender);
  void twitchCheckSong(QWidget* sender);
  void twitchMark(QWidget* sender);
  void twitchFind(QWidget* sender);
  void twitchListFind(QWidget* sender);
  void twitchArtistAdd(QWidget* sender);
  void twitchArtistRemove(QWidget* sender);
  void twitchRestore(QWidget* sender);
  void twitchExport(QWidget* sender);
  void twitchImport(QWidget* sender);
  void twitchClearCatalog(QWidget* sender);
  QWidget* markRow();

  MacSettingBinder& _binder;
  MacDeskSeams _desk;
  QString _twitchCatalogUrl = QStringLiteral("https://www.twitch.tv/creatorcamp/en/dj-music/");
  QString _twitchPane = QStringLiteral("decks");
  QJsonArray _twitchSongs;
  QList<MacBtn*> _twitchTabs;
  QComboBox *_twitchFilter = nullptr, *_twitchListMode = nullptr;
  QLineEdit *_twitchSearch = nullptr, *_twitchArtist = nullptr;
  QPlainTextEdit *_twitchList = nullptr, *_twitchArtists = nullptr;
  QWidget *_twitchDecksPage = nullptr, *_twitchLibPage = nullptr, *_twitchListsPage = nullptr;
  QWidget* _twitchMarks = nullptr;
};
