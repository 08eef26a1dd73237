#pragma once
// The Live Screen page: what the TV shows now ("live" list, from the state's
// feed) and what the DJ turned down ("rej" list), one at a time behind the
// Live and Rejected buttons; the full text of the selected row, its photo, and
// the two lists' row menus.
#include "booth/pane/BoothPane.h"

class MacBtn;
class QLineEdit;
struct MacMenuItem;
struct MacRow;

class MacLivePage : public MacPane {
  Q_OBJECT
 public:
  explicit MacLivePage(const MacPaneDoors& doors, QObject* parent = nullptr);

 private:
  QWidget* build() override { return buildLive(); }
  QWidget* buildLive();
  void syncState(const QJsonObject& state) override;
  // The Live and Rejected buttons: shows their list.
  void liveTab(QWidget* sender);
  // "View photo" under a list (its object name is the list's).
  void viewPhoto(QWidget* sender);
  void rowPicked(const QString& list, const MacRow& row);
  void menuAct(const MacMenuItem& item, const MacRow& row);

  QWidget *_liveList = nullptr, *_rejList = nullptr;
  MacBtn *_liveBtn = nullptr, *_rejBtn = nullptr;
  QLineEdit *_detailLive = nullptr, *_detailRej = nullptr;
};
