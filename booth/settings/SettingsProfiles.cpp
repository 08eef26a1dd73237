// TV profiles: named sets of the TV's display settings that the wall keeps;
// the booth lists, saves, loads and deletes them.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/settings/SettingsParts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

QString SelectedId(const QComboBox* pop) {
  return pop && pop->currentIndex() >= 0 ? pop->currentData(kItemIdRole).toString() : QString();
}

// The line for a reply: done when the wall took it, else its error, else the
// fallback (in English; the status line shows it in the booth language).
QString Outcome(const std::optional<QJsonObject>& r, const QString& done, const QString& noAnswer) {
  if (MacTaken(r)) return done;
  const QString error = r ? MacText(*r, "error") : QString();
  return error.isEmpty() ? noAnswer : error;
}

}  // namespace

void MacBoothController::refreshProfiles() {
  api(QStringLiteral("GET"), QStringLiteral("/api/tv-profiles"), std::nullopt,
      [this](const std::optional<QJsonObject>& r) {
        if (!_profiles) return;
        const QJsonArray list = r ? MacArr(*r, "profiles") : QJsonArray();
        const QString remembered = SelectedId(_profiles);
        const QSignalBlocker quiet(_profiles);
        _profiles->clear();
        for (const QJsonValue& v : list) {
          const QJsonObject o = v.toObject();
          const QString name = MacStr(o.value(QStringLiteral("name")));
          if (!v.isObject() || name.isEmpty()) continue;
          _profiles->addItem(name, MacStr(o.value(QStringLiteral("id"))));
        }
        if (_profiles->count() == 0) {
          _profiles->addItem(QStringLiteral("No saved profiles"));
          return;
        }
        if (!remembered.isEmpty()) {
          const int at = _profiles->findData(remembered, kItemIdRole);
          if (at >= 0) _profiles->setCurrentIndex(at);
        }
      });
}

void MacBoothController::saveProfile(QWidget*) {
  const QString name = _profileName ? _profileName->text() : QString();
  api(QStringLiteral("POST"), QStringLiteral("/api/tv-profiles"), QJsonObject {{QStringLiteral("name"), name}},
      [this](const std::optional<QJsonObject>& r) {
        if (_status)
          MacSay(_status, Outcome(r, QStringLiteral("Profile saved."),
                                  QStringLiteral("The wall did not save the profile. Try again.")));
        refreshProfiles();
      });
}

void MacBoothController::loadProfile(QWidget*) {
  const QString id = SelectedId(_profiles);
  if (id.isEmpty()) return;
  api(QStringLiteral("POST"), QStringLiteral("/api/tv-profiles/load"), QJsonObject {{QStringLiteral("id"), id}},
      [this](const std::optional<QJsonObject>& r) {
        if (r && r->value(QStringLiteral("ok")).toBool()) {
          _settings->binder().reload();
          if (_status) MacSay(_status, QStringLiteral("Profile loaded."));
          return;
        }
        const QString error = r ? MacText(*r, "error") : QString();
        if (_status) MacSay(_status, error.isEmpty() ? QStringLiteral("Could not load that profile.") : error);
      });
}

void MacBoothController::deleteProfile(QWidget*) {
  const QString id = SelectedId(_profiles);
  if (id.isEmpty()) return;
  api(QStringLiteral("POST"), QStringLiteral("/api/tv-profiles/delete"), QJsonObject {{QStringLiteral("id"), id}},
      [this](const std::optional<QJsonObject>& r) {
        if (_status)
          MacSay(_status, Outcome(r, QStringLiteral("Profile deleted."),
                                  QStringLiteral("The wall did not delete the profile. Try again.")));
        refreshProfiles();
      });
}
