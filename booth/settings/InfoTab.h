#pragma once
// The Info tab: the built-in manual, one topic at a time, from the topic files
// that ship with the wall files. It reads no state and sends nothing.
#include "booth/pane/BoothPane.h"

#include <QList>
#include <QString>

class MacInfoView;

class MacInfoTab : public MacPane {
  Q_OBJECT
 public:
  using MacPane::MacPane;

  // The text of a topic ("start", "games" ...): its topic file, or the line
  // saying the page is missing. A topic is a plain word, never a path.
  QString infoText(const QString& topic) const;

  // The topic buttons in their order, and the text view, for tests.
  const QList<MacBtn*>& topics() const { return _infoTabs; }
  const MacInfoView* body() const { return _infoBody; }

 private:
  QWidget* build() override;
  void infoTab(QWidget* sender);

  QList<MacBtn*> _infoTabs;
  MacInfoView* _infoBody = nullptr;
};
