// The controller's start values, set-up mode, pages, containers and lookup.
#include "BoothReach.h"
#include "BoothProbe.h"
#include "BoothTestSupport.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/pane/PaneKit.h"
#include "booth/queue/RequestsPage.h"
#include "booth/settings/SettingsConnection.h"
#include "booth/settings/SettingsUpdate.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <memory>

using namespace boothtest;

// Constructs the booth's controller and compares its fields, pages, tables and widgets with the
// state expected of them. Tests that need pages and tabs go through Built(), which also runs
// build(); the others use a bare controller and ask it for single tables or buttons. Whatever the
// controller is to find on disk, such as the runtime laid down by InstallRuntime, has to be there
// before Built() is called, since that decides between set-up mode and a ready booth. Private
// fields are read through In().
class Frame : public BoothTest {
 protected:
  std::unique_ptr<MacBoothController> Built() {
    auto booth = std::make_unique<MacBoothController>();
    booth->build();
    return booth;
  }
  // The Update page's Install Node button.
  static MacBtn* NodeButton(const MacBoothController& b) {
    return In(b)._updatePage->view()->findChild<MacBtn*>(QStringLiteral("nodeBtn"));
  }
  // Asks isHidden() and not isVisible(): a child of a window that was never shown is not visible,
  // even when it is the page in front, so isVisible() would report no page at all.
  static QStringList VisiblePages(const MacBoothController& b) {
    QStringList shown;
    for (auto it = In(b)._pages.constBegin(); it != In(b)._pages.constEnd(); ++it)
      if (!it.value()->isHidden()) shown << it.key();
    return shown;
  }
};

TEST_F(Frame, NetworkModeFromSettingsFileIsClamped) {
  // The mode is kept within 0 to 2: 7 comes down to 2 and -1 goes up to 0. An empty value and a
  // file without the key both give 0, and the carriage return of a CRLF line does not spoil the 1
  // before it.
  const struct {
    QByteArray line;
    int mode;
  } cases[] = {{"net_mode=7\n", 2}, {"net_mode=-1\n", 0}, {"net_mode=\n", 0}, {"net_mode=1\r\n", 1}, {"", 0}};
  for (const auto& c : cases) {
    WriteFile(MacLayoutPath(), c.line);
    MacSettingsSeams seams;
    // A fresh page for each case, made after the file is written, so no case can see the mode of
    // the one before.
    EXPECT_EQ(MacConnectionPage(MacPaneDoors {}, seams).netMode(), c.mode) << c.line.toStdString();
  }
}

// The start values are a zoom of 100, alerts on and silent off. The controllers here are only
// constructed, never built, so the stored values must already count without build().
TEST_F(Frame, UserDefaultsReplaceStartValuesOnlyWhenValid) {
  {
    MacBoothController b;
    EXPECT_EQ(In(b)._boothZoom, 100);
    EXPECT_TRUE(b.requestsPage().alerts());
    EXPECT_FALSE(b.requestsPage().silent());
    EXPECT_TRUE(In(b)._notifyNew);
  }
  {
    auto d = MacDefaults();
    d->setValue(QStringLiteral("tavro.boothZoom"), 200);
    d->setValue(QStringLiteral("tavro.reqAlerts"), false);
    d->setValue(QStringLiteral("tavro.reqSilent"), true);
  }
  {
    MacBoothController b;
    // The stored 200 is refused as a whole: the zoom stays at its start value of 100 and is not
    // brought down to some upper limit. The two switches stored beside it are still taken.
    EXPECT_EQ(In(b)._boothZoom, 100);
    EXPECT_FALSE(b.requestsPage().alerts());
    EXPECT_TRUE(b.requestsPage().silent());
  }
  MacDefaults()->setValue(QStringLiteral("tavro.boothZoom"), 150);
  // 150 is accepted, which shows that the 100 above came from a refused value and not from an
  // ignored key. The temporary controller lives until the end of the statement, long enough for
  // the read.
  EXPECT_EQ(In(MacBoothController())._boothZoom, 150);
}

