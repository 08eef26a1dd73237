// Operations of the booth controller that belong to the Games tab (booth/games), in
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

// ===== Games tab (games/) =======================================================================

void MacBoothController::buildGames() { _pages.insert(QStringLiteral("games"), pageFill({})); }
void MacBoothController::gameSlide(QWidget*) {}
void MacBoothController::gameAct(QWidget*) {}

