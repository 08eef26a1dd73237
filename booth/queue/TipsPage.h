#pragma once
// The Tips page: the guests' tips waiting for the DJ ("tip" list), the full
// text of the selected one, and its row menu (approve, reject, block).
#include "booth/pane/BoothPane.h"

class QLineEdit;
struct MacRow;

class MacTipsPage : public MacPane {
  Q_OBJECT
 public:
  explicit MacTipsPage(const MacPaneDoors& doors, QObject* parent = nullptr);

 private:
  QWidget* build() override { return buildTips(); }
  QWidget* buildTips();
  void syncState(const QJsonObject& state) override;
  void rowPicked(const QString& list, const MacRow& row);

  QLineEdit* _detailTip = nullptr;
};