// InstallRuntime is not called, so build() finds no runtime. The booth then offers one way
// forward: the settings page, opened on its update part, with an enabled Install Node button.
TEST_F(Frame, SetupModeWithoutRuntimeShowsUpdateAndDoesNotPoll) {
  auto b = Built();
  EXPECT_TRUE(In(b)._setup);
  EXPECT_EQ(VisiblePages(*b), QStringList {QStringLiteral("settings")});
  EXPECT_EQ(b->settingsTab().shownPage(), QStringLiteral("update"));
  ASSERT_FALSE(In(b)._tabButtons.isEmpty());
  for (MacBtn* t : In(b)._tabButtons) EXPECT_TRUE(t->isHidden()) << t->objectName().toStdString();
  for (const char* tab : {"messages", "games", "settings"}) {
    QWidget* t = MacBoothController::findId(QString::fromLatin1(tab), In(b)._tabStrip);
    ASSERT_NE(t, nullptr) << tab;
    EXPECT_TRUE(t->isHidden()) << tab;
  }
  EXPECT_TRUE(In(b)._pin->isHidden());
  EXPECT_TRUE(In(b)._wall->isHidden());
  EXPECT_EQ(In(b)._status->text(), QStringLiteral("Tap Install Node first."));
  EXPECT_EQ(NodeButton(*b)->title(), QStringLiteral("Install Node"));
  EXPECT_TRUE(NodeButton(*b)->isEnabled());
  // The timer is not merely stopped, it is never made; code that touches it has to allow for null
  // in set-up mode.
  EXPECT_EQ(In(b)._timer, nullptr);
  QWidget* settings = In(b)._pages.value(QStringLiteral("settings"));
  QWidget* update = MacBoothController::findId(QStringLiteral("update"), settings);
  QWidget* display = MacBoothController::findId(QStringLiteral("display"), settings);
  ASSERT_NE(update, nullptr);
  ASSERT_NE(display, nullptr);
  EXPECT_FALSE(update->isHidden());
  EXPECT_TRUE(display->isHidden());
  // Compares two truths: a tab must be hidden exactly when it is not "update", so this fails both
  // for a second tab left showing and for a hidden update tab.
  for (MacBtn* t : b->settingsTab().strip()) EXPECT_EQ(t->isHidden(), t->objectName() != QLatin1String("update"));
  // Set-up mode holds its page: asking for another one changes nothing, so a stray call cannot
  // lead out of set-up.
  b->showPage(QStringLiteral("messages"));
  EXPECT_EQ(VisiblePages(*b), QStringList {QStringLiteral("settings")});
}

// The runtime alone does not end set-up mode; the update marker is needed too. The Node button
// changes from an offer to a state: on, disabled and retitled, while the status line points to the
// next step.
TEST_F(Frame, SetupModeWithRuntimeButNoUpdateMarker) {
  InstallRuntime(true, false);
  auto b = Built();
  EXPECT_TRUE(In(b)._setup);
  EXPECT_EQ(In(b)._status->text(), QStringLiteral("Node is installed. Tap Update."));
  EXPECT_TRUE(NodeButton(*b)->on());
  EXPECT_FALSE(NodeButton(*b)->isEnabled());
  EXPECT_EQ(NodeButton(*b)->title(), QStringLiteral("Node installed"));
  EXPECT_EQ(In(b)._timer, nullptr);
}

// "Node installed" only tells a state: it cannot be pressed, yet it is drawn
// in full like a button that can, not faded like one that is off for now.
TEST_F(Frame, NodeInstalledBadgeIsNotDrawnFaded) {
  InstallRuntime(true, false);
  auto b = Built();
  MacBtn* node = NodeButton(*b);
  ASSERT_FALSE(node->isEnabled());
  // Drawn while disabled, then again at the same size while enabled. QImage compares pixel
  // contents, so the slightest fading would make the two differ.
  const QImage shown = node->render(QSize(160, 24), false);
  node->setEnabled(true);
  EXPECT_EQ(shown, node->render(QSize(160, 24), false));
  // A button that is only off for now still fades.
  node->setBadge(false);
  node->setEnabled(false);
  EXPECT_NE(shown, node->render(QSize(160, 24), false));
}

