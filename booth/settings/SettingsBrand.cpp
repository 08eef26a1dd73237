// The Brand page: the venue website, the logo (checked and cropped here, then
// sent) and the guest pages' look.
#include "booth/settings/SettingsBrand.h"

#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/PaneKit.h"
#include "booth/settings/SettingBinder.h"
#include "booth/settings/SettingsFrame.h"
#include "booth/settings/SettingsLogic.h"
#include "booth/settings/SettingsTab.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

// Lets the DJ set the venue website, the logo and the look of the guest pages. The website travels
// through the shared binder, which also writes the field from the wall's settings, while the logo
// and the looks use the page's own requests. A logo is checked and cropped before it is sent, and
// the website is posted after it once the wall has accepted it. syncState brings the logo line,
// the look line and the looks pop-up in step with the polled state, without posting a pick of its
// own.
MacBrandPage::MacBrandPage(const MacPaneDoors& doors, MacSettingBinder& binder, MacSettingsSeams& seams,
                           QObject* parent)
    : MacPane(doors, parent), _binder(binder), _seams(seams) {}

QWidget* MacBrandPage::build() {
  _brandUrl = MacNamedField("brandUrl", "https://yourvenue.com");
  // Not bound once, so each walk may rewrite the field, and set to clear, so a missing or empty
  // website empties it.
  _binder.bind(_brandUrl, QStringLiteral("brandUrl"), MacSettingKind::Field, false, true);
  _logoStatus = MacLabel(QStringLiteral("Using the TAVRO logo"));
  _logoStatus->setObjectName(QStringLiteral("logoStatus"));
  _guestLooks = new QComboBox;
  _guestLooks->setObjectName(QStringLiteral("guestLooks"));
  _guestLooks->setFont(MacFont(13));
  _guestLooks->setFixedWidth(240);
  // Gives the pop-up an entry before any state has brought the wall's looks.
  _guestLooks->addItem(QStringLiteral("Tavro Theme"), QStringLiteral("tavro"));
  // Wired after the first item is in: adding to an empty combo box changes its current index, and
  // that must not count as a pick by the DJ.
  wire(_guestLooks, &MacBrandPage::guestLookPicked);
  _guestLookStatus = MacLabel(QStringLiteral("Tavro Theme is on phones"));
  _guestLookStatus->setObjectName(QStringLiteral("guestLookStatus"));
  return MacSettingsPage(
      {MacHeading(QStringLiteral("YOUR BRAND")),
       MacLabel(QStringLiteral("Put your venue website and logo on the QR card and guest phones.")),
       MacSideBySide(
           {MacGroup({MacSection(QStringLiteral("WEBSITE")), _brandUrl,
                      MacActions(
                          {MacNamed(button(QStringLiteral("Save website"), &MacBrandPage::saveBrand), "saveBrand")})}),
            MacGroup(
                {MacSection(QStringLiteral("LOGO")),
                 MacLabel(QStringLiteral("PNG with a transparent background. Wide 800 x 200 works best. Square 512 x "
                                         "512 also works. Max 2 MB.")),
                 MacActions({MacNamed(button(QStringLiteral("Choose PNG"), &MacBrandPage::chooseLogo), "chooseLogo"),
                             MacNamed(button(QStringLiteral("Remove logo"), &MacBrandPage::clearLogo), "clearLogo")}),
                 _logoStatus})}),
       MacSection(QStringLiteral("GUEST APP BACKGROUND")),
       MacLabel(QStringLiteral(
           "Pick the look on guest phones. Tavro Theme is the usual page and cannot be changed. Save a new "
           "look in the editor.")),
       MacActions({_guestLooks, MacNamed(button(QStringLiteral("Edit looks"), &MacBrandPage::editLooks), "editLooks")}),
       _guestLookStatus});
}

// ----- Looks, website -------------------------------------------------------------------------

void MacBrandPage::guestLookPicked(QWidget*) {
  QString id =
      _guestLooks && _guestLooks->currentIndex() >= 0 ? _guestLooks->currentData(kItemIdRole).toString() : QString();
  // No current item, or an item without an id, falls back to the standard look, so "apply" is
  // never posted empty.
  if (id.isEmpty()) id = QStringLiteral("tavro");
  post(QStringLiteral("/api/guest-bg-looks"), QJsonObject {{QStringLiteral("apply"), id}});
}

// Reads gPort at the press, so the editor opens on the port last set, including one changed on the
// Connection page.
void MacBrandPage::editLooks(QWidget*) { MacOpenAddress(QStringLiteral("http://127.0.0.1:%1/bg").arg(gPort)); }

// An emptied field is posted as empty text. Going through the binder keeps this change in turn
// with the other settings posts.
void MacBrandPage::saveBrand(QWidget*) { _binder.post(QJsonObject {{QStringLiteral("brandUrl"), _brandUrl->text()}}); }

// ----- Logo ------------------------------------------------------------------------------------

