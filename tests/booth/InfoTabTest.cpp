// The Info tab in the real window: eight topics, each a shipped topic file
// laid out by the manual's view, and the fallback line for a missing topic.
#include "BoothTestSupport.h"
#include "booth/MacBtn.h"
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
  QStringList topics;
  for (MacBtn* t : b._infoTabs) topics << t->objectName();
  EXPECT_EQ(topics, (QStringList {"start", "features", "booth", "vote", "games", "tips", "words", "help"}));
  EXPECT_TRUE(b._infoTabs.first()->on());
  for (MacBtn* t : b._infoTabs) {
    SCOPED_TRACE(t->objectName().toStdString());
    t->click();
    EXPECT_TRUE(t->on());
    const QList<MacInfoPiece>& pieces = b._infoBody->pieces();
    ASSERT_GE(pieces.size(), 4);
    // A page opens with its title, and holds headings and text below it.
    EXPECT_EQ(pieces.first().kind, MacInfoPiece::Title);
    EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(),
                            [](const MacInfoPiece& p) { return p.kind == MacInfoPiece::Heading; }));
    EXPECT_NE(b._infoBody->text(), QStringLiteral("This page is not in the plugin yet."));
  }
  EXPECT_EQ(b.infoText(QStringLiteral("nothing")), QStringLiteral("This page is not in the plugin yet."));
  EXPECT_EQ(b.infoText(QStringLiteral("../layout")), QStringLiteral("This page is not in the plugin yet."));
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