// With runtime and marker both present, build() leaves set-up mode, opens the messages page and
// starts the timer.
TEST_F(Frame, ReadyBoothShowsMessagesWithTenTabsAndPolls) {
  InstallRuntime(true, true);
  auto b = Built();
  EXPECT_FALSE(In(b)._setup);
  ASSERT_EQ(In(b)._tabButtons.size(), 10);
  // The order matters as well as the names, because buttons are addressed by index: _tabButtons[3]
  // is "tips" further down.
  const QStringList ids = {"messages", "requests", "live",    "tips",     "vote",
                           "games",    "twitch",   "clients", "settings", "info"};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(In(b)._tabButtons[i]->objectName(), ids[i]);
    EXPECT_FALSE(In(b)._tabButtons[i]->isHidden());
    EXPECT_TRUE(In(b)._pages.contains(ids[i]));
  }
  EXPECT_EQ(VisiblePages(*b), QStringList {QStringLiteral("messages")});
  EXPECT_TRUE(In(b)._tabButtons[0]->on());
  EXPECT_EQ(In(b)._status->text(), QStringLiteral("Waiting for guests…"));
  EXPECT_TRUE(In(b)._updateBadge->isHidden());
  EXPECT_TRUE(In(b)._wall->on());
  ASSERT_NE(In(b)._timer, nullptr);
  EXPECT_TRUE(In(b)._timer->isActive());

  // A press on a tab must move three things together: the page shown, the name kept in _page and
  // the lit button. The old button has to go out as the new one lights up.
  b->tab(In(b)._tabButtons[3]);
  EXPECT_EQ(VisiblePages(*b), QStringList {QStringLiteral("tips")});
  EXPECT_EQ(In(b)._page, QStringLiteral("tips"));
  EXPECT_TRUE(In(b)._tabButtons[3]->on());
  EXPECT_FALSE(In(b)._tabButtons[0]->on());
  // An unknown name is not refused in a ready booth: every page is hidden and none takes its
  // place. Callers must pass a name that is in _pages.
  b->showPage(QStringLiteral("nowhere"));
  EXPECT_TRUE(VisiblePages(*b).isEmpty());
}

TEST_F(Frame, QueuePagesStartOnTheirFirstViews) {
  InstallRuntime(true, true);
  auto b = Built();
  // The Requests page's own controls, by their names.
  auto requests = [&](const char* name) {
    return MacBoothController::findId(QString::fromLatin1(name), b->requestsPage().view());
  };
  auto* reqQueueBtn = qobject_cast<MacBtn*>(requests("queue"));
  auto* reqSpotBtn = qobject_cast<MacBtn*>(requests("spotify"));
  auto* lockList = qobject_cast<QCheckBox*>(requests("lockList"));
  auto* librarySearch = qobject_cast<QCheckBox*>(requests("librarySearch"));
  QWidget* reqQueue = requests("reqQueue");
  QWidget* reqSpot = requests("reqSpot");
  // qobject_cast gives null both for a missing control and for one of another type, so this one
  // check covers name and type before anything is dereferenced.
  ASSERT_TRUE(reqQueueBtn && reqSpotBtn && lockList && librarySearch && reqQueue && reqSpot);
  EXPECT_TRUE(reqQueueBtn->on());
  EXPECT_FALSE(reqSpotBtn->on());
  EXPECT_FALSE(lockList->isChecked());
  EXPECT_TRUE(librarySearch->isChecked());
  EXPECT_FALSE(reqQueue->isHidden());
  EXPECT_TRUE(reqSpot->isHidden());
  auto* live = b->contentRoot()->findChild<QWidget*>(QStringLiteral("liveList"));
  auto* rejected = b->contentRoot()->findChild<QWidget*>(QStringLiteral("rejList"));
  // The page's own Live button (the tab strip and the list's "View photo" carry the name too).
  MacBtn* liveBtn = nullptr;
  for (MacBtn* btn : live->parentWidget()->findChildren<MacBtn*>(QStringLiteral("live")))
    if (!live->isAncestorOf(btn)) liveBtn = btn;
  ASSERT_TRUE(live && rejected && liveBtn);
  EXPECT_TRUE(liveBtn->on());
  EXPECT_FALSE(live->isHidden());
  EXPECT_TRUE(rejected->isHidden());
  // Alerts on and Silent off by default.
  auto* alertsYes = qobject_cast<MacBtn*>(MacBoothController::findId(QStringLiteral("local.reqAlerts|yes"), In(b)._root));
  auto* silentNo = qobject_cast<MacBtn*>(MacBoothController::findId(QStringLiteral("local.reqSilent|no"), In(b)._root));
  ASSERT_TRUE(alertsYes && silentNo);
  EXPECT_TRUE(alertsYes->on());
  EXPECT_TRUE(silentNo->on());
  auto* looks = qobject_cast<QComboBox*>(MacBoothController::findId(QStringLiteral("looks"), In(b)._root));
  ASSERT_NE(looks, nullptr);
  // The count and both ends are pinned: index 0 is the first look and 36 the last of 37. Adding or
  // removing a look must be followed here.
  ASSERT_EQ(looks->count(), 37);
  EXPECT_EQ(looks->itemText(0), QStringLiteral("Birthday"));
  EXPECT_EQ(looks->itemText(36), QStringLiteral("Western"));
  auto detail = [&](const char* name) {
    return qobject_cast<QLineEdit*>(MacBoothController::findId(QString::fromLatin1(name), b->contentRoot()));
  };
  // Each list has its own detail field, which starts with a prompt to select something and can
  // never be typed into.
  for (QLineEdit* d :
       {detail("detail"), detail("detailReq"), detail("detailLive"), detail("detailRej"), detail("detailTip")}) {
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isReadOnly());
    EXPECT_TRUE(d->text().startsWith(QStringLiteral("Select a"))) << d->text().toStdString();
  }
  // After build() every one of these tables is known to the lists and starts without rows.
  const QStringList tables = {"msg", "req", "couple", "live", "rej", "tip", "client"};
  for (const QString& t : tables) {
    EXPECT_TRUE(In(b)._lists->has(t)) << t.toStdString();
    EXPECT_TRUE(In(b)._lists->rows(t).isEmpty());
  }
  // Switching the sub-views of the Requests page.
  b->showPage(QStringLiteral("requests"));
  // The requests page is brought to the front first, so that the button is pressed as a user would
  // reach it. The two sub-views must swap, never show together.
  ASSERT_TRUE(boothreach::ClickShown(*b, reqSpotBtn));
  EXPECT_TRUE(reqQueue->isHidden());
  EXPECT_FALSE(reqSpot->isHidden());
}

