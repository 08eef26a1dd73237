#pragma once
// The Brand page: the venue website and logo on the QR card and guest phones,
// and the look of the guest pages.
#include "booth/pane/BoothPane.h"

class MacSettingBinder;
class QComboBox;
class QLabel;
class QLineEdit;
struct MacSettingsSeams;

class MacBrandPage : public MacPane {
  Q_OBJECT
 public:
  MacBrandPage(const MacPaneDoors& doors, MacSettingBinder& binder, MacSettingsSeams& seams, QObject* parent = nullptr);

 private:
  QWidget* build() override;
  void syncState(const QJsonObject& state) override;
  void saveBrand(QWidget* sender);
  void chooseLogo(QWidget* sender);
  void clearLogo(QWidget* sender);
  void guestLookPicked(QWidget* sender);
  void editLooks(QWidget* sender);

  MacSettingBinder& _binder;
  MacSettingsSeams& _seams;
  QLineEdit* _brandUrl = nullptr;
  QLabel *_logoStatus = nullptr, *_guestLookStatus = nullptr;
  QComboBox* _guestLooks = nullptr;
};
