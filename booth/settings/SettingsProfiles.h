#pragma once
// TV profiles on the Display page: named sets of the TV's display settings
// that the wall keeps; the booth lists, saves, loads and deletes them.
#include "booth/pane/BoothPane.h"

class MacSettingBinder;
class QComboBox;
class QLineEdit;

class MacTvProfiles : public MacPane {
  Q_OBJECT
 public:
  MacTvProfiles(const MacPaneDoors& doors, MacSettingBinder& binder, QObject* parent = nullptr);
  // Asks the wall for its profiles and fills the pop-up (the choice kept).
  void refreshProfiles();

 private:
  QWidget* build() override;
  void saveProfile(QWidget* sender);
  void loadProfile(QWidget* sender);
  void deleteProfile(QWidget* sender);

  MacSettingBinder& _binder;
  QLineEdit* _profileName = nullptr;
  QComboBox* _profiles = nullptr;
};