TEST_F(Frame, TablesOfQueuesAndListsDiffer) {
  MacBoothController b;
  MacTable* msg = In(b)._lists->table(QStringLiteral("msg"));
  MacTable* client = In(b)._lists->table(QStringLiteral("client"));
  QStyleOptionViewItem option;
  // The height of 10 is deliberately unlike both expected results: the delegate must answer with
  // its own row height, 66 for a queue and 36 for a plain list, and not with that of the rectangle
  // it is given.
  option.rect = QRect(0, 0, 400, 10);
  EXPECT_EQ(msg->itemDelegate()->sizeHint(option, QModelIndex()).height(), 66);  // 62 and 4 between
  EXPECT_EQ(client->itemDelegate()->sizeHint(option, QModelIndex()).height(), 36);
  EXPECT_EQ(msg->viewport()->palette().color(QPalette::Window), MacQueueDark());
  EXPECT_EQ(client->viewport()->palette().color(QPalette::Window), MacPanel());
  // Tables are made when asked for. Without build() only the two requested above exist.
  EXPECT_EQ(In(b)._lists->tables().size(), 2);
  EXPECT_TRUE(In(b)._lists->rows(QStringLiteral("msg")).isEmpty());
  delete msg;
  delete client;
}

// A table whose page was never built goes with the booth; one placed in a
// view stays with that view; one deleted early is never walked again.
TEST_F(Frame, TablesLiveUntilTheBoothOrTheirViewLetsThemGo) {
  // Declared before the booth, so that it outlives it; otherwise the placed table could not be
  // seen to survive.
  QWidget view;
  QPointer<MacTable> loose, placed;
  {
    MacBoothController b;
    loose = In(b)._lists->table(QStringLiteral("msg"));
    placed = In(b)._lists->table(QStringLiteral("client"));
    // The parent decides who lets a table go: from here on it belongs to the view and the booth
    // must leave it alone.
    placed->setParent(&view);
    // The deleted table must drop out of tables() by itself, and the reload below, which names it
    // again, must find nothing to walk.
    delete In(b)._lists->table(QStringLiteral("req"));
    EXPECT_EQ(In(b)._lists->tables(), (QList<MacTable*> {loose.data(), placed.data()}));
    In(b)._lists->reload(QStringLiteral("req"));
  }
  // A QPointer turns null when its object is destroyed, so these two tell which table went with
  // the booth.
  EXPECT_TRUE(loose.isNull());
  EXPECT_FALSE(placed.isNull());
}

