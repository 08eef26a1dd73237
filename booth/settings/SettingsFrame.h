#pragma once
// The layout pieces every Settings page is made of, as plain builders: a
// section title, a heading, a column of views, two columns side by side, a
// caption before a field, a row of actions, a yes/no choice, a page and a
// holder of sub-pages with their buttons; and the Settings sliders and pop-ups.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class MacBtn;
class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QSlider;
class QWidget;

// A section title: bold, in the accent colour, on one line.
QLabel* MacSection(const QString& text);
// A heading: a plain caption.
QLabel* MacHeading(const QString& text);
// Views top to bottom at their natural heights.
QWidget* MacGroup(const QList<QWidget*>& views);
// Views left to right in equal columns, each at its top.
QWidget* MacSideBySide(const QList<QWidget*>& views);
// A one-line caption before a field.
QWidget* MacFieldLine(const QString& caption, QLineEdit* field);
// Views left to right at their own widths (buttons fitted to their titles).
QWidget* MacActions(const QList<QWidget*>& views);
// A caption and a yes/no pair of 52-wide buttons.
QWidget* MacChoice(const QString& caption, MacBtn* yes, MacBtn* no);
// Two views on one line that takes the full width.
QWidget* MacSettingsLine(QWidget* left, QWidget* right);
// A page: views top to bottom with the page's margins.
QWidget* MacSettingsPage(const QList<QWidget*>& views);
// Sub-pages under a row of their buttons: the first shown and its button on.
QWidget* MacSubPages(const QList<MacBtn*>& buttons, const QList<QWidget*>& pages);
// Turns on the sender among the sub-page buttons beside it.
void MacPickAmongSiblings(QWidget* sender);
// A pop-up of English titles (the caption walk translates them), fixed width.
QComboBox* MacSettingsPop(const QStringList& titles, int width);
// A slider of the settings pages: range, start value, 220 wide. Each value the
// DJ settles on (a click or key step at once, a drag when it is let go) runs
// the action; a value written with signals blocked does not.
QSlider* MacSettingsSlider(const QString& ident, int min, int max, int value, QObject* owner,
                           const std::function<void()>& action);
// A one-line field named ident, with its placeholder.
QLineEdit* MacNamedField(const char* ident, const char* placeholder);
// The button under an object name (tests and outside drivers find it by that name).
MacBtn* MacNamed(MacBtn* button, const char* ident);
// A box of notes 110 high in the booth's white text; editable or read-only.
QPlainTextEdit* MacNoteBox(bool editable);
// Opens an address with the desktop's handler; nothing for an invalid one.
void MacOpenAddress(const QString& address);
