// The Info tab in the real window: eight topics, each a shipped topic file
// laid out by the manual's view, and the fallback line for a missing topic.
#include "BoothTestSupport.h"
#include "BoothProbe.h"
#include "link/FakeLink.h"
#include "booth/MacBtn.h"
#include "booth/settings/InfoTab.h"
#include "booth/settings/InfoView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>

using namespace boothtest;

class InfoTab : public BoothTest {};

TEST_F(InfoTab, EveryTopicShowsItsShippedManualPage) {
  // The wall files as they ship, in the data folder.
  QDirIterator files(QStringLiteral(TAVRO_SOURCE_DIR "/wall/web/info"));
  while (files.hasNext()) {
    const QString path = files.next();
    if (path.endsWith(QLatin1String(".txt")))
      WriteFile(DataFolder() + QStringLiteral("/web/info/") + QFileInfo(path).fileName(), ReadFile(path));
  }
  InstallRuntime(true, true);
  MacBoothController b;
  b.build();
  b.showPage(QStringLiteral("info"));
  const MacInfoTab& info = *In(b)._infoTab;
  QStringList topics;
  for (MacBtn* t : info.topics()) topics << t->objectName();
  EXPECT_EQ(topics, (QStringList {"start", "features", "booth", "vote", "games", "tips", "words", "help"}));
  EXPECT_TRUE(info.topics().first()->on());
  for (MacBtn* t : info.topics()) {
    SCOPED_TRACE(t->objectName().toStdString());
    t->click();
    EXPECT_TRUE(t->on());
    const QList<MacInfoPiece>& pieces = info.body()->pieces();
    ASSERT_GE(pieces.size(), 4);
    // A page opens with its title, and holds headings and text below it.
    EXPECT_EQ(pieces.first().kind, MacInfoPiece::Title);
    EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(),
                            [](const MacInfoPiece& p) { return p.kind == MacInfoPiece::Heading; }));
    EXPECT_NE(info.body()->text(), QStringLiteral("This page is not in the plugin yet."));
  }
  EXPECT_EQ(info.infoText(QStringLiteral("nothing")), QStringLiteral("This page is not in the plugin yet."));
  EXPECT_EQ(info.infoText(QStringLiteral("../layout")), QStringLiteral("This page is not in the plugin yet."));
}

TEST_F(InfoTab, EachTopicButtonShowsItsFileOrTheMissingLine) {
  const QString missing = QStringLiteral("This page is not in the plugin yet.");
  const QString folder = DataFolder() + QStringLiteral("/web/info/");
  WriteFile(folder + QStringLiteral("start.txt"), "START\nWelcome.\n");
  WriteFile(folder + QStringLiteral("games.txt"), "GAMES\nHow a round runs.\n");
  WriteFile(folder + QStringLiteral("vote.txt"), " \n\t\n");
  WriteFile(folder + QStringLiteral("tips.txt"), QByteArray(256 * 1024 + 1, 'x'));
  linktest::PaneRig<MacInfoTab> rig;
  const MacInfoTab& info = *rig.pane;
  // It opens on Start.
  EXPECT_EQ(info.body()->text(), QStringLiteral("START\nWelcome.\n"));
  const struct {
    const char* press;
    QString shown;
  } cases[] = {
      {"games", QStringLiteral("GAMES\nHow a round runs.\n")},
      {"vote", missing},  // blank
      {"tips", missing},  // too large for a manual page
      {"help", missing},  // no file
      {"start", QStringLiteral("START\nWelcome.\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press);
    rig.press(QString::fromLatin1(c.press));
    EXPECT_EQ(info.body()->text(), c.shown);
    for (MacBtn* t : info.topics()) EXPECT_EQ(t->on(), t->objectName() == QLatin1String(c.press));
  }
  // The manual is the booth's own: nothing goes to the wall.
  EXPECT_TRUE(rig.link.sent.isEmpty());
}

TEST_F(InfoTab, ChangeEntriesKeepTogetherByTag) {
  MacInfoView view;
  view.resize(640, 200);
  view.setText(QStringLiteral("Added - one\nAdded - two\nFix - three"));
  const int three = view.layoutWidth(640, nullptr);
  view.setText(QStringLiteral("Added - one\nAdded - two"));
  const int two = view.layoutWidth(640, nullptr);
  view.setText(QStringLiteral("Added - one"));
  const int one = view.layoutWidth(640, nullptr);
  EXPECT_EQ(two - one, 28);
  EXPECT_EQ(three - two, 36);
}
