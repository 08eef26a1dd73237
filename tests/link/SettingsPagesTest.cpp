// The Settings pages alone, against a scripted link: what each press sends,
// what the page shows for the wall's answer, and what a polled state writes
// (without posting it back).
#include "FakeLink.h"

#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/MacBtn.h"
#include "booth/settings/SettingBinder.h"
#include "booth/settings/SettingsBlocked.h"
#include "booth/settings/SettingsBrand.h"
#include "booth/settings/SettingsConnection.h"
#include "booth/settings/SettingsDisplay.h"
#include "booth/settings/SettingsGuests.h"
#include "booth/settings/SettingsTab.h"
#include "platform/PlatformMac.h"
#include "standin/darwin/DistributedNotify.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTcpServer>
#include <QTextBlock>
#include <atomic>
#include <functional>

using namespace linktest;

namespace {

// A settings page with the binder and seams its tab gives it.
template <class Page>
struct PageRig {
  // The rig is built last, from the binder and seams, and the binder then gets pointers to the
  // link, voice and lists inside that rig. The status line starts as "before", so a case can tell
  // that a press wrote nothing there.
  template <typename... Args>
  explicit PageRig(Args&&... args) : rig(binder, seams, std::forward<Args>(args)...) {
    binder.setDoors({&rig.link, &rig.voice, &rig.lists});
    rig.status.setText(QStringLiteral("before"));
  }
  // What the tab does with a polled state: the binder's walk, then the page.
  void sync(const QJsonObject& state) {
    // A state without settings reaches the binder as an empty object. Settling at the end lets the
    // outcome be checked right after the call.
    binder.apply(state.value(QStringLiteral("settings")).toObject());
    rig.pane->sync(state);
    PaneRig<Page>::settle();
  }
  // Chooses an item of a visible, enabled pop-up as a pick from its list does.
  void choose(const QString& name, int at) {
    // The assertions here return from this helper alone, so the calling test carries on after a
    // failure and reports its own checks as well.
    auto* pop = rig.template find<QComboBox>(name);
    ASSERT_NE(pop, nullptr) << name.toStdString();
    ASSERT_TRUE(pop->isVisible() && pop->isEnabled()) << name.toStdString();
    // Setting the index from code does not emit activated, which Qt keeps for a user's pick, so
    // the signal is sent by hand after the index is in place.
    pop->setCurrentIndex(at);
    emit pop->activated(at);
    PaneRig<Page>::settle();
  }

  // The order of these members matters: they are constructed from top to bottom, and rig takes the
  // other two in its constructor. Moved above them, it would be handed objects that do not exist
  // yet.
  MacSettingBinder binder;
  MacSettingsSeams seams;
  PaneRig<Page> rig;
};

// A settings page that asks only the tab's seams.
template <class Page>
struct SeamRig {
  // Works like PageRig but without a binder, so sync hands the state straight to the page. The
  // status line gets the same "before" marker.
  template <typename... Args>
  explicit SeamRig(Args&&... args) : rig(seams, std::forward<Args>(args)...) {
    rig.status.setText(QStringLiteral("before"));
  }
  void sync(const QJsonObject& state) {
    rig.pane->sync(state);
    PaneRig<Page>::settle();
  }

  // Has to stay above rig, which is constructed with it.
  MacSettingsSeams seams;
  PaneRig<Page> rig;
};

// One press of a page: the request it sends, the wall's answer and the line shown.
template <class Page, class Rig = PageRig<Page>>
struct PressCase {
  const char* name;
  std::function<void(Rig&)> act;
  // Serves both to script the answer and to find the request again in the link's log.
  const char* path;
  // The whole body is compared, so an extra key sent by the page fails the case. A request without
  // a body counts as an empty object.
  QJsonObject body;
  // An empty optional stands for a wall that gives no answer, which is different from a refusal
  // with ok set to false.
  std::optional<QJsonObject> reply;
  // The status line after the answer; "before" means that the press must leave it alone.
  const char* shown;
};

// Runs each case on a page of its own, so no control, reply or sent request carries over to the
// next. The constructor arguments are taken by value and passed on as they are, not forwarded,
// because every case needs them again.
template <class Page, class Rig = PageRig<Page>, typename... Args>
void RunPresses(const QList<PressCase<Page, Rig>>& cases, Args... args) {
  for (const PressCase<Page, Rig>& c : cases) {
    SCOPED_TRACE(c.name);
    Rig page(args...);
    // The reply is scripted before the press, since the press may send its request at once.
    page.rig.link.reply(QString::fromLatin1(c.path), c.reply);
    c.act(page);
    PaneRig<Page>::settle();
    const QList<FakeLink::Sent> sent = page.rig.link.to(QString::fromLatin1(c.path));
    // A missing request ends the whole run here, because first() on an empty list is not allowed.
    // Further requests to the same path are tolerated; the first one is compared.
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.first().body.value_or(QJsonObject {}), c.body);
    EXPECT_EQ(page.rig.shown(), QString::fromUtf8(c.shown));
  }
}

// The shape of a refusal by the wall: ok is false and error holds the text that the page is
// expected to show.
QJsonObject Refused(const char* error) { return QJsonObject {{"ok", false}, {"error", error}}; }

// Clicks a line of a text view, as the DJ picks a word in the list.
void ClickLine(QPlainTextEdit* view, int line) {
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->isVisible());
  // Lines count from 0. The click goes to the viewport because cursorRect is given in its
  // coordinates; the two pixels to the right move it off the caret's own position.
  QTextCursor at(view->document()->findBlockByNumber(line));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(at).center() + QPoint(2, 0));
}

// Builds the part of a state that carries the blocked words. Words({}) still contains an empty
// words list, which the page treats differently from a state without a night.
QJsonObject Words(std::initializer_list<std::pair<const char*, bool>> words) {
  QJsonArray list;
  for (const auto& [w, off] : words) list << QJsonObject {{"w", w}, {"off", off}};
  return QJsonObject {{"night", QJsonObject {{"words", list}}}};
}

// One blocked guest, whose id g1 is what an unblock request has to carry.
const QJsonObject kBlockedGuest {
    {"blocked", QJsonArray {QJsonObject {{"id", "g1"}, {"voter", "g1"}, {"name", "Bo"}, {"text", "rude"}}}}};

}  // namespace

