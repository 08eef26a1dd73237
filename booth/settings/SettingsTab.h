#pragma once
// The Settings tab: a strip of page buttons over a scroll view that shows one
// page at a time, the pages (Display, Guests, Brand, Blocked, Connection and
// Update), the binder of the settings controls, and the seams its pages ask
// instead of a dialog when a host or a test set them.
//
// State: the tab's sync walks the wall's settings over the bound controls
// first (the booth language among them), then hands the state to each page.
#include "booth/pane/BoothPane.h"
#include "booth/pane/DeskSeams.h"
#include "booth/settings/SettingBinder.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class MacBtn;
class QScrollArea;

// What the pages ask a host for; unset, they open the platform's own dialog.
struct MacSettingsSeams {
  // A yes/no question: true for the first button.
  std::function<bool(const QString& title, const QString& text, const QString& okButton)> confirm;
  // A folder; empty: cancelled.
  std::function<QString()> chooseFolder;
  // A colour from a start colour; invalid: cancelled.
  std::function<QColor(const QColor& start)> chooseColor;
  // The desktop hand-offs (file panels, clipboard, browser) the pages share with every other page.
  MacDeskSeams desk;
  // Where a print goes: empty, the print panel; else a PDF file of that path.
  QString printToPdf;
  // Starts the local wall server on a port, stopping the one that runs.
  std::function<void(int port)> startWall;
};

// The seams' answers (the seam when set, else the platform's dialog).
bool MacSettingsConfirm(const MacSettingsSeams& seams, const QString& title, const QString& text,
                        const QString& okButton);
// Starts the wall on a port; false when another program holds that port, so
// nothing could start there (a start through the seam is taken as made).
// While a plug-in runs, it owns the wall: it is asked to start it again on
// the port layout.ini names, and nothing is started here.
bool MacSettingsStartWall(const MacSettingsSeams& seams, int port);
// Another program (no wall of this data folder) holds the port, so a wall
// could not serve there; never with a start seam set.
bool MacSettingsPortTaken(const MacSettingsSeams& seams, int port);

class MacSettingsTab : public MacPane {
  Q_OBJECT
 public:
  explicit MacSettingsTab(const MacPaneDoors& doors, QObject* parent = nullptr);
  ~MacSettingsTab() override;

  // A page under its strip id: a page pane of the tab (synced and told of
  // language changes with it), or a view made elsewhere.
  void addPage(const QString& id, MacPane* page);
  void addPage(const QString& id, QWidget* view);
  QWidget* page(const QString& id) const { return _pages.value(id); }
  // The page pane of a class; nullptr when the tab has none.
  template <class P>
  P* pane() const {
    for (MacPane* page : _panes)
      if (auto* hit = qobject_cast<P*>(page)) return hit;
    return nullptr;
  }

  // Shows a page (in set-up mode always "update"; an unknown id "display")
  // and turns its strip button on.
  void showSet(const QString& id);
  const QString& shownPage() const { return _shown; }
  // The strip's page buttons, in strip order.
  const QList<MacBtn*>& strip() const { return _strip; }
  // Set-up mode: only the Update page and its strip button.
  void setSetup(bool setup);

  MacSettingBinder& binder() { return _binder; }
  MacSettingsSeams& seams() { return _seams; }
  // Doors for a page pane made for this tab.
  const MacPaneDoors& pageDoors() const { return _pageDoors; }

  void languageChanged(const QString& lang) override;

 signals:
  // A page was shown (after the strip changed).
  void pageShown(const QString& id);

 private:
  QWidget* build() override;
  void syncState(const QJsonObject& state) override;
  void setTab(QWidget* sender);
  void place(QWidget* view);

  MacPaneDoors _pageDoors;
  MacSettingBinder _binder;
  MacSettingsSeams _seams;
  QHash<QString, QPointer<QWidget>> _pages;
  QList<MacPane*> _panes;
  QList<MacBtn*> _strip;
  QWidget* _doc = nullptr;
  QScrollArea* _scroll = nullptr;
  QString _shown = QStringLiteral("display");
  bool _setup = false;
};
