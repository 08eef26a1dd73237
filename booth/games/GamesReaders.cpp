// Readers of the Games tab's control registries: a set-up control is entered
// under its identifier when built and read back by it.
#include "booth/MacBoothController.h"

#include <QComboBox>
#include <QLineEdit>

QString MacBoothController::fieldText(const QString& key) const {
  QLineEdit* f = _gameFields.value(key);
  return f ? f->text().trimmed() : QString();
}

QString MacBoothController::popValue(const QString& name, const QString& fallback) const {
  QComboBox* pop = _pops.value(name);
  const QString id = pop && pop->currentIndex() >= 0 ? pop->currentData(Qt::UserRole).toString() : QString();
  return id.isEmpty() ? fallback : id;
}