// The cases cover the three outcomes of a request: a refusal shows the wall's own error, a success
// leaves the status line alone, and no answer shows a text of the page. Moving one fire slider to
// 90 also sends the other's untouched value of 8, so the wall gets the pair together.
TEST(DisplayPage, EachPressSendsItsRequestAndShowsTheAnswer) {
  using P = PageRig<MacDisplayPage>;
  RunPresses<MacDisplayPage>(
      {
          {"a yes/no pair the wall refuses",
           [](P& p) { p.rig.press(QStringLiteral("beat|no")); },
           "/api/settings",
           {{"beat", false}},
           Refused("Settings are locked."),
           "Settings are locked."},
          {"the wall look",
           [](P& p) { p.choose(QStringLiteral("theme"), 4); },
           "/api/settings",
           {{"theme", "garden"}},
           QJsonObject {{"ok", true}},
           "before"},
          {"either fire slider sends both",
           [](P& p) { p.rig.find<QSlider>(QStringLiteral("hotWindow"))->setValue(90); },
           "/api/settings",
           {{"hotNeed", 8}, {"hotWindowSec", 90}},
           QJsonObject {{"ok", true}},
           "before"},
          {"a colour well asks its seam",
           [](P& p) {
             // The seam replaces the colour dialog and must be set before the press that asks it.
             // The chosen colour changes the request entry alone, yet the body carries all four
             // colours.
             p.seams.chooseColor = [](const QColor&) { return QColor(255, 122, 24); };
             p.rig.press(QStringLiteral("colReq"));
           },
           "/api/settings",
           {{"colors", QJsonObject {{"shoutout", QJsonArray {255, 255, 255}},
                                    {"request", QJsonArray {255, 122, 24}},
                                    {"photo", QJsonArray {244, 114, 182}},
                                    {"venue", QJsonArray {255, 75, 31}}}}},
           QJsonObject {{"ok", true}},
           "before"},
          {"show next, nothing waiting",
           [](P& p) { p.rig.press(QStringLiteral("setNext")); },
           "/api/next",
           {},
           Refused("Nothing is waiting."),
           "Nothing is waiting."},
          {"a preset QR line without an answer",
           [](P& p) { p.rig.press(QStringLiteral("qrApply")); },
           "/api/settings",
           {{"qrIndex", 0}, {"qrA", "JOIN THE VENUE WI-FI AND SCAN THIS CODE"}, {"qrB", "It opens on your phone"}},
           std::nullopt,
           "The wall did not save the QR line. Try again."},
          {"a TV profile the wall refuses",
           [](P& p) {
             p.rig.type(QStringLiteral("profileName"), QStringLiteral("Barn"));
             p.rig.press(QStringLiteral("saveProfile"));
           },
           "/api/tv-profiles",
           {{"name", "Barn"}},
           Refused("That name is taken."),
           "That name is taken."},
      },
      100);
}

// Follows one page through a first state, a later state and the DJ's own changes, to separate what
// a poll may write from what belongs to the DJ.
TEST(DisplayPage, AStateWritesItsControlsOnceAndPostsNothingBack) {
  PageRig<MacDisplayPage> page(100);
  // Listens from before the first state, so the single signal expected at the end also shows that
  // the polled states emitted none.
  QSignalSpy zoom(page.rig.pane.get(), &MacDisplayPage::boothZoomPicked);
  // Scripted before the first sync, because that sync is what asks for the profiles.
  page.rig.link.reply(QStringLiteral("/api/tv-profiles"),
                      QJsonObject {{"profiles", QJsonArray {QJsonObject {{"id", "p1"}, {"name", "Club"}}}}});
  // The theme arrives in capitals and must still find the "Neon" entry. With allowHotFx false, the
  // fire sliders have to be hidden.
  const QJsonObject settings {{"allowHotFx", false},
                              {"tvTextScale", 150},
                              {"theme", "NEON"},
                              {"colors", QJsonObject {{"request", QJsonArray {1, 2, 3}}}}};
  page.sync(QJsonObject {{"settings", settings}});
  auto* textSize = page.rig.find<QSlider>(QStringLiteral("textSize"));
  EXPECT_EQ(textSize->value(), 150);
  EXPECT_EQ(textSize->parentWidget()->findChild<QLabel*>()->text(), QStringLiteral("Screen text size 150%"));
  EXPECT_EQ(page.rig.find<QComboBox>(QStringLiteral("theme"))->currentText(), QStringLiteral("Neon"));
  EXPECT_FALSE(page.rig.find<QSlider>(QStringLiteral("hotNeed"))->isVisible());
  EXPECT_TRUE(page.rig.find<MacBtn>(QStringLiteral("allowHotFx|no"))->on());
  // The first settings of a run list the TV profiles; nothing is posted.
  ASSERT_EQ(page.rig.link.sent.size(), 1);
  EXPECT_EQ(page.rig.link.sent.at(0).method, QStringLiteral("GET"));
  EXPECT_EQ(page.rig.find<QComboBox>(QStringLiteral("profiles"))->currentText(), QStringLiteral("Club"));

  // Later states leave the DJ's slider alone and list nothing again.
  page.sync(QJsonObject {{"settings", QJsonObject {{"tvTextScale", 90}}}});
  EXPECT_EQ(textSize->value(), 150);
  EXPECT_EQ(page.rig.link.sent.size(), 1);

  // The fire rows follow the DJ's own pair; the booth text size is the booth's.
  page.rig.press(QStringLiteral("allowHotFx|yes"));
  EXPECT_TRUE(page.rig.find<QSlider>(QStringLiteral("hotNeed"))->isVisible());
  // The pick at index 2 leaves the page as a signal carrying 150, for the booth to apply.
  page.choose(QStringLiteral("modZoom"), 2);
  ASSERT_EQ(zoom.size(), 1);
  EXPECT_EQ(zoom.at(0).at(0).toInt(), 150);
}

// A scripted link whose answers wait, in the order asked, until the case lets one go.
class HeldLink : public FakeLink {
 public:
  // Logs the request and keeps its callback instead of calling it, so the sender goes on waiting
  // until answerOne is called.
  void send(const QString& method, const QString& path, const std::optional<QJsonObject>& body, Done done) override {
    sent << Sent {method, path, body};
    held << done;
  }
  // The wall answers the oldest request still waiting.
  void answerOne(const QJsonObject& reply) {
    ASSERT_FALSE(held.isEmpty());
    // The callback is taken off the queue before it runs, because an answer can make the binder
    // send its next request, which appends to held. The local copy also keeps the callback alive
    // meanwhile.
    const Done done = held.takeFirst();
    if (done) done(reply);
  }
  // Oldest first, one entry for each request sent. An entry may be an empty callback, which is why
  // answerOne tests it before the call.
  QList<Done> held;
};

