#pragma once
// What the Settings and Info tab files share beyond the controller's members.
#include "booth/link/LinkCommon.h"

#include <QJsonObject>
#include <QString>
#include <optional>

class MacBoothController;
class QSlider;
class QWidget;

// The address of the maker's online relay (a setting: TAVRO_RELAY_HOST), whose
// host marks a join link as an online link.
QString MacRelayHost();

// Starts the local wall server on the port, stopping the one that runs (the
// booth's seam when set, else the platform's server control).
void MacStartWall(MacBoothController* booth, int port);
