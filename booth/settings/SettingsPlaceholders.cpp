// Placeholders of the Settings and Info tabs, in the small form the booth frame
// and the server link need until those tabs are built. Each is an ordinary
// definition: the commit that adds a real one deletes its placeholder here, so
// a leftover is a duplicate-symbol error at link time, never a silent stub.
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

// Builds a small Settings tab with two sub-pages and registers it, with a blank Info page, in the
// booth's page map. Everything hangs on object names: a tab button's name is also its key in
// _setPages, and showSet uses that one id to show a page, light its tab and remember the choice in
// _setPage. buildSettings has to fill the maps before it calls showSet. The remaining methods have
// empty bodies, so calls to them do nothing.
void MacBoothController::buildSettings() {
  static const char* const kLangNames[] = {"English", "Welsh",  "French",     "Spanish",  "German",
                                           "Italian", "Polish", "Portuguese", "Romanian", "Arabic"};
  static const char* const kLangCodes[] = {"en", "cy", "fr", "es", "de", "it", "pl", "pt", "ro", "ar"};
  _lang = new QComboBox;
  _lang->setObjectName(QStringLiteral("lang"));
  _lang->setFixedSize(180, 28);
  for (int i = 0; i < 10; ++i) _lang->addItem(QString::fromUtf8(kLangNames[i]), QString::fromUtf8(kLangCodes[i]));
  QObject::connect(_lang, &QComboBox::activated, this, [this] { langChanged(_lang); });
  bindSetting(_lang, QStringLiteral("lang"), MacSettingKind::Pop);
  QWidget* display = pageFill({row({label(QStringLiteral("Language")), _lang})});

  _nodeBtn = button(QStringLiteral("Install Node"), nullptr);
  _nodeHelp = label(QString());
  QWidget* update = pageFill({row({_nodeBtn}), _nodeHelp});
  _setPages.insert(QStringLiteral("display"), display);
  _setPages.insert(QStringLiteral("update"), update);

  MacBtn* displayTab = button(QStringLiteral("Display"), nullptr);
  displayTab->setObjectName(QStringLiteral("display"));
  MacBtn* updateTab = button(QStringLiteral("Update"), nullptr);
  updateTab->setObjectName(QStringLiteral("update"));
  // The buttons were made without a handler, so the click is connected here. The lambda reads the
  // name at the press, which lets both tabs share it.
  for (MacBtn* b : {displayTab, updateTab}) {
    _setTabs << b;
    QObject::connect(b, &QAbstractButton::clicked, this, [this, b] { showSet(b->objectName()); });
  }
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(row({displayTab, updateTab}));
  column->addWidget(display, 1);
  column->addWidget(update, 1);
  _pages.insert(QStringLiteral("settings"), page);
  // Both sub-pages were added to the same column, and this call hides the one not chosen. It comes
  // last because it needs the finished maps and tab list.
  showSet(_setPage);
}

void MacBoothController::buildInfo() { _pages.insert(QStringLiteral("info"), pageFill({})); }

void MacBoothController::showSet(const QString& sub) {
  // While _setup is set, any request leads to the update page. Otherwise an empty or unknown name,
  // such as one without an entry in _setPages, becomes "display", so a page is left visible.
  QString id = _setup ? QStringLiteral("update") : sub;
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

void MacBoothController::openUpdate(QWidget*) {
  // The main page is switched first, then the sub-page within it.
  showPage(QStringLiteral("settings"));
  showSet(QStringLiteral("update"));
}

void MacBoothController::openDiscord(QWidget*) {}
void MacBoothController::openFacebook(QWidget*) {}
void MacBoothController::openSite(QWidget*) {}

void MacBoothController::refreshProfiles() {}
void MacBoothController::paintWell(QWidget*, const QJsonValue&) {}
