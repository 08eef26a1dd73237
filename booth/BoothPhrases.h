#pragma once
// Booth captions in the chosen language: the phrase packs of lang.json keyed
// by the English text, and the walk that swaps the captions of a view tree.
#include <QtCore/qnamespace.h>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QObject;
class QWidget;

// The booth language in force ("en" before the first change).
QString MacAppliedLang();
void MacSetAppliedLang(const QString& code);

// The layout direction of a booth language: right to left for Arabic, left to
// right for every other language.
Qt::LayoutDirection MacLangDirection(const QString& code);
// The direction of the booth language in force.
inline Qt::LayoutDirection MacBoothDirection() { return MacLangDirection(MacAppliedLang()); }
// Gives a window of the booth (its main window, the photo and QR windows, a
// row menu, a question) the booth language's direction.
void MacDirectWindow(QWidget* window);

// The parsed phrase file (an object with a "booth" object), cached once valid;
// an empty object when there is none.
QJsonObject MacLangAll();
// Forgets the cached phrase file (tests, or a host that replaced the file).
void MacLangReset();

// The translation of an English text into lang, or the text itself.
QString MacPhrase(const QString& lang, const QString& text);

// A text of the wall in the booth language: one of its fixed texts, or one of
// its texts that carry values (the values kept as they came); any other text
// as it came.
QString MacWallText(const QString& lang, const QString& text);

// Writes a status line in the booth language: an English text of the booth
// (its %1, %2 ... filled with args, which are never translated) or a text of
// the wall (see MacWallText). A language change translates a fixed text again.
void MacSay(QLabel* line, const QString& english, const QStringList& args = {});

// Gives a button its title by its English text, shown in the booth language.
void MacSetTitle(QAbstractButton* button, const QString& english);

// Swaps every caption under view from language `from` to language `to` (an
// empty `from` marks the first walk).
void MacTranslate(QWidget* view, const QString& from, const QString& to);

// Swaps one text slot of an object. key names the slot ("macEng",
// "macEngPh", "macEngTip").
void MacSwapText(QObject* object, const char* key, const QString& current, const QString& from, const QString& to,
                 const std::function<void(const QString&)>& setter);

// The English text of a pop-up item whatever language it shows (the walk
// keeps it; an item never walked answers its own text). Actions that send an
// item's title (the look word) send this.
QString MacEnglishItem(const QComboBox* box, int index);

// The English key stored on an object for a slot, empty when none.
QString MacEnglishKey(const QObject* object, const char* key);
