// The Info tab: the built-in manual, one topic at a time, from the topic files
// that ship with the wall files.
#include "booth/settings/InfoTab.h"

#include "booth/BoothCommon.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/pane/PaneKit.h"
#include "booth/settings/InfoView.h"
#include "platform/PlatformMac.h"

#include <QFile>
#include <QFileInfo>
#include <QScrollArea>

namespace {

// Builds a row of topic buttons above one scrolling text view and fills the view from a text file.
// Each label here, lower-cased, is both the button's object name and the file's base name, so
// "Games" reads games.txt and a renamed topic needs a renamed file. A click passes that object
// name to infoText, which reads the file afresh or returns a fallback line.
constexpr const char* kTopics[] = {"Start", "Features", "Booth", "Vote", "Games", "Tips", "Words", "Help"};
// A topic file larger than this is not a manual page.
constexpr qint64 kTopicMaxBytes = 256 * 1024;

}  // namespace

QWidget* MacInfoTab::build() {
  _infoBody = new MacInfoView;
  _infoBody->setObjectName(QStringLiteral("infoBody"));
  auto* scroll = new MacFillScroll;
  scroll->setObjectName(QStringLiteral("infoScroll"));
  scroll->setWidget(_infoBody);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MacPaintBackground(scroll, QColor(28, 28, 38));
  MacLetGrow(scroll, 120);
  QList<QWidget*> buttons;
  for (const char* topic : kTopics) {
    MacBtn* b = button(QString::fromLatin1(topic), &MacInfoTab::infoTab);
    b->setObjectName(QString::fromLatin1(topic).toLower());
    // The lit button has to name the same topic as the text loaded at the end of build.
    b->setOn(b->objectName() == QLatin1String("start"));
    _infoTabs << b;
    buttons << b;
  }
  QWidget* page = MacPageFill({MacRowOf(buttons), scroll});
  // The text goes in after setWidget because setText looks up the parent chain for the scroll area
  // it measures against.
  _infoBody->setText(infoText(QStringLiteral("start")));
  return page;
}

void MacInfoTab::infoTab(QWidget* sender) {
  QString id = sender ? sender->objectName() : QString();
  if (id.isEmpty()) id = QStringLiteral("start");
  for (MacBtn* b : _infoTabs) b->setOn(b == sender);
  if (_infoBody) _infoBody->setText(infoText(id));
}

QString MacInfoTab::infoText(const QString& topic) const {
  const QString missing = MacPhrase(MacAppliedLang(), QStringLiteral("This page is not in the plugin yet."));
  // A topic names a file only as a plain word: never a path.
  for (const QChar c : topic)
    if (!(c.isLetterOrNumber() || c == QLatin1Char('-')) || c.unicode() > 127) return missing;
  // The loop above lets an empty topic through, which would otherwise look for a file named just
  // ".txt".
  if (topic.isEmpty()) return missing;
  QStringList places;
  const QString resources = MacCodeResources();
  if (!resources.isEmpty()) {
    places << resources + QStringLiteral("/web/info/") << resources + QStringLiteral("/info/");
    places << resources + QStringLiteral("/video-wall/web/info/");
  }
  const QString data = QString::fromStdString(PlatformDataDir());
  if (!data.isEmpty()) places << data + QStringLiteral("/web/info/");
  // The first folder with a usable file wins, so the resource folders come before the data folder.
  // A file that is too large, unreadable or blank is passed over and the search goes on.
  for (const QString& folder : places) {
    const QFileInfo info(folder + topic + QStringLiteral(".txt"));
    if (!info.isFile() || info.size() > kTopicMaxBytes) continue;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    if (!text.trimmed().isEmpty()) return text;
  }
  return missing;
}