void MacBrandPage::chooseLogo(QWidget*) {
  const QString path = _seams.desk.openFile({QStringLiteral("png")});
  // No file was chosen, so the status line and the present logo stay as they are.
  if (path.isEmpty()) return;
  QByteArray bytes;
  QFile file(path);
  // Reads at most one byte past the limit: enough to tell a file that is too big from one exactly
  // at the limit, without loading a huge file. A folder or a file that cannot be opened leaves
  // bytes empty for the check below.
  if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) bytes = file.read(kLogoMaxBytes + 1);
  if (!MacLogoFileOk(bytes)) {
    MacSay(_logoStatus, QStringLiteral("Use a PNG under 2 MB."));
    return;
  }
  const QByteArray png = MacCroppedPng(bytes);
  // The file passed the first check but gave no picture, hence a message of its own.
  if (png.isEmpty()) {
    MacSay(_logoStatus, QStringLiteral("Could not read that PNG."));
    return;
  }
  MacSay(_logoStatus, QStringLiteral("Sending the logo…"));
  // JSON cannot carry raw bytes, so the picture goes as base64, which makes it a third larger: 3
  // bytes become 4 characters.
  api(QStringLiteral("POST"), QStringLiteral("/api/brand-logo"),
      QJsonObject {{QStringLiteral("png"), QString::fromLatin1(png.toBase64())}},
      [this](const std::optional<QJsonObject>& r) {
        // With no answer at all the error stays empty, and MacTaken decides the outcome. The
        // wall's own words are preferred whenever it sent some.
        const QString error = r ? MacText(*r, "error") : QString();
        if (!error.isEmpty() || !MacTaken(r)) {
          if (_logoStatus)
            MacSay(_logoStatus, error.isEmpty() ? QStringLiteral("The wall did not save the logo. Try again.") : error);
          return;
        }
        MacSay(_logoStatus, QStringLiteral("Logo saved."));
        // The website goes with the logo, now that the wall answered.
        _binder.post(QJsonObject {{QStringLiteral("brandUrl"), _brandUrl->text()}});
      });
}

void MacBrandPage::clearLogo(QWidget*) {
  // The same path as for sending a logo; "clear" in the body takes the place of "png". The website
  // is not posted here.
  api(QStringLiteral("POST"), QStringLiteral("/api/brand-logo"), QJsonObject {{QStringLiteral("clear"), true}},
      [this](const std::optional<QJsonObject>& r) {
        const QString error = r ? MacText(*r, "error") : QString();
        if (!error.isEmpty())
          MacSay(_logoStatus, error);
        else
          MacSay(_logoStatus, MacTaken(r) ? QStringLiteral("Using the TAVRO logo")
                                          : QStringLiteral("The wall did not remove the logo. Try again."));
      });
}

// Each part stands alone: a state that lacks the brand object or the looks leaves that part of the
// page unchanged.
void MacBrandPage::syncState(const QJsonObject& state) {
  // Brand logo.
  if (state.value(QStringLiteral("brand")).isObject())
    MacSay(_logoStatus, MacFlag(MacObj(state, "brand"), "customLogo") ? QStringLiteral("Logo saved.")
                                                                      : QStringLiteral("Using the TAVRO logo"));

  // Guest look line.
  const QString bgStatus = MacText(state, "guestBgStatus");
  const QString lookActive = MacText(state, "guestLookActive");
  {
    // The wall's own status text comes first. With no status and no active look the standard line
    // shows; with an active look but no status the line keeps what it said.
    if (!bgStatus.isEmpty())
      MacSay(_guestLookStatus, bgStatus);
    else if (lookActive.isEmpty())
      MacSay(_guestLookStatus, QStringLiteral("Tavro Theme is on phones"));
  }

  // Guest looks pop-up.
  const QJsonArray looks = MacArr(state, "guestLooks");
  // An open or focused pop-up is not rebuilt under the DJ's hand, and an empty list does not wipe
  // the entries already there.
  if (!looks.isEmpty() && !MacBusy(_guestLooks)) {
    // Clearing, refilling and selecting all change the current index; unblocked, those signals
    // could reach guestLookPicked and post a look nobody picked.
    const QSignalBlocker quiet(_guestLooks);
    // Taken before clear(), which drops the items and their ids.
    const QString remembered =
        _guestLooks->currentIndex() >= 0 ? _guestLooks->currentData(kItemIdRole).toString() : QString();
    _guestLooks->clear();
    for (const QJsonValue& v : looks) {
      const QJsonObject o = v.toObject();
      const QString name = MacText(o, "name");
      if (!v.isObject() || name.isEmpty()) continue;
      _guestLooks->addItem(name);
      // The id sits under kItemIdRole because guestLookPicked and the search below read that role.
      _guestLooks->setItemData(_guestLooks->count() - 1, MacText(o, "id"), kItemIdRole);
    }
    // The pop-up's own choice outlives the rebuild; the wall's active look is used only when there
    // was none. With "a" selected and "b" active, "a" stays selected.
    const QString pick = remembered.isEmpty() ? lookActive : remembered;
    if (!pick.isEmpty()) {
      const int at = _guestLooks->findData(pick, kItemIdRole);
      // If the look is gone from the list, the first item stays current, as Qt selects it when the
      // emptied box is refilled.
      if (at >= 0) _guestLooks->setCurrentIndex(at);
    }
  }
}
