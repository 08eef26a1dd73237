#pragma once
// What the DJ can reach in the booth window. Tests press, type and choose
// only through these checks: a control counts when it is shown on its tab and
// enabled. A tab or game pane that is not showing is opened first with its
// buttons, as the DJ would; a hidden row or holder is never opened for the test.
#include "booth/MacBoothController.h"
#include "BoothProbe.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesTab.h"

#include <QCoreApplication>
#include <QString>
#include <QWidget>

namespace boothreach {

// Clicks a button the DJ can reach; false when it is hidden or disabled.
inline bool ClickShown(MacBoothController& b, MacBtn* button) {
  if (!button || !button->isVisibleTo(b.contentRoot()) || !button->isEnabled()) return false;
  button->click();
  return true;
}

// Opens the tab that holds w when another tab is showing, by its tab button.
inline void ShowTabOf(MacBoothController& b, const QWidget* w) {
  for (auto it = In(b)._pages.constBegin(); it != In(b)._pages.constEnd(); ++it) {
    if (!it.value()->isAncestorOf(w) || !it.value()->isHidden()) continue;
    for (MacBtn* tab : In(b)._tabButtons)
      if (tab->objectName() == it.key()) ClickShown(b, tab);
  }
}

// Opens the game pane ("kind.pane") that holds w when another pane is showing:
// the kind's button first when another kind is picked, then the pane's button.
inline void ShowPaneOf(MacBoothController& b, const QWidget* w) {
  const QHash<QString, QWidget*> panes = In(b)._gamesTab->paneViews();
  for (auto it = panes.constBegin(); it != panes.constEnd(); ++it) {
    if (!it.value()->isAncestorOf(w) || !it.value()->isHidden()) continue;
    const QString kind = it.key().section(QLatin1Char('.'), 0, 0);
    const QString pane = it.key().section(QLatin1Char('.'), 1);
    const QString picked = In(b)._gamesTab->kind();
    if (picked != kind)
      for (MacBtn* k : In(b)._gamesTab->kindButtons())
        if (k->objectName() == kind) ClickShown(b, k);
    for (MacBtn* p : In(b)._gamesTab->paneButtons())
      if (p->objectName() == pane && ClickShown(b, p)) break;
  }
}

// Empty when the DJ can use w now (its tab opened first); otherwise a sentence
// saying why not, naming the control by `name`.
inline QString WhyNot(MacBoothController& b, QWidget* w, const QString& name) {
  if (!w) return QStringLiteral("%1: the booth window holds no such control").arg(name);
  // Views added to a shown window appear once the events waiting now have
  // run, before the DJ could reach them.
  QCoreApplication::processEvents();
  ShowTabOf(b, w);
  ShowPaneOf(b, w);
  QCoreApplication::processEvents();
  if (!w->isVisibleTo(b.contentRoot()))
    return QStringLiteral("%1 is hidden: the DJ cannot see it in the booth window").arg(name);
  if (!w->isEnabled()) return QStringLiteral("%1 is disabled: the DJ cannot use it").arg(name);
  return QString();
}

}  // namespace boothreach
