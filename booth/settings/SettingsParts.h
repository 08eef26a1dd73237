#pragma once
// What the Settings and Info tab files share beyond the controller's members.
#include "booth/link/LinkCommon.h"

#include <QJsonObject>
#include <QString>
#include <optional>

class MacBoothController;
class QSlider;
class QWidget;

// The Update page (its head, the version and status lines, the two install
// buttons with the progress bar, and the change list), registered as the
// settings page "update".
void MacBuildUpdatePage(MacBoothController* booth);
// The booth's version: the bundle's version text, "0.89.4" when it has none.
QString MacInstalledVersion();
// The address of the maker's online relay (a setting: TAVRO_RELAY_HOST), whose
// host marks a join link as an online link.
QString MacRelayHost();

// Starts the local wall server on the port, stopping the one that runs (the
// booth's seam when set, else the platform's server control).
void MacStartWall(MacBoothController* booth, int port);
