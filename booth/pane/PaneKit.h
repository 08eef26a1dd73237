#pragma once
// The builders every booth page is made of, in the booth's own look: the
// controller and every pane build their controls with these.
#include <QList>
#include <QString>
#include <QStringList>

class MacBtn;
class MacTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSlider;
class QWidget;

// White text on the booth's dark fields.
void MacWhiteText(QWidget* w);
// A wrapping caption.
QLabel* MacLabel(const QString& text);
// A one-line text field, 22 high.
QLineEdit* MacField(const QString& text);
// A check box and a booth button (24 high); their actions are wired by the owner.
QCheckBox* MacTick(const QString& title);
MacBtn* MacButton(const QString& title);
// A row: buttons alone share its width equally; among other views buttons keep
// their width and the rest stretch.
QWidget* MacRowOf(const QList<QWidget*>& views);
// A pop-up of titles, each item carrying its id (kItemIdRole) where one is given.
QComboBox* MacPopUp(const QStringList& titles, const QStringList& ids);
// Views side by side, 6 apart and centred vertically; with `equal` they
// share the width alike, else each keeps its own. Hidden views take no room.
QWidget* MacCentredRow(const QList<QWidget*>& views, bool equal = false);
// A caption (188 wide, one line) beside a control that takes the rest of the
// row, both centred vertically.
QWidget* MacCaptionPair(const QString& caption, QWidget* control);
// A page of views top to bottom: growing views (tables, "flex") take the free
// height; without one the page scrolls.
QWidget* MacPageFill(const QList<QWidget*>& views);
// A panel of views top to bottom at their natural heights.
QWidget* MacPageBox(const QList<QWidget*>& views);
// The holder that lets a table grow.
QScrollArea* MacScrollTable(MacTable* table);
// Views that take a page's free height: scroll areas and views named "flex".
bool MacViewGrows(QWidget* view);
// A set-up slider in a row: its title (188 wide), the slider named `key`
// (its tool tip the title) and the value caption (36 wide). The owner wires
// the slider and keeps the caption up to date.
QWidget* MacSliderRow(const QString& key, const QString& title, int min, int max, int value, QSlider** slider,
                      QLabel** valueCaption);
