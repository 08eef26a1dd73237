#pragma once
// The Requests page, two views behind its Queue and Spotify Playlist buttons:
//   Queue    the guests' song requests ("req" list), the full text of the
//            selected one and its row menu (search, mark played, refuse,
//            clear, block); the Alerts and Silent switches of the window
//            title, the request lock and "Library Only Search"
//   Spotify  the couple's must-play or banned list ("couple"), one at a time,
//            its row menu, and the import of a public playlist into it
// Alerts and Silent are the booth's own (kept in the user defaults); the
// library search shows the wall's `typedRequests` through the Settings tab's
// binder.
#include "booth/pane/BoothPane.h"

#include <QString>

class MacBtn;
class MacSettingBinder;
class QCheckBox;
class QLineEdit;
struct MacMenuItem;
struct MacRow;

class MacRequestsPage : public MacPane {
  Q_OBJECT
 public:
  MacRequestsPage(const MacPaneDoors& doors, MacSettingBinder& binder, QObject* parent = nullptr);

  // More waiting requests raise the window title's new-post mark.
  bool alerts() const { return _reqAlerts; }
  // Requests are left out of the title's waiting count and its mark.
  bool silent() const { return _reqSilent; }
  // The requests listed that are neither played nor refused.
  qint64 waiting() const;

 private:
  QWidget* build() override { return buildRequests(); }
  QWidget* buildRequests();
  void syncState(const QJsonObject& state) override;
  void rowPicked(const QString& list, const MacRow& row);
  void menuAct(const MacMenuItem& item, const MacRow& row);
  void pairTapped(const QString& key, bool on);
  // The page's buttons.
  void reqTab(QWidget* sender);
  void lockList(QWidget* sender);
  void librarySearch(QWidget* sender);
  void spotTab(QWidget* sender);
  void importSpotify(QWidget* sender);

  MacSettingBinder& _binder;
  QWidget *_reqQueue = nullptr, *_reqSpot = nullptr;
  MacBtn *_reqQueueBtn = nullptr, *_reqSpotBtn = nullptr;
  QCheckBox *_lockList = nullptr, *_librarySearch = nullptr;
  MacBtn *_spotMust = nullptr, *_spotBan = nullptr;
  QLineEdit* _spotLink = nullptr;
  QLineEdit* _detailReq = nullptr;
  // The Spotify list in view: "must" (Music to Play) or "ban" (Music not to Play).
  QString _spotList = QStringLiteral("must");
  bool _reqAlerts = true;
  bool _reqSilent = false;
};
