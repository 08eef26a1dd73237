// The Settings tab: its page strip, the scroll view of one page at a time,
// and the fan-out of state and language to its pages.
#include "booth/settings/SettingsTab.h"

#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/pane/PaneKit.h"
#include "platform/PlatformMac.h"

#include <QBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>

namespace {

// Holds the Settings pages in one scroll view and shows one of them at a time, chosen by the strip
// of buttons. The strip table ties it together: an id is at once a button's object name, a key of
// _pages and the argument of showSet. Pages may be added before or after build; earlier ones are
// placed by build, later ones by addPage. State goes to the binder and then to the page panes. The
// free functions at the top let a page ask a question or start the wall, through a seam when one
// is set.
struct StripDef {
  const char* title;
  const char* id;
};
// Sets the order of the buttons and of the pages in the frame; a page whose id is missing here
// gets no button.
constexpr StripDef kStrip[] = {{"Display", "display"}, {"Guests", "guests"},         {"Brand", "brand"},
                               {"Blocked", "blocked"}, {"Connection", "connection"}, {"Update", "update"}};

}  // namespace

bool MacSettingsConfirm(const MacSettingsSeams& seams, const QString& title, const QString& text, const QString& ok) {
  if (seams.confirm) return seams.confirm(title, text, ok);
  QMessageBox box(QMessageBox::Warning, title, text);
  MacDirectWindow(&box);
  QPushButton* first = box.addButton(ok, QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  box.exec();
  // Cancel and closing the box by other means both give false; just the first button counts as a
  // yes.
  return box.clickedButton() == first;
}

bool MacSettingsPortTaken(const MacSettingsSeams& seams, int port) {
  return !seams.startWall && PlatformPortHeldByAnother(static_cast<uint16_t>(port));
}

bool MacSettingsStartWall(const MacSettingsSeams& seams, int port) {
  if (seams.startWall) {
    seams.startWall(port);
    return true;
  }
  // While a plug-in runs it alone starts, restarts and stops the wall: it is
  // asked, and starts it again on the port layout.ini names.
  if (PlatformServerClaimed()) {
    // The port argument is not used on this path, so a new port has to be in layout.ini before the
    // call.
    PlatformAskServerOwner();
    return true;
  }
  PlatformSetListenPort(static_cast<uint16_t>(port));
  PlatformAllowServer(true);
  PlatformSpawnServer(static_cast<uint16_t>(port));
  // Read after the spawn: a value equal to the port means that it was taken and no wall could
  // start there.
  return PlatformPortTaken() != port;
}

MacSettingsTab::MacSettingsTab(const MacPaneDoors& doors, QObject* parent) : MacPane(doors, parent), _pageDoors(doors) {
  _binder.setDoors(doors);
}

// The map holds QPointers, so a view deleted elsewhere reads as null here; a view with a parent is
// left to that parent.
MacSettingsTab::~MacSettingsTab() {
  // A page view never placed in the frame is the tab's.
  for (QWidget* page : std::as_const(_pages))
    if (page && !page->parent()) delete page;
}

void MacSettingsTab::addPage(const QString& id, MacPane* page) {
  // The tab becomes the pane's owner, while the pane's view is handled by the other overload like
  // a view made elsewhere. Entries of _panes get state and language; a bare view gets neither from
  // the tab.
  page->setParent(this);
  _panes << page;
  addPage(id, page->view());
}

void MacSettingsTab::addPage(const QString& id, QWidget* view) {
  _pages.insert(id, view);
  // A page added after the frame joins it here.
  if (_doc) {
    place(view);
    // Without this a late page would appear together with the one already shown.
    view->setVisible(id == _shown);
  }
}

void MacSettingsTab::place(QWidget* view) {
  // addWidget also makes _doc the view's parent, so a view placed once is not added to the layout
  // again.
  if (view->parentWidget() != _doc) _doc->layout()->addWidget(view);
}

QWidget* MacSettingsTab::build() {
  QList<QWidget*> strip;
  for (const StripDef& d : kStrip) {
    MacBtn* b = button(QString::fromUtf8(d.title), &MacSettingsTab::setTab);
    b->setObjectName(QString::fromUtf8(d.id));
    _strip << b;
    strip << b;
  }
  QWidget* stripRow = MacRowOf(strip);

  _doc = new QWidget;
  auto* docStack = new QVBoxLayout(_doc);
  docStack->setContentsMargins(0, 0, 0, 0);
  docStack->setSpacing(0);
  for (const StripDef& d : kStrip)
    if (QWidget* p = _pages.value(QString::fromUtf8(d.id))) place(p);
  auto* scroll = new MacFillScroll;
  scroll->setWidget(_doc);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->viewport()->setAutoFillBackground(false);
  _doc->setAutoFillBackground(false);
  MacLetGrow(scroll, 120);
  _scroll = scroll;

  auto* page = new QWidget;
  MacPaintBackground(page, MacPanel());
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(10, 8, 10, 0);
  column->setSpacing(6);
  column->addWidget(stripRow);
  column->addWidget(scroll, 1);
  // Applies a set-up mode chosen before the strip buttons existed. No page is picked in build, so
  // showSet has to follow to hide the others.
  setSetup(_setup);
  return page;
}

void MacSettingsTab::showSet(const QString& sub) {
  QString id = _setup ? QStringLiteral("update") : sub;
  // Runs after the set-up choice, so even "update" gives way to "display" when no such page was
  // added.
  if (id.isEmpty() || !_pages.contains(id)) id = QStringLiteral("display");
  _shown = id;
  for (MacBtn* b : std::as_const(_strip)) b->setOn(b->objectName() == id);
  if (_doc)
    for (auto it = _pages.constBegin(); it != _pages.constEnd(); ++it) it.value()->setVisible(it.key() == id);
  // The pages share one scroll view, so a page would otherwise open at the last one's scroll
  // position.
  if (_scroll) _scroll->ensureVisible(0, 0);
  emit pageShown(id);
}

void MacSettingsTab::setSetup(bool setup) {
  _setup = setup;
  // Changes the strip alone; the page on view stays until the next showSet, which then applies the
  // mode.
  for (MacBtn* b : std::as_const(_strip)) b->setVisible(!setup || b->objectName() == QLatin1String("update"));
}

void MacSettingsTab::setTab(QWidget* sender) {
  if (sender) showSet(sender->objectName());
}

void MacSettingsTab::syncState(const QJsonObject& state) {
  const QJsonValue settings = state.value(QStringLiteral("settings"));
  // A state without a settings object leaves the bound controls untouched, yet the panes below
  // still get it.
  if (settings.isObject()) _binder.apply(settings.toObject());
  for (MacPane* page : std::as_const(_panes)) page->sync(state);
}

void MacSettingsTab::languageChanged(const QString& lang) {
  for (MacPane* page : std::as_const(_panes)) page->languageChanged(lang);
}