TEST_F(Frame, RefilledTableKeepsTheSelectedRowById) {
  MacBoothController b;
  MacTable* table = In(b)._lists->table(QStringLiteral("msg"));
  auto rows = [](QStringList ids) {
    QVector<MacRow> out;
    for (const QString& id : ids) out.push_back(MacRow {.rid = id, .text = QStringLiteral("post ") + id});
    return out;
  };
  // Setting rows and showing them are two steps: setRows hands over the data and reload makes the
  // table take it up, so each change below calls both, in this order.
  In(b)._lists->setRows(QStringLiteral("msg"), rows({"a", "b", "c"}));
  In(b)._lists->reload(QStringLiteral("msg"));
  table->selectIndex(1);
  EXPECT_EQ(table->selectedRid(), QStringLiteral("b"));
  // A new post arrives above: the selection follows "b", not index 1.
  In(b)._lists->setRows(QStringLiteral("msg"), rows({"new", "a", "b", "c"}));
  In(b)._lists->reload(QStringLiteral("msg"));
  // "b" stood at index 1 of a, b, c and stands at index 2 of new, a, b, c. The row's id is what
  // carries the selection over.
  EXPECT_EQ(table->selectedIndex(), 2);
  EXPECT_EQ(table->selectedRid(), QStringLiteral("b"));
  // The selected post is gone: nothing stays selected.
  In(b)._lists->setRows(QStringLiteral("msg"), rows({"new", "a", "c"}));
  In(b)._lists->reload(QStringLiteral("msg"));
  EXPECT_EQ(table->selectedIndex(), -1);
  delete table;
}

TEST_F(Frame, RowSharesWidthAmongButtonsAndStretchesOtherViews) {
  MacBoothController b;
  QWidget* buttons =
      MacRowOf({b.button(QStringLiteral("A"), nullptr), b.button(QStringLiteral("Longer title"), nullptr),
                b.button(QStringLiteral("C"), nullptr)});
  buttons->resize(608, 30);
  buttons->show();
  // Activating the layout sets the widths at once instead of waiting for an event. The widths may
  // differ by 1, since a row's width need not divide evenly among three buttons.
  buttons->layout()->activate();
  const auto kids = buttons->findChildren<MacBtn*>();
  ASSERT_EQ(kids.size(), 3);
  EXPECT_NEAR(kids[0]->width(), kids[1]->width(), 1);
  EXPECT_NEAR(kids[1]->width(), kids[2]->width(), 1);

  // Left to its natural width, every button gets the widest one's width.
  QWidget* page = MacPageFill(
      {MacLabel(QStringLiteral("Heading")), MacRowOf({b.button(QStringLiteral("Generate winning ticket"), nullptr),
                                                      b.button(QStringLiteral("Go"), nullptr)})});
  page->resize(900, 300);
  page->show();
  QApplication::processEvents();
  const auto natural = page->findChildren<MacBtn*>();
  ASSERT_EQ(natural.size(), 2);
  EXPECT_EQ(natural[0]->width(), natural[1]->width());
  // The first button has the longer title, so its own size hint is the least that the shared width
  // may be.
  EXPECT_GE(natural[0]->width(), natural[0]->sizeHint().width());
  delete page;

  QLabel* label = MacLabel(QStringLiteral("Caption"));
  MacBtn* btn = b.button(QStringLiteral("Go"), nullptr);
  QWidget* mixed = MacRowOf({label, btn});
  mixed->resize(600, 30);
  mixed->show();
  mixed->layout()->activate();
  // In a mixed row the label takes the spare room: of 600 it gets more than 400, while the button
  // stays below 100.
  EXPECT_GT(label->width(), 400);
  EXPECT_LT(btn->width(), 100);
  delete buttons;
  delete mixed;
}

