#pragma once
// Helpers the state mirrors of the booth's areas share (the link's mirror, the
// Games and the Settings areas): reading the polled state, and writing a
// control without echo (signals blocked, a control the DJ is using left alone).
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

// Item roles of the booth's pop-ups.
constexpr int kItemIdRole = Qt::UserRole;           // a pop-up item's identifier
constexpr int kItemValueRole = Qt::UserRole + 1;    // a pop-up item's represented value
constexpr int kItemEnglishRole = Qt::UserRole + 7;  // the English title the caption walk keeps

// Reading the state: a missing key or one of another kind reads as empty.
QJsonObject MacObj(const QJsonObject& o, const char* key);
QJsonArray MacArr(const QJsonObject& o, const char* key);
QString MacText(const QJsonObject& o, const char* key);
bool MacFlag(const QJsonObject& o, const char* key);

// A control the DJ is using right now (focused, or a pop-up with its list open).
bool MacBusy(const QWidget* w);
// The item titled so in English, whatever language the pop-up shows; -1 when none.
int MacFindEnglish(const QComboBox* box, const QString& english);

// Writers that never post back: signals blocked, text set only when it differs.
void MacSetOn(QWidget* w, bool on);  // a booth button or a check box
void MacSetSlider(QSlider* s, double value);
void MacSetLabel(QLabel* l, const QString& text);
void MacSetViewText(QWidget* view, const QString& text);  // a text view or a label
QString MacViewText(QWidget* view);
// Sets a field's text; with unlessEditing a focused field keeps the DJ's text.
void MacSetField(QLineEdit* f, const QString& text, bool unlessEditing);
