// TV profiles: named sets of the TV's display settings that the wall keeps;
// the booth lists, saves, loads and deletes them.
#include "booth/settings/SettingsProfiles.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/MacBtn.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"
#include "booth/settings/SettingBinder.h"
#include "booth/settings/SettingsFrame.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// Builds the row of saved TV profiles and sends the DJ's choices to the wall as JSON requests; the
// booth itself holds no more than the pop-up's items. SelectedId turns the chosen item into the id
// that Load and Delete post; an empty id makes both return without asking. Answers arrive later in
// the lambdas, where the voice speaks the outcome. Saving and deleting then fetch the list again,
// while a successful load makes the binder reload the settings controls.
QString SelectedId(const QComboBox* pop) {
  return pop && pop->currentIndex() >= 0 ? pop->currentData(kItemIdRole).toString() : QString();
}

// The line for a reply: done when the wall took it, else its error, else the
// fallback (in English; the voice says it in the booth language).
QString Outcome(const std::optional<QJsonObject>& r, const QString& done, const QString& noAnswer) {
  // A request without an answer and a refusal without a text both leave error empty and end in
  // noAnswer; a refusal that carries a text is told in the wall's own words.
  if (MacTaken(r)) return done;
  const QString error = r ? MacText(*r, "error") : QString();
  return error.isEmpty() ? noAnswer : error;
}

}  // namespace

MacTvProfiles::MacTvProfiles(const MacPaneDoors& doors, MacSettingBinder& binder, QObject* parent)
    : MacPane(doors, parent), _binder(binder) {}

QWidget* MacTvProfiles::build() {
  _profileName = MacField(QString());
  _profileName->setObjectName(QStringLiteral("profileName"));
  _profileName->setPlaceholderText(QStringLiteral("Venue name"));
  _profileName->setFixedWidth(180);
  _profiles = MacSettingsPop({QStringLiteral("No saved profiles")}, 180);
  _profiles->setObjectName(QStringLiteral("profiles"));
  MacBtn* save = button(QStringLiteral("Save profile"), &MacTvProfiles::saveProfile);
  save->setObjectName(QStringLiteral("saveProfile"));
  MacBtn* load = button(QStringLiteral("Load"), &MacTvProfiles::loadProfile);
  load->setObjectName(QStringLiteral("loadProfile"));
  MacBtn* remove = button(QStringLiteral("Delete"), &MacTvProfiles::deleteProfile);
  remove->setObjectName(QStringLiteral("deleteProfile"));

  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(MacSection(QStringLiteral("TV PROFILES")));
  column->addWidget(MacSideBySide({MacActions({_profileName, save}), MacActions({_profiles, load, remove})}));
  return box;
}

void MacTvProfiles::refreshProfiles() {
  api(QStringLiteral("GET"), QStringLiteral("/api/tv-profiles"), std::nullopt,
      [this](const std::optional<QJsonObject>& r) {
        if (!_profiles) return;
        const QJsonArray list = r ? MacArr(*r, "profiles") : QJsonArray();
        // Read before clear() wipes it, so the choice is restored by id and not by row. With a, b,
        // c listed and b chosen, a reply of b, c finds b at row 0; a reply of a, c finds nothing
        // (-1), and the first item stays current.
        const QString remembered = SelectedId(_profiles);
        // Emptying and refilling moves the current index; the blocker holds the pop-up's signals
        // back until the lambda ends, on the early return too.
        const QSignalBlocker quiet(_profiles);
        _profiles->clear();
        for (const QJsonValue& v : list) {
          const QJsonObject o = v.toObject();
          const QString name = MacStr(o.value(QStringLiteral("name")));
          if (!v.isObject() || name.isEmpty()) continue;
          // addItem keeps the id as Qt::UserRole data, while SelectedId and findData read it
          // through kItemIdRole, so both must mean the same role.
          _profiles->addItem(name, MacStr(o.value(QStringLiteral("id"))));
        }
        if (_profiles->count() == 0) {
          // Added without an id, so Load and Delete do nothing while this text is the choice.
          _profiles->addItem(QStringLiteral("No saved profiles"));
          return;
        }
        if (!remembered.isEmpty()) {
          const int at = _profiles->findData(remembered, kItemIdRole);
          if (at >= 0) _profiles->setCurrentIndex(at);
        }
      });
}

void MacTvProfiles::saveProfile(QWidget*) {
  api(QStringLiteral("POST"), QStringLiteral("/api/tv-profiles"),
      QJsonObject {{QStringLiteral("name"), _profileName->text()}}, [this](const std::optional<QJsonObject>& r) {
        voice().say(Outcome(r, QStringLiteral("Profile saved."),
                            QStringLiteral("The wall did not save the profile. Try again.")));
        // Asked for inside the reply, so that the list is not fetched while the save is still on
        // its way.
        refreshProfiles();
      });
}

void MacTvProfiles::loadProfile(QWidget*) {
  const QString id = SelectedId(_profiles);
  if (id.isEmpty()) return;
  api(QStringLiteral("POST"), QStringLiteral("/api/tv-profiles/load"), QJsonObject {{QStringLiteral("id"), id}},
      [this](const std::optional<QJsonObject>& r) {
        // Loading needs a true "ok" in the reply; a refusal or no reply falls through to the error
        // text below and leaves the bound controls as they are.
        if (r && r->value(QStringLiteral("ok")).toBool()) {
          // The next walk writes the profile's values into the once-bound controls.
          _binder.reload();
          voice().say(QStringLiteral("Profile loaded."));
          return;
        }
        const QString error = r ? MacText(*r, "error") : QString();
        voice().say(error.isEmpty() ? QStringLiteral("Could not load that profile.") : error);
      });
}

void MacTvProfiles::deleteProfile(QWidget*) {
  const QString id = SelectedId(_profiles);
  if (id.isEmpty()) return;
  api(QStringLiteral("POST"), QStringLiteral("/api/tv-profiles/delete"), QJsonObject {{QStringLiteral("id"), id}},
      [this](const std::optional<QJsonObject>& r) {
        voice().say(Outcome(r, QStringLiteral("Profile deleted."),
                            QStringLiteral("The wall did not delete the profile. Try again.")));
        // The deleted id is still the pop-up's choice at this point; once the new list lacks it,
        // the first remaining profile becomes current, or the placeholder when none is left.
        refreshProfiles();
      });
}