// The field sits inside a hidden row, and a hidden part of a stack must be found just like a shown
// one.
TEST_F(Frame, FindIdReachesHiddenItemsOfStacks) {
  MacBoothController b;
  QLineEdit* deep = MacField(QStringLiteral("x"));
  deep->setObjectName(QStringLiteral("deep"));
  QWidget* inner = MacRowOf({MacLabel(QStringLiteral("a")), deep});
  inner->hide();
  QWidget* page = MacPageFill({MacLabel(QStringLiteral("top")), inner});
  EXPECT_EQ(MacBoothController::findId(QStringLiteral("deep"), page), deep);
  EXPECT_EQ(MacBoothController::findId(QStringLiteral("nothing"), page), nullptr);
  // The page has no object name yet, so its name is itself empty. An empty id must still find
  // nothing, not the first unnamed widget.
  EXPECT_EQ(MacBoothController::findId(QString(), page), nullptr);
  EXPECT_EQ(MacBoothController::findId(QStringLiteral("deep"), nullptr), nullptr);
  page->setObjectName(QStringLiteral("self"));
  // The search starts with the given widget itself, not only with its children.
  EXPECT_EQ(MacBoothController::findId(QStringLiteral("self"), page), page);
  delete page;
}

TEST_F(Frame, WidgetBuildersMakeWhatTheyName) {
  MacBoothController b;
  QSlider* knob = nullptr;
  QLabel* valueCap = nullptr;
  // The row hands back its slider and value caption through the last two arguments. The caption
  // must show the start value of 8 before the slider is ever moved.
  QWidget* slider = MacSliderRow(QStringLiteral("quizSec"), QStringLiteral("Seconds"), 5, 60, 8, &knob, &valueCap);
  EXPECT_EQ(valueCap->text(), QStringLiteral("8"));
  EXPECT_EQ(MacBoothController::findId(QStringLiteral("quizSec"), slider), knob);
  // Three titles but only two ids: the third entry is still added, and its data is an invalid
  // QVariant, so a reader has to allow for an entry without an id.
  QComboBox* pop = MacPopUp({"Singles", "Teams", "Mixed"}, {"singles", "teams"});
  ASSERT_EQ(pop->count(), 3);
  EXPECT_EQ(pop->itemData(1).toString(), QStringLiteral("teams"));
  EXPECT_FALSE(pop->itemData(2).isValid());
  QWidget* holder = MacScrollTable(In(b)._lists->table(QStringLiteral("client")));
  EXPECT_TRUE(MacViewGrows(holder));
  QWidget flex;
  // The name "flex" alone marks a plain widget as one that grows; renaming such a widget would
  // change its layout.
  flex.setObjectName(QStringLiteral("flex"));
  EXPECT_TRUE(MacViewGrows(&flex));
  QWidget* caption = MacLabel(QStringLiteral("x"));
  EXPECT_FALSE(MacViewGrows(caption));
  QWidget grow;
  MacLetGrow(&grow, 200);
  // The 200 passed in is not the minimum height, which comes out as 72; the expanding policy lets
  // the widget take more when there is room.
  EXPECT_EQ(grow.minimumHeight(), 72);
  EXPECT_EQ(grow.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
  delete slider;
  delete pop;
  delete holder;
  delete caption;
}

TEST_F(Frame, AnEmptyCheckBoxStandsOutFromThePanel) {
  MacBoothController b;
  QWidget panel;
  MacPaintBackground(&panel, MacPanel());
  auto* layout = new QVBoxLayout(&panel);
  QCheckBox* tick = MacTick(QStringLiteral("Lock list"));
  layout->addWidget(tick);
  panel.resize(200, 40);
  panel.show();
  QApplication::processEvents();
  QStyleOptionButton option;
  // The style needs the tick's state and rectangle to say where the indicator lies, and answers in
  // the tick's own coordinates. They are mapped to the panel below, because the picture is taken
  // of the whole panel.
  option.initFrom(tick);
  const QRect box = tick->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, tick);
  const QImage shot = panel.grab().toImage();
  const QPoint centre = tick->mapTo(&panel, box.center());
  const QColor inside = shot.pixelColor(centre);
  const QColor around = MacPanel();
  // Clearly lighter than the panel, not a dark hole in it.
  EXPECT_GT(inside.lightness() - around.lightness(), 24) << inside.name().toStdString();
}
