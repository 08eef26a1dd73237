// Message accents, countdown text, file references and image drawing.
#pragma once

#include <QImage>
#include <QString>
#include <string>

#include "overlay/DrawTypes.h"

class QPainter;
struct OverlayColors;

// Accent colour of a message kind (case-sensitive).
Col AccentFor(const std::string& kind, const OverlayColors& colors);
// "%d:%02d", or "%d:%02d:%02d" from one hour up, seconds rounded up.
std::string VoteClock(float seconds);
// Local path of a photo or file reference ("file:" URL, uploads reference
// or a path); empty when none.
QString FilePath(const std::string& ref);
// The file's first image at full size, turned upright by its orientation
// tag; null when none.
QImage ImageFile(const std::string& ref);
// The file's image fitted into the box, centred, rounded; `panorama` shows
// the central quarter width and half height.
void DrawFitImage(QPainter* ctx, const std::string& ref, const Box& box, bool panorama, float r);
// One code point per element to a platform string (invalid ones dropped).
QString NsW(const std::wstring& w);
