// The ink of a table row: runners with a bet, photo and game rows stand out.
#include "booth/BoothCommon.h"
#include "booth/pane/RowLists.h"

MacLineInk MacLineInkFor(const QString& list, const QString& title, const QString& mark) {
  if (list == QLatin1String("runner"))
    return mark == QLatin1String("bet") ? MacLineInk {MacRgb(220, 252, 231), MacRgb(22, 120, 72)}
                                        : MacLineInk {MacRgb(245, 245, 250), MacRgb(28, 28, 34)};
  if (title.startsWith(QLatin1String("Photo"))) return {MacRgb(244, 114, 182), QColor()};
  if (title.startsWith(QLatin1String("Game"))) return {MacRgb(52, 211, 153), QColor()};
  return {MacRgb(245, 245, 250), QColor()};
}