// Guards the order of posts for one setting: while a request is open, newer values wait and
// replace each other, so a late answer cannot leave the wall on an older value.
TEST(DisplayPage, QuickChangesOfASettingReachTheWallOneAtATimeAndTheLastOneLast) {
  PageRig<MacDisplayPage> page(100);
  HeldLink wall;
  // The binder is pointed at the held link in place of the rig's own, while the voice and lists
  // stay the same.
  page.binder.setDoors({&wall, &page.rig.voice, &page.rig.lists});
  page.sync(QJsonObject {{"settings", QJsonObject {{"tvTextScale", 100}}}});
  // This empties the log but not held. No request may be waiting at this point, or the first
  // answerOne would go to that one instead of to the slider's.
  wall.sent.clear();
  auto* size = page.rig.find<QSlider>(QStringLiteral("textSize"));
  ASSERT_TRUE(size->isVisible() && size->isEnabled());
  size->setFocus();
  // Lists the scale of each request in the order sent. A request about something else shows up as
  // -1 and would fail the comparison.
  auto scales = [&wall] {
    QList<int> out;
    for (const FakeLink::Sent& s : wall.sent) out << s.body.value_or(QJsonObject {}).value("tvTextScale").toInt(-1);
    return out;
  };
  // Three steps while the wall has not answered the first: only the first is on its way.
  for (int i = 0; i < 3; ++i) QTest::keyClick(size, Qt::Key_PageUp);
  EXPECT_EQ(size->value(), 130);
  EXPECT_EQ(scales(), (QList<int> {110}));
  // Once it is answered the last value goes, the one between it never.
  wall.answerOne(QJsonObject {{"ok", true}});
  EXPECT_EQ(scales(), (QList<int> {110, 130}));
  // The second answer finds no newer value waiting, so nothing more is sent.
  wall.answerOne(QJsonObject {{"ok", true}});
  EXPECT_EQ(scales(), (QList<int> {110, 130}));
  // Another setting changed meanwhile keeps its own request.
  QTest::keyClick(size, Qt::Key_PageUp);
  page.choose(QStringLiteral("theme"), 4);
  wall.answerOne(QJsonObject {{"ok", true}});
  ASSERT_EQ(wall.sent.size(), 4);
  EXPECT_EQ(wall.sent.at(2).body, (QJsonObject {{"tvTextScale", 140}}));
  EXPECT_EQ(wall.sent.at(3).body, (QJsonObject {{"theme", "garden"}}));
}

// The rules case shows how the box is read: "Be kind", a blank line and "  No spam  " become two
// trimmed rules, both on. Saving one tip link still sends three entries, with empty strings for
// the fields left blank.
TEST(GuestsPage, EachPressSendsItsRequestAndShowsTheAnswer) {
  using P = PageRig<MacGuestsPage>;
  RunPresses<MacGuestsPage>({
      {"the booth language",
       [](P& p) { p.choose(QStringLiteral("lang"), 2); },
       "/api/settings",
       {{"lang", "fr"}},
       Refused("Unknown language."),
       "Unknown language."},
      {"the house rules, one line each",
       [](P& p) {
         auto* rules = p.rig.find<QPlainTextEdit>(QStringLiteral("rules"));
         // Returns from the lambda alone; RunPresses then finds no request and ends the run.
         ASSERT_TRUE(rules->isVisible());
         rules->setPlainText(QStringLiteral("Be kind\n\n  No spam  "));
         p.rig.press(QStringLiteral("saveRules"));
       },
       "/api/night",
       {{"action", "rules-set"},
        {"lines", QJsonArray {QJsonObject {{"text", "Be kind"}, {"on", true}},
                              QJsonObject {{"text", "No spam"}, {"on", true}}}}},
       Refused("The rules are full."),
       "The rules are full."},
      {"tip links without an answer",
       [](P& p) {
         p.rig.press(QStringLiteral("tips"));
         p.rig.type(QStringLiteral("tip1"), QStringLiteral("https://paypal.me/dj"));
         p.rig.press(QStringLiteral("saveTips"));
       },
       "/api/settings",
       {{"tipLinks", QJsonArray {"https://paypal.me/dj", "", ""}}},
       std::nullopt,
       "The wall did not save the tip links. Try again."},
      {"the album cleared once the DJ said yes",
       [](P& p) {
         // Clearing the album depends on this answer, so the seam says yes before the button is
         // pressed.
         p.seams.confirm = [](const QString&, const QString&, const QString&) { return true; };
         p.rig.press(QStringLiteral("album"));
         p.rig.press(QStringLiteral("clearAlbum"));
       },
       "/api/clear-media",
       {},
       QJsonObject {{"ok", true}},
       "before"},
  });
}

// The state is applied twice with the DJ's own text in between, so the second sync would show any
// overwriting of the rules box.
TEST(GuestsPage, AStateFillsTheRulesOnlyWhileTheBoxIsEmptyAndTheLanguageGoesToTheBooth) {
  PageRig<MacGuestsPage> page;
  QSignalSpy picked(page.rig.pane.get(), &MacGuestsPage::languagePicked);
  // The bare "x" among the rules is not an object and has to be skipped, which leaves one line in
  // the box.
  const QJsonObject state {{"night", QJsonObject {{"rules", QJsonArray {QJsonObject {{"text", "Be kind"}}, "x"}}}},
                           {"settings", QJsonObject {{"lang", "de"}, {"tipLinks", QJsonArray {"a", "b", "c"}}}}};
  page.sync(state);
  auto* rules = page.rig.find<QPlainTextEdit>(QStringLiteral("rules"));
  EXPECT_EQ(rules->toPlainText(), QStringLiteral("Be kind"));
  EXPECT_EQ(page.rig.find<QComboBox>(QStringLiteral("lang"))->currentData().toString(), QStringLiteral("de"));
  EXPECT_EQ(page.rig.find<QLineEdit>(QStringLiteral("tip3"))->text(), QStringLiteral("c"));
  rules->setPlainText(QStringLiteral("My own"));
  page.sync(state);
  EXPECT_EQ(rules->toPlainText(), QStringLiteral("My own"));
  // Writing the polled language and tip links into the controls must not look like a pick by the
  // DJ: no request goes out and languagePicked stays silent.
  EXPECT_TRUE(page.rig.link.sent.isEmpty());
  EXPECT_TRUE(picked.isEmpty());
  // Index 9 carries the code "ar". The signal hands the booth that code, not the name shown in the
  // list.
  page.choose(QStringLiteral("lang"), 9);
  ASSERT_EQ(picked.size(), 1);
  EXPECT_EQ(picked.at(0).at(0).toString(), QStringLiteral("ar"));
  // The album refuses a path that is not a folder, and sends nothing.
  page.rig.press(QStringLiteral("album"));
  // The language pick has posted its setting, so the log is emptied before the album buttons are
  // checked for sending nothing.
  page.rig.link.sent.clear();
  // The seam returns no folder, as when the DJ leaves the chooser without a choice, so openAlbum
  // has no path to open.
  page.seams.chooseFolder = [] { return QString(); };
  page.rig.press(QStringLiteral("chooseAlbum"));
  page.rig.press(QStringLiteral("openAlbum"));
  EXPECT_EQ(page.rig.find<QLabel>(QStringLiteral("albumPath"))->text(), QStringLiteral("Choose a folder first."));
  EXPECT_TRUE(page.rig.link.sent.isEmpty());
}

