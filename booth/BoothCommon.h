#pragma once
// Plain helpers shared by every part of the booth: JSON values as text, the
// settings file as the booth sees it, colours and fonts in the booth's own
// sizes, the main-thread hop and the user defaults.
#include <QColor>
#include <QFont>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

class QSettings;
class QWidget;

// Display text for a JSON value: a string unchanged, a number in decimal,
// true/false as "1"/"0", anything else empty.
QString MacStr(const QJsonValue& value);

// A JSON number as a whole count, truncated toward zero and held within
// +/- 2^53 (the whole numbers a double keeps exact); anything else is 0.
qint64 MacWhole(const QJsonValue& value);

// layout.ini in the data folder.
QString MacLayoutPath();
// Value of the first line that begins with key + "=" (one carriage return
// before the line end is dropped); empty when missing.
QString MacLayoutValue(const QString& key);
// Sets one key line in place (appended when missing); other lines are kept.
// False when the file could not be written.
bool MacLayoutSet(const QString& key, const QString& value);

// The text with every CR and LF turned into a blank, cut to at most n UTF-16
// units without splitting a surrogate pair.
QString MacClipText(const QString& text, int n);

// The seven tables whose rows are queue cards.
bool MacQueueName(const QString& name);

// Lets a view grow and shrink vertically; with height above 0 it asks for that
// height and never less than min(72, height).
void MacLetGrow(QWidget* view, int height);

// Runs fn on the application's main thread: at once when already there,
// otherwise queued. Without an application object the work is dropped.
void MacOnMain(std::function<void()> fn);

// An opaque colour from 0..255 components.
inline QColor MacRgb(int r, int g, int b) { return QColor(r, g, b); }
// The system font in pixel sizes (booth points are logical pixels), times the
// booth zoom's scale.
QFont MacFont(double px, QFont::Weight weight = QFont::Normal);
// The booth zoom's scale in force (1, 1.25 or 1.5); 1 while a MacZoomHold
// lives (a painter that scales itself draws at 100 % sizes).
double MacBoothScale();
struct MacZoomHold {
  MacZoomHold();
  ~MacZoomHold();
  MacZoomHold(const MacZoomHold&) = delete;
  MacZoomHold& operator=(const MacZoomHold&) = delete;
};
// Paints a widget's background in one colour.
void MacPaintBackground(QWidget* w, const QColor& c);
// A page with a row of sub-tab buttons over views that share the rest of its
// height (the buttons show one view at a time).
QWidget* MacSubTabPage(QWidget* tabsRow, std::initializer_list<QWidget*> views);

// The booth's user defaults ("tavro." keys).
std::unique_ptr<QSettings> MacDefaults();

// The booth's colours.
QColor MacTextWhite();
QColor MacFieldDark();
QColor MacQueueDark();
QColor MacPanel();
QColor MacAccent();

// The bundle folder that holds the booth's code (the plug-in bundle, or the
// moderator application), and its Contents/Resources. A host that keeps the
// booth elsewhere (and the tests) may name it with MacSetCodeBundle.
QString MacCodeBundle();
QString MacCodeResources();
void MacSetCodeBundle(const QString& bundlePath);
