// Operations of the booth controller that belong to the Settings and Info tabs (booth/settings), in
// the small form the booth frame needs until that area is built. The area
// deletes this file (or the definitions it brings itself) in the same commit
// that adds its own.
#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

// ===== Settings and Info tabs (settings/) =======================================================

void MacBoothController::buildSettings() {
  // Names and codes are paired by position, and the loop below runs to a fixed 10. A new language
  // needs an entry at the same place in both arrays and a higher bound.
  static const char* const kLangNames[] = {"English", "Welsh",  "French",     "Spanish",  "German",
                                           "Italian", "Polish", "Portuguese", "Romanian", "Arabic"};
  static const char* const kLangCodes[] = {"en", "cy", "fr", "es", "de", "it", "pl", "pt", "ro", "ar"};
  _lang = new QComboBox;
  _lang->setObjectName(QStringLiteral("lang"));
  _lang->setFixedSize(180, 28);
  for (int i = 0; i < 10; ++i) _lang->addItem(QString::fromUtf8(kLangNames[i]), QString::fromUtf8(kLangCodes[i]));
  // activated fires only when the user picks an entry, so setting the box from code does not run
  // langChanged.
  QObject::connect(_lang, &QComboBox::activated, this, [this] { langChanged(_lang); });
  QWidget* display = pageFill({row({label(QStringLiteral("Language")), _lang})});

  _nodeBtn = button(QStringLiteral("Install Node"), nullptr);
  _nodeHelp = label(QString());
  QWidget* update = pageFill({row({_nodeBtn}), _nodeHelp});
  // These keys must equal the object names of the tab buttons below: showSet uses one identifier
  // to find the page and to light its button.
  _setPages.insert(QStringLiteral("display"), display);
  _setPages.insert(QStringLiteral("update"), update);

  MacBtn* displayTab = button(QStringLiteral("Display"), nullptr);
  displayTab->setObjectName(QStringLiteral("display"));
  MacBtn* updateTab = button(QStringLiteral("Update"), nullptr);
  updateTab->setObjectName(QStringLiteral("update"));
  for (MacBtn* b : {displayTab, updateTab}) {
    _setTabs << b;
    QObject::connect(b, &QAbstractButton::clicked, this, [this, b] { showSet(b->objectName()); });
  }
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(row({displayTab, updateTab}));
  // Both sub-pages sit in the same column with equal stretch. showSet hides all but one, and a
  // hidden widget takes no space, so the visible one fills the page.
  column->addWidget(display, 1);
  column->addWidget(update, 1);
  _pages.insert(QStringLiteral("settings"), page);
  // Has to come after _setPages and _setTabs are filled, because showSet looks through both. It
  // also settles _setPage when that is still empty.
  showSet(_setPage);
}

void MacBoothController::buildInfo() { _pages.insert(QStringLiteral("info"), pageFill({})); }

void MacBoothController::showSet(const QString& sub) {
  // While _setup is set, each request ends on the update page, whatever sub-page was asked for.
  QString id = _setup ? QStringLiteral("update") : sub;
  // An empty or unknown identifier falls back to "display", so _setPage is left naming that page
  // and not a missing one.
  if (id.isEmpty() || !_setPages.contains(id)) id = QStringLiteral("display");
  _setPage = id;
  for (auto it = _setPages.constBegin(); it != _setPages.constEnd(); ++it) it.value()->setVisible(it.key() == id);
  for (MacBtn* b : _setTabs) b->setOn(b->objectName() == id);
  if (id == QLatin1String("update")) layoutUpdatePage();
}

void MacBoothController::layoutUpdatePage() {}
void MacBoothController::loadQrFromDisk() {}
void MacBoothController::applyBoothZoom() {}
void MacBoothController::checkUpdate() {}
void MacBoothController::paintHot() {}

QWidget* MacBoothController::check(const QString& caption, const QString& key) {
  QLabel* text = label(caption);
  text->setWordWrap(false);
  // The pair starts on No, since localNo lights its button when the value is false. setYn changes
  // both later by the key.
  MacBtn* yes = localYes(key, false);
  MacBtn* no = localNo(key, false);
  yes->setFixedWidth(52);
  no->setFixedWidth(52);
  return row({text, yes, no});
}

MacBtn* MacBoothController::localYes(const QString& key, bool on) {
  MacBtn* b = button(QStringLiteral("Yes"), &MacBoothController::ynTap);
  // The name carries both the key and the answer, as in "local.notify|yes". ynTap splits it again
  // and setYn searches by it, so the format must stay the same in all of them.
  b->setObjectName(key + QStringLiteral("|yes"));
  b->setOnColor(MacRgb(52, 211, 153));
  b->setOn(on);
  // Listing the button here is what lets setYn reach it; a button left out would keep its old
  // look.
  _ynButtons << b;
  return b;
}

MacBtn* MacBoothController::localNo(const QString& key, bool on) {
  MacBtn* b = button(QStringLiteral("No"), &MacBoothController::ynTap);
  b->setObjectName(key + QStringLiteral("|no"));
  b->setOnColor(MacRgb(251, 113, 133));
  // Lit for the opposite value, so exactly one button of a pair is on.
  b->setOn(!on);
  _ynButtons << b;
  return b;
}

void MacBoothController::setYn(const QString& key, bool on) {
  // The bar ends the key, so setting "local.req" does not also change "local.reqAlerts|yes".
  const QString prefix = key + QLatin1Char('|');
  for (MacBtn* b : _ynButtons) {
    if (!b->objectName().startsWith(prefix)) continue;
    b->setOn(b->objectName().endsWith(QLatin1String("|yes")) ? on : !on);
  }
}

void MacBoothController::ynTap(QWidget* sender) {
  // Taps are ignored while _applying is set, so nothing is stored or posted during that time.
  if (_applying || !sender) return;
  const QString ident = sender->objectName();
  const int bar = ident.lastIndexOf(QLatin1Char('|'));
  // Stops names without a bar (-1) and names with an empty key (0). For "local.notify|yes" the bar
  // is at 12, which gives the key "local.notify" and the answer "yes".
  if (bar <= 0) return;
  const QString key = ident.left(bar);
  const bool on = ident.mid(bar + 1) == QLatin1String("yes");
  // Both buttons are redrawn before anything is stored or sent, so the tap shows at once.
  setYn(key, on);
  // Keys with these prefixes stay in the booth and are never posted. Only the three named below
  // are also saved to the defaults; any other just changes its buttons.
  if (key.startsWith(QLatin1String("local.")) || key.startsWith(QLatin1String("keep."))) {
    const auto defaults = MacDefaults();
    if (key == QLatin1String("local.reqAlerts")) {
      _reqAlerts = on;
      defaults->setValue(QStringLiteral("tavro.reqAlerts"), on);
    } else if (key == QLatin1String("local.reqSilent")) {
      _reqSilent = on;
      defaults->setValue(QStringLiteral("tavro.reqSilent"), on);
    } else if (key == QLatin1String("local.notify")) {
      _notifyNew = on;
      defaults->setValue(QStringLiteral("tavro.notify"), on);
    }
    return;
  }
  // Every other key is a wall setting and goes out as a body with this single pair.
  post(QStringLiteral("/api/settings"), QJsonObject {{key, on}});
}

void MacBoothController::openUpdate(QWidget*) {
  showPage(QStringLiteral("settings"));
  showSet(QStringLiteral("update"));
}

void MacBoothController::openDiscord(QWidget*) {}
void MacBoothController::openFacebook(QWidget*) {}
void MacBoothController::openSite(QWidget*) {}