// Has its own loop instead of RunPresses because the logo's answers appear on a label of the page,
// while the other answers go to the status line.
TEST(BrandPage, EachPressSendsItsRequestAndShowsTheAnswerOnItsLine) {
  struct Case {
    const char* name;
    std::function<void(PageRig<MacBrandPage>&)> act;
    const char* path;
    QJsonObject body;
    std::optional<QJsonObject> reply;
    const char* line;  // the label that shows the answer; empty: the status line
    const char* shown;
  };
  // Lives outside the cases because one of them captures it by reference; it has to outlast the
  // loop below.
  const QJsonObject looks {
      {"guestLooks", QJsonArray {QJsonObject {{"id", "tavro"}, {"name", "Tavro Theme"}},
                                 QJsonObject {{"id", "neon"}, {"name", "Neon nights"}}, "not a look"}}};
  const Case cases[] = {
      {"a logo the wall keeps",
       [](auto& p) { p.rig.press(QStringLiteral("clearLogo")); },
       "/api/brand-logo",
       {{"clear", true}},
       Refused("The logo is in use."),
       "logoStatus",
       "The logo is in use."},
      {"a logo removal without an answer",
       [](auto& p) { p.rig.press(QStringLiteral("clearLogo")); },
       "/api/brand-logo",
       {{"clear", true}},
       std::nullopt,
       "logoStatus",
       "The wall did not remove the logo. Try again."},
      {"a guest look from the state's list",
       [&looks](auto& p) {
         // The choices of this pop-up come with a state, so the page is synced first. Index 1 is
         // then "Neon nights", which is sent by its id, "neon".
         p.sync(looks);
         p.choose(QStringLiteral("guestLooks"), 1);
       },
       "/api/guest-bg-looks",
       {{"apply", "neon"}},
       Refused("No such look."),
       "",
       "No such look."},
      {"the website",
       [](auto& p) {
         p.rig.type(QStringLiteral("brandUrl"), QStringLiteral("https://venue.example"));
         p.rig.press(QStringLiteral("saveBrand"));
       },
       "/api/settings",
       {{"brandUrl", "https://venue.example"}},
       QJsonObject {{"ok", true}},
       "",
       "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageRig<MacBrandPage> page;
    page.rig.link.reply(QString::fromLatin1(c.path), c.reply);
    c.act(page);
    PaneRig<MacBrandPage>::settle();
    const QList<FakeLink::Sent> sent = page.rig.link.to(QString::fromLatin1(c.path));
    // Stricter than RunPresses: a second request to the same path fails the case too.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().body.value_or(QJsonObject {}), c.body);
    // An empty line name selects the status line; otherwise the named label is read.
    const QString shown = *c.line ? page.rig.find<QLabel>(QString::fromLatin1(c.line))->text() : page.rig.shown();
    EXPECT_EQ(shown, QString::fromUtf8(c.shown));
  }
}

// Two states with a pick by the DJ in between show which controls follow the wall and which keep
// what they have.
TEST(BrandPage, AStateShowsTheLogoAndTheLookWithoutPostingAndKeepsTheDjsPick) {
  PageRig<MacBrandPage> page;
  page.sync(QJsonObject {{"brand", QJsonObject {{"customLogo", true}}},
                         {"guestLookActive", "neon"},
                         {"guestLooks", QJsonArray {QJsonObject {{"id", "tavro"}, {"name", "Tavro Theme"}},
                                                    QJsonObject {{"id", "neon"}, {"name", "Neon nights"}}}},
                         {"settings", QJsonObject {{"brandUrl", "https://venue.example/"}}}});
  EXPECT_EQ(page.rig.find<QLabel>(QStringLiteral("logoStatus"))->text(), QStringLiteral("Logo saved."));
  auto* looks = page.rig.find<QComboBox>(QStringLiteral("guestLooks"));
  // The pop-up keeps what it shows (the built-in look) over the wall's active one.
  EXPECT_EQ(looks->currentText(), QStringLiteral("Tavro Theme"));
  EXPECT_EQ(page.rig.find<QLineEdit>(QStringLiteral("brandUrl"))->text(), QStringLiteral("https://venue.example/"));
  page.choose(QStringLiteral("guestLooks"), 1);
  // The field gives up the focus, so the next state does not meet a field that is being typed in.
  page.rig.find<QLineEdit>(QStringLiteral("brandUrl"))->clearFocus();
  // The pick above posts the look. Emptying the log makes the last check speak for the second sync
  // alone.
  page.rig.link.sent.clear();
  // The next state keeps the DJ's pick; a missing website clears the field.
  page.sync(QJsonObject {{"guestLookActive", "neon"},
                         {"guestLooks", QJsonArray {QJsonObject {{"id", "tavro"}, {"name", "Tavro Theme"}},
                                                    QJsonObject {{"id", "neon"}, {"name", "Neon nights"}}}},
                         {"settings", QJsonObject {}}});
  EXPECT_EQ(looks->currentText(), QStringLiteral("Neon nights"));
  EXPECT_EQ(page.rig.find<QLineEdit>(QStringLiteral("brandUrl"))->text(), QString());
  EXPECT_TRUE(page.rig.link.sent.isEmpty());
}

// The word cases separate a word picked in the list from a typed one. A picked word flips the
// state it has, so "heck", already off, is sent with off set to false; a typed word that is not
// listed is sent with off set to true.
TEST(BlockedPage, EachPressSendsItsRequestAndShowsTheAnswer) {
  using B = SeamRig<MacBlockedPage>;
  RunPresses<MacBlockedPage, B>({
      {"stars, refused",
       [](B& p) { p.rig.press(QStringLiteral("stars")); },
       "/api/night",
       {{"action", "stars"}, {"on", true}},
       Refused("The night is locked."),
       "The night is locked."},
      {"the word list",
       [](B& p) { p.rig.press(QStringLiteral("getWordList")); },
       "/api/night",
       {{"action", "get-list"}},
       QJsonObject {{"ok", true}},
       "before"},
      {"a typed word",
       [](B& p) {
         p.rig.type(QStringLiteral("wordAdd"), QStringLiteral("Darn"));
         p.rig.press(QStringLiteral("addWord"));
       },
       "/api/night",
       {{"action", "add-word"}, {"word", "Darn"}},
       QJsonObject {{"ok", true}},
       "before"},
      {"the picked word, off already, turns back on",
       [](B& p) {
         p.sync(Words({{"darn", false}, {"heck", true}}));
         ClickLine(p.rig.find<QPlainTextEdit>(QStringLiteral("words")), 1);
         p.rig.press(QStringLiteral("wordOff"));
       },
       "/api/night",
       {{"action", "word-off"}, {"word", "heck"}, {"off", false}},
       QJsonObject {{"ok", true}},
       "before"},
      {"a typed word off the list turns off",
       [](B& p) {
         // An empty list makes sure that "Gosh" is unknown to the page, so there is no earlier off
         // state to flip.
         p.sync(Words({}));
         p.rig.type(QStringLiteral("wordAdd"), QStringLiteral("Gosh"));
         p.rig.press(QStringLiteral("wordOff"));
       },
       "/api/night",
       {{"action", "word-off"}, {"word", "Gosh"}, {"off", true}},
       QJsonObject {{"ok", true}},
       "before"},
      {"the picked word goes without its off mark",
       [](B& p) {
         // The view shows this word as "heck   off". The request must carry the bare word, not the
         // text of the clicked line.
         p.sync(Words({{"darn", false}, {"heck", true}}));
         ClickLine(p.rig.find<QPlainTextEdit>(QStringLiteral("words")), 1);
         p.rig.press(QStringLiteral("wordRemove"));
       },
       "/api/night",
       {{"action", "delete-word"}, {"word", "heck"}},
       Refused("No such word."),
       "No such word."},
      {"the selected guest",
       [](B& p) {
         // The guest has to be in the table before a row can be selected; the rid of row 0 becomes
         // the id in the request.
         p.sync(kBlockedGuest);
         p.rig.find<MacTable>(QStringLiteral("block"))->selectIndex(0);
         p.rig.press(QStringLiteral("unblockGuest"));
       },
       "/api/unblock",
       {{"id", "g1"}},
       Refused("Unknown guest."),
       "Unknown guest."},
      {"a guest's row menu",
       [](B& p) {
         p.sync(kBlockedGuest);
         p.rig.chooseInMenu(QStringLiteral("block"), 0, QStringLiteral("Unblock"));
       },
       "/api/unblock",
       {{"id", "g1"}},
       QJsonObject {{"ok", true}},
       "before"},
      {"every guest once the DJ said yes",
       [](B& p) {
         // Unblocking everyone asks first. The matching case with a "no" is in the next test and
         // must send nothing.
         p.seams.confirm = [](const QString&, const QString&, const QString&) { return true; };
         p.rig.press(QStringLiteral("unblockAll"));
       },
       "/api/unblock",
       {{"all", true}},
       QJsonObject {{"ok", true}},
       "before"},
  });
}

// Each case lacks the one thing its button needs: a typed word, a picked word, a selected guest or
// the DJ's yes.
TEST(BlockedPage, APressWithNothingToActOnSendsNothing) {
  const struct {
    const char* name;
    std::function<void(SeamRig<MacBlockedPage>&)> act;
  } cases[] = {
      {"add with an empty field", [](auto& p) { p.rig.press(QStringLiteral("addWord")); }},
      {"turn off with no word", [](auto& p) { p.rig.press(QStringLiteral("wordOff")); }},
      {"remove with only the empty list's note",
       [](auto& p) {
         // With no words the view shows a note on how to fill the list. The click lands on that
         // note, which must not be taken for a word to remove.
         p.sync(Words({}));
         ClickLine(p.rig.template find<QPlainTextEdit>(QStringLiteral("words")), 0);
         p.rig.press(QStringLiteral("wordRemove"));
       }},
      {"unblock with no guest selected",
       [](auto& p) {
         // The guest is listed but no row is selected, and the button must not fall back to the
         // first one.
         p.sync(kBlockedGuest);
         p.rig.press(QStringLiteral("unblockGuest"));
       }},
      {"unblock all, the DJ said no",
       [](auto& p) {
         p.seams.confirm = [](const QString&, const QString&, const QString&) { return false; };
         p.rig.press(QStringLiteral("unblockAll"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SeamRig<MacBlockedPage> page;
    c.act(page);
    // Checks the whole log rather than one path, so a request to any address fails the case.
    EXPECT_TRUE(page.rig.link.sent.isEmpty());
  }
}

TEST(BlockedPage, AStateShowsTheWordsStarsAndGuestsWithoutPostingAndTheFieldEmptiesOnAdd) {
  SeamRig<MacBlockedPage> page;
  auto* words = page.rig.find<QPlainTextEdit>(QStringLiteral("words"));
  // The empty word in the middle has to be dropped: three entries come in, two lines are shown and
  // wordList holds two.
  QJsonObject state = Words({{"darn", false}, {"", false}, {"heck", true}});
  // value() returns a copy, so the night is taken out, given its stars and put back; changing the
  // copy alone would leave the state as it was.
  QJsonObject night = state.value("night").toObject();
  night.insert("stars", true);
  state.insert("night", night);
  state.insert("blocked", kBlockedGuest.value("blocked"));
  page.sync(state);
  EXPECT_EQ(words->toPlainText(), QStringLiteral("darn\nheck   off"));
  EXPECT_EQ(page.rig.pane->wordList().size(), 2);
  EXPECT_TRUE(page.rig.find<QCheckBox>(QStringLiteral("stars"))->isChecked());
  ASSERT_EQ(page.rig.lists.rows("block").size(), 1);
  EXPECT_EQ(page.rig.lists.rows("block").at(0).rid, QStringLiteral("g1"));
  EXPECT_TRUE(page.rig.link.sent.isEmpty());
  // A state without the night keeps the list; an empty list says how to fill it.
  page.sync(QJsonObject {});
  EXPECT_EQ(words->toPlainText(), QStringLiteral("darn\nheck   off"));
  // An empty list replaces the old words, unlike the missing night before it. This night also has
  // no stars key, which unticks the box.
  page.sync(Words({}));
  EXPECT_EQ(words->toPlainText(), QStringLiteral("No words yet. Press Get list, or add one."));
  EXPECT_FALSE(page.rig.find<QCheckBox>(QStringLiteral("stars"))->isChecked());
  page.rig.type(QStringLiteral("wordAdd"), QStringLiteral("gosh"));
  // No reply is scripted in this test, so the field has to empty without the help of a prepared
  // answer.
  page.rig.press(QStringLiteral("addWord"));
  EXPECT_EQ(page.rig.find<QLineEdit>(QStringLiteral("wordAdd"))->text(), QString());
}

// This page reports on labels of its own, so every case also checks that the shared status line
// still says "before".
TEST(ConnectionPage, EachPressSendsItsRequestAndShowsTheAnswerOnItsLine) {
  using C = SeamRig<MacConnectionPage>;
  struct Case {
    const char* name;
    std::function<void(C&)> act;
    // The reply is scripted and looked up under the bare path, while the sent field checks the
    // full address, so a wrong mode or port in the query still fails.
    const char* path;  // without its query
    const char* sent;  // as sent, with its query
    QJsonObject body;
    std::optional<QJsonObject> reply;
    const char* line;
    const char* shown;
  };
  // A link through the relay. The page refuses a new code for a link on the local network, so this
  // state has to come before the press.
  const QJsonObject online {{"joinUrl", "https://relay.tavro.invalid/j/abc"}};
  auto newCode = [online](C& p) {
    p.sync(online);
    p.seams.confirm = [](const QString&, const QString&, const QString&) { return true; };
    p.rig.press(QStringLiteral("newCode"));
  };
  // Fills two of the fields. The others still travel in the body as empty strings, as the expected
  // object below shows.
  auto goLive = [](C& p) {
    p.rig.press(QStringLiteral("live"));
    p.rig.type(QStringLiteral("liveTwitch"), QStringLiteral("https://twitch.tv/dj"));
    p.rig.type(QStringLiteral("liveAbout"), QStringLiteral("Quiz night"));
    p.rig.press(QStringLiteral("goLive"));
  };
  const QJsonObject live {
      {"on", true}, {"twitch", "https://twitch.tv/dj"}, {"youtube", ""}, {"kick", ""}, {"about", "Quiz night"}};
  const Case cases[] = {
      {"a new code the wall refuses", newCode, "/api/online-code", "/api/online-code", {}, Refused("The relay is busy."),
       "netNow", "The relay is busy."},
      {"a new code without an answer", newCode, "/api/online-code", "/api/online-code", {}, std::nullopt, "netNow",
       "The wall did not answer. The old code still works."},
      {"a new code", newCode, "/api/online-code", "/api/online-code", {}, QJsonObject {{"ok", true}}, "netNow",
       "The old link has stopped. The TV shows the new code in a moment."},
      {"the check of a custom port",
       [](C& p) {
         // Button "2" selects the custom port, so the typed 9000 goes into the query. The next
         // case leaves the mode alone and gets mode 0 with port 8787.
         p.rig.press(QStringLiteral("2"));
         p.rig.type(QStringLiteral("netPort"), QStringLiteral("9000"));
         p.rig.press(QStringLiteral("checkMac"));
       },
       "/api/net-check", "/api/net-check?mode=2&port=9000", {}, QJsonObject {{"wifi", "Wi-Fi: Venue"}, {"port", ""}},
       "wifiLine", "Wi-Fi: Venue"},
      {"the check of the standard port without an answer",
       [](C& p) { p.rig.press(QStringLiteral("checkMac")); }, "/api/net-check", "/api/net-check?mode=0&port=8787", {},
       std::nullopt, "wifiLine", "Wi-Fi: —"},
      {"going live", goLive, "/api/go-live", "/api/go-live", live, QJsonObject {{"ok", true}}, "liveMsg",
       "You are listed on the live list."},
      {"going live, refused", goLive, "/api/go-live", "/api/go-live", live,
       Refused("The live list needs the internet."), "liveMsg", "The live list needs the internet."},
      {"going live without an answer", goLive, "/api/go-live", "/api/go-live", live, std::nullopt, "liveMsg",
       "The live list did not answer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // layout.ini outlives a page, so a mode or port saved earlier could change what a new page
    // starts with.
    QFile::remove(MacLayoutPath());
    C page;
    page.rig.link.reply(QString::fromLatin1(c.path), c.reply);
    c.act(page);
    PaneRig<MacConnectionPage>::settle();
    const QList<FakeLink::Sent> sent = page.rig.link.to(QString::fromLatin1(c.path));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().path, QString::fromLatin1(c.sent));
    EXPECT_EQ(sent.first().body.value_or(QJsonObject {}), c.body);
    EXPECT_EQ(page.rig.find<QLabel>(QString::fromLatin1(c.line))->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(page.rig.shown(), QStringLiteral("before"));
  }
}

// Starting the wall is left to the startWall seam, and the page sends no request for it. The cases
// compare the ports passed to that seam, the values saved in layout.ini and the line shown.
TEST(ConnectionPage, ARestartSavesTheModeAndStartsTheWallWithoutAskingIt) {
  using C = SeamRig<MacConnectionPage>;
  const struct {
    const char* name;
    std::function<void(C&)> act;
    // The ports handed to the seam, in order; an empty list means that the press must not start
    // anything.
    QList<int> started;
    const char* mode;  // layout.ini's net_mode after the press
    const char* port;  // and its net_port
    const char* shown;
  } cases[] = {
      {"the standard port", [](C& p) { p.rig.press(QStringLiteral("restartServer")); }, {8787}, "0", "",
       "Restarting. This Mac serves phones on port 8787."},
      {"a custom port",
       [](C& p) {
         p.rig.press(QStringLiteral("2"));
         p.rig.type(QStringLiteral("netPort"), QStringLiteral("9000"));
         p.rig.press(QStringLiteral("restartServer"));
       },
       {9000}, "2", "9000", "Restarting. This Mac serves phones on port 9000."},
      {"a custom port out of range is the standard one",
       [](C& p) {
         // 70000 is above 65535, so both the start and the saved net_port fall back to 8787, while
         // the mode stays 2. The restart corrects the port silently; the check further down
         // refuses a bad one with a message.
         p.rig.press(QStringLiteral("2"));
         p.rig.type(QStringLiteral("netPort"), QStringLiteral("70000"));
         p.rig.press(QStringLiteral("restartServer"));
       },
       {8787}, "2", "8787", "Restarting. This Mac serves phones on port 8787."},
      {"no new code for a link on this network",
       [](C& p) {
         // A plain address on the local network has no online code to replace, so the page answers
         // by itself.
         p.sync(QJsonObject {{"joinUrl", "http://192.168.1.20:8787/"}});
         p.rig.press(QStringLiteral("newCode"));
       },
       {}, "", "", "New code is for an Online link."},
      {"no check of a port out of range",
       [](C& p) {
         // Port 0 lies just below the allowed range of 1 to 65535. The check stops before it sends
         // anything or saves the mode.
         p.rig.press(QStringLiteral("2"));
         p.rig.type(QStringLiteral("netPort"), QStringLiteral("0"));
         p.rig.press(QStringLiteral("checkMac"));
       },
       {}, "", "", "Type a port from 1 to 65535."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(MacLayoutPath());
    // The folder has to exist before the page can write layout.ini into it; the file itself is
    // removed so that each case starts without saved values.
    QDir().mkpath(QFileInfo(MacLayoutPath()).path());
    C page;
    QList<int> started;
    // Records the port instead of starting a real wall, which also keeps the cases free of the
    // ports in use on this machine.
    page.seams.startWall = [&started](int port) { started << port; };
    c.act(page);
    EXPECT_EQ(started, c.started);
    // A key that was not saved reads as an empty string, so "" in a case means that the press
    // wrote nothing for it.
    EXPECT_EQ(MacLayoutValue(QStringLiteral("net_mode")), QString::fromLatin1(c.mode));
    EXPECT_EQ(MacLayoutValue(QStringLiteral("net_port")), QString::fromLatin1(c.port));
    EXPECT_EQ(page.rig.find<QLabel>(QStringLiteral("netNow"))->text(), QString::fromUtf8(c.shown));
    EXPECT_TRUE(page.rig.link.sent.isEmpty());
  }
}

// Before a pick, the polled mode moves the buttons and fills the port. The press on "0" ends that,
// and later states must leave both alone.
TEST(ConnectionPage, AStateWritesTheLinesAndTheModeUntilTheDjPicksOne) {
  QFile::remove(MacLayoutPath());
  SeamRig<MacConnectionPage> page;
  // Both helpers look the control up again at each call, so they report what the page shows after
  // the latest sync.
  auto line = [&page](const char* name) { return page.rig.find<QLabel>(QString::fromLatin1(name))->text(); };
  auto on = [&page](const char* name) { return page.rig.find<MacBtn>(QString::fromLatin1(name))->on(); };
  EXPECT_EQ(page.rig.pane->netMode(), 0);
  EXPECT_TRUE(on("0"));
  // This state has no settings, so the net line shows the plain address and port. The next one has
  // them, and the line turns into a sentence about the QR.
  page.sync(QJsonObject {{"joinUrl", "http://192.168.1.20:9000/"},
                         {"guestReach", QJsonObject {{"lanIp", "192.168.1.20"}}},
                         {"net", QJsonObject {{"mode", 2}, {"port", 9000}}}});
  EXPECT_EQ(line("joinLine"), QStringLiteral("Join link: http://192.168.1.20:9000/"));
  EXPECT_EQ(line("netLine"), QStringLiteral("Address: 192.168.1.20    Port: 9000"));
  EXPECT_EQ(page.rig.pane->netMode(), 2);
  EXPECT_TRUE(on("2"));
  EXPECT_FALSE(on("0"));
  EXPECT_EQ(page.rig.find<QLineEdit>(QStringLiteral("netPort"))->text(), QStringLiteral("9000"));
  // With the settings the line says how phones get here.
  page.sync(QJsonObject {{"settings", QJsonObject {}}, {"net", QJsonObject {{"mode", 1}}}});
  EXPECT_EQ(line("netLine"), QStringLiteral("Phones use the QR on the TV. This Mac serves them on port 8787."));
  EXPECT_TRUE(on("1"));
  // Once the DJ picked a mode the wall's no longer moves the buttons.
  page.rig.press(QStringLiteral("0"));
  EXPECT_TRUE(page.rig.pane->netPicked());
  // Both values differ from what is shown: mode 2 against the picked 0, and port 9100 against the
  // 9000 left in the field by the first state.
  page.sync(QJsonObject {{"net", QJsonObject {{"mode", 2}, {"port", 9100}}}});
  EXPECT_TRUE(on("0"));
  EXPECT_FALSE(on("2"));
  EXPECT_EQ(page.rig.pane->netMode(), 0);
  EXPECT_EQ(page.rig.find<QLineEdit>(QStringLiteral("netPort"))->text(), QStringLiteral("9000"));
  EXPECT_TRUE(page.rig.link.sent.isEmpty());
}

TEST(ConnectionPage, ARestartOnAPortAnotherProgramHoldsSaysSoInsteadOfRestarting) {
  QFile::remove(MacLayoutPath());
  QDir().mkpath(QFileInfo(MacLayoutPath()).path());
  // Stands for the port of a wall already running. It must still be there after the failed
  // restart.
  ASSERT_TRUE(MacLayoutSet(QStringLiteral("net_port"), QStringLiteral("9100")));
  // Another program listens on the port the DJ types (and never answers as a wall).
  QTcpServer other;
  // Without a port argument the system picks a free one, so the test does not depend on a fixed
  // number.
  ASSERT_TRUE(other.listen(QHostAddress::LocalHost));
  const QString port = QString::number(other.serverPort());
  // No start seam: the platform's own start finds the port taken.
  SeamRig<MacConnectionPage> page;
  page.rig.press(QStringLiteral("2"));
  page.rig.type(QStringLiteral("netPort"), port);
  // The port is tried before anything is saved. Written the other way round, layout.ini would name
  // a port that the wall cannot use.
  page.rig.press(QStringLiteral("restartServer"));
  PlatformAllowServer(false);
  // Looked at first: nothing was written, so the running wall stays on its port.
  EXPECT_EQ(MacLayoutValue(QStringLiteral("net_port")), QStringLiteral("9100"));
  EXPECT_EQ(MacLayoutValue(QStringLiteral("net_mode")), QString());
  EXPECT_EQ(page.rig.find<QLabel>(QStringLiteral("netNow"))->text(),
            QStringLiteral("Another program uses port %1, so the wall cannot start there. Close it, or choose a "
                           "Custom port in Settings, Connection.")
                .arg(port));
}

// While a plug-in runs it alone starts and stops the wall: Apply writes
// layout.ini and asks it, starts nothing itself, and shows the result once
// the wall answers on the new port.
TEST(ConnectionPage, ApplyWhileAPlugInRunsAsksItAndShowsWhenTheWallAnswers) {
  QFile::remove(MacLayoutPath());
  QDir().mkpath(QFileInfo(MacLayoutPath()).path());
  // A pid file left from earlier would make the later check that nothing was started fail for the
  // wrong reason.
  QFile::remove(PlatformDataDir().c_str() + QStringLiteral("/server.pid"));
  // The plug-in holds the claim and hears the booth's ask.
  ASSERT_TRUE(PlatformClaimServer());
  // Atomic because the observer may be called on another thread while the test waits for the
  // count.
  std::atomic<int> asked {0};
  const int observer = DarwinAddObserver(kServerRestartNotification, [&asked](const std::string&) { ++asked; });
  ASSERT_GT(observer, 0);
  QTcpServer probe;
  // Listening once lets the system choose a free port. It is closed again before the page uses the
  // number, or Apply would report the port as taken.
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const int port = probe.serverPort();
  probe.close();  // a free port

  SeamRig<MacConnectionPage> page;
  page.rig.press(QStringLiteral("2"));
  page.rig.type(QStringLiteral("netPort"), QString::number(port));
  page.rig.press(QStringLiteral("restartServer"));
  // Waits up to 10 seconds for the notification. A failure here does not end the test, so the
  // observer and the claim below are still given up.
  EXPECT_TRUE(QTest::qWaitFor([&] { return asked.load() == 1; }, 10000));
  DarwinRemoveObserver(observer);
  PlatformReleaseServer();
  EXPECT_EQ(MacLayoutValue(QStringLiteral("net_mode")), QStringLiteral("2"));
  EXPECT_EQ(MacLayoutValue(QStringLiteral("net_port")), QString::number(port));
  EXPECT_FALSE(QFile::exists(PlatformDataDir().c_str() + QStringLiteral("/server.pid"))) << "nothing started here";
  // The booth already talks to the new port at this point, before the wall has answered there.
  EXPECT_EQ(gPort, port);
  auto now = [&page] { return page.rig.find<QLabel>(QStringLiteral("netNow"))->text(); };
  EXPECT_EQ(now(), QStringLiteral("Restarting. This Mac serves phones on port %1.").arg(port));
  // The wall still answering on its old port is no answer yet.
  page.sync(QJsonObject {{"net", QJsonObject {{"mode", 2}, {"port", 9100}}}});
  EXPECT_EQ(now(), QStringLiteral("Restarting. This Mac serves phones on port %1.").arg(port));
  // The same mode with the requested port counts as the answer, and the line changes from
  // "Restarting" to "Done".
  page.sync(QJsonObject {{"net", QJsonObject {{"mode", 2}, {"port", port}}}});
  EXPECT_EQ(now(), QStringLiteral("Done. This Mac serves phones on port %1.").arg(port));
}

// Prints the card to a PDF, turns the page into a picture and counts pixels by colour, which shows
// what reached the paper without reading the PDF's own structure.
TEST(ConnectionPage, ThePrintedJoinCardHoldsTheQrButNotItsPrintButton) {
  SeamRig<MacConnectionPage> page;
  QTemporaryDir dir;
  // Sends the print to a file in the temporary folder, which is removed with everything in it at
  // the end of the test.
  page.seams.printToPdf = dir.filePath(QStringLiteral("card.pdf"));
  page.sync(QJsonObject {{"joinUrl", "http://192.168.1.20:8787/?v=7"}});
  page.rig.press(QStringLiteral("printQr"));
  QWidget* card = page.rig.pane->printWindow();
  ASSERT_NE(card, nullptr);
  auto* print = card->findChild<QAbstractButton*>(QStringLiteral("printQrSheet"));
  // The button has to be usable on the screen first; otherwise its absence from the paper would
  // prove nothing.
  ASSERT_TRUE(print && print->isVisible() && print->isEnabled());
  print->click();
  // The card on the screen keeps its button for the next print.
  EXPECT_TRUE(print->isVisible());
  QProcess raster;
  // Renders at 50 dpi, enough to find colours. With -singlefile the tool adds no page number, so
  // its output is card.png.
  raster.start(QStringLiteral("pdftoppm"), {"-r", "50", "-png", "-singlefile", page.seams.printToPdf,
                                            dir.filePath(QStringLiteral("card"))});
  // The card is printed as one 1200 dpi picture of about 100 megapixels: reading it back takes
  // some 20 s on an idle machine, so a loaded one gets up to 100 s.
  ASSERT_TRUE(raster.waitForFinished(100000));
  ASSERT_EQ(raster.exitCode(), 0);
  const QImage paper(dir.filePath(QStringLiteral("card.png")));
  ASSERT_FALSE(paper.isNull());
  // The QR is black on white; the booth's buttons are a dark slate blue.
  int black = 0, slate = 0;
  for (int y = 0; y < paper.height(); ++y)
    for (int x = 0; x < paper.width(); ++x) {
      const QColor c = paper.pixelColor(x, y);
      if (c.lightness() < 40) ++black;
      // Greys from smoothed edges have equal channels and do not count: 100, 100, 100 fails
      // because 100 is not above 108. White fails both conditions.
      if (c.blue() > c.red() + 8 && c.red() < 140) ++slate;
    }
  // Black pixels show that the QR was drawn. Without this check an empty page would pass, since it
  // has no slate pixels either.
  EXPECT_GT(black, 0);
  EXPECT_EQ(slate, 0);
  card->close();
}
