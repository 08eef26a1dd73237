#pragma once
// The Guests page: the booth language, what guests may send, the request
// tab's parts and the house rules (Permissions); the tip links (Tips); and
// the folder of the night's photo album (Album).
#include "booth/pane/BoothPane.h"

class MacSettingBinder;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
struct MacSettingsSeams;

class MacGuestsPage : public MacPane {
  Q_OBJECT
 public:
  MacGuestsPage(const MacPaneDoors& doors, MacSettingBinder& binder, MacSettingsSeams& seams,
                QObject* parent = nullptr);

 signals:
  // The DJ picked the booth language (its code); the wall is told too.
  void languagePicked(const QString& code);

 private:
  QWidget* build() override;
  void syncState(const QJsonObject& state) override;
  void langChanged(QWidget* sender);
  void guestTab(QWidget* sender);
  void saveRules(QWidget* sender);
  void saveTips(QWidget* sender);
  void chooseAlbum(QWidget* sender);
  void openAlbum(QWidget* sender);
  void clearAlbum(QWidget* sender);

  MacSettingBinder& _binder;
  MacSettingsSeams& _seams;
  QComboBox* _lang = nullptr;
  QPlainTextEdit* _rules = nullptr;
  QLineEdit *_tip1 = nullptr, *_tip2 = nullptr, *_tip3 = nullptr;
  QLabel* _albumPath = nullptr;
  QWidget *_guestPerm = nullptr, *_guestTips = nullptr, *_guestAlbum = nullptr;
};
