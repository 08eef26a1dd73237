#pragma once
// The QR card's captions on the Display page: eight preset lines the wall
// keeps and five custom lines (with their on flags) kept in layout.ini, which
// the plug-in reads; and the switch that hides the text by the QR code.
#include "booth/pane/BoothPane.h"

#include <QList>
#include <QStringList>

class MacBtn;
class MacSettingBinder;
class QCheckBox;
class QComboBox;
class QLineEdit;

class MacQrCard : public MacPane {
  Q_OBJECT
 public:
  MacQrCard(const MacPaneDoors& doors, MacSettingBinder& binder, QObject* parent = nullptr);
  // Fills the caption lists from layout.ini (built-in texts where a preset is
  // empty) and shows the chosen one.
  void loadQrFromDisk();

 private:
  QWidget* build() override;
  void qrPickChanged(QWidget* sender);
  void qrExtraToggle(QWidget* sender);
  void saveQr(QWidget* sender);
  void qrCaption(QWidget* sender);
  int picked() const;

  MacSettingBinder& _binder;
  QStringList _qrLineA, _qrLineB;
  QList<bool> _qrExtraOn;
  QComboBox* _qrWhich = nullptr;
  MacBtn *_qrOn = nullptr, *_qrOff = nullptr;
  QCheckBox* _qrHide = nullptr;
  QLineEdit *_qrA = nullptr, *_qrB = nullptr;
};
