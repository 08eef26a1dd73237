// Status lines in the booth language: the lines the link writes (the game and
// vote lines, the counts, the venue PIN line, the wall's absence, the local
// refusals) go through the phrase packs, and the wall's venue PIN pause shows
// under the header while it lasts.
#include "LinkSupport.h"
#include "BoothProbe.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>

#include "booth/MacBtn.h"
#include "booth/queue/VotePage.h"

using namespace linktest;

namespace {

const char* const kPaused =
    "Venue PIN logins are paused until 21:40 after 30 wrong tries: someone may be guessing the PIN.";

}  // namespace

class StatusLines : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    WriteFile(DataFolder() + QStringLiteral("/web/lang.json"),
              ReadFile(QStringLiteral(TAVRO_SOURCE_DIR "/wall/web/lang.json")));
    MacLangReset();
    Serve("en", {});
    Build();
    booth->contentRoot()->show();
  }
  void Serve(const char* lang, const QJsonObject& extra) {
    QJsonObject state {{"venuePin", "123456"},
                       {"pending", QJsonArray {QJsonObject {{"id", "m1"}, {"type", "shoutout"}}}},
                       {"settings", QJsonObject {{"lang", lang}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it) state.insert(it.key(), it.value());
    wall.json("/api/state", state);
  }
  QLabel* Line(const char* ident) {
    return qobject_cast<QLabel*>(MacBoothController::findId(QString::fromLatin1(ident), booth->contentRoot()));
  }
  static QString Say(const char* lang, const QString& english) { return MacPhrase(QString::fromLatin1(lang), english); }
};

TEST_F(StatusLines, TheLinksLinesFollowTheBoothLanguage) {
  for (const char* lang : {"fr", "ar", "de", "cy"}) {
    SCOPED_TRACE(lang);
    // The wall sends its own fixed text; an older wall sends none.
    for (const QJsonObject& extra : {QJsonObject {{"gameStatus", "No game running."}}, QJsonObject {}}) {
      Serve(lang, extra);
      PollOnce();
      ASSERT_EQ(MacAppliedLang(), QString::fromLatin1(lang));
      EXPECT_EQ(In(booth)._gamesTab->statusLine()->text(), Say(lang, QStringLiteral("No game running.")));
      EXPECT_NE(In(booth)._gamesTab->statusLine()->text(), QStringLiteral("No game running."));
      // Already in the new language at the poll that changed it.
      EXPECT_EQ(booth->votePage().statusLine()->text(), Say(lang, QStringLiteral("No vote running.")));
      EXPECT_EQ(
          In(booth)._status->text(),
          Say(lang, QStringLiteral("%1 messages    %2 requests    %3 tips    %4 live")).arg(1).arg(0).arg(0).arg(0));
      EXPECT_TRUE(In(booth)._pin->text().contains(QStringLiteral("123456")));
      EXPECT_FALSE(In(booth)._pin->text().contains(QStringLiteral("Give this to the manager")))
          << In(booth)._pin->text().toStdString();
    }
    // A refusal the booth makes itself.
    TypeIn("djText", QString());
    ASSERT_TRUE(Tap("postShout"));
    EXPECT_EQ(In(booth)._status->text(), Say(lang, QStringLiteral("Type a shoutout or add a photo first.")));
    EXPECT_NE(In(booth)._status->text(), QStringLiteral("Type a shoutout or add a photo first."));
  }
  // The wall gone quiet.
  gPort = 1;
  PollOnce();
  EXPECT_EQ(In(booth)._status->text(), Say("cy", QStringLiteral("Guest phones are starting.")));
  EXPECT_NE(In(booth)._status->text(), QStringLiteral("Guest phones are starting."));
  // A language change translates a fixed line again at once, without a poll.
  booth->applyLanguage(QStringLiteral("en"));
  EXPECT_EQ(In(booth)._status->text(), QStringLiteral("Guest phones are starting."));
}

TEST_F(StatusLines, EveryBoothPhraseIsInEveryLanguage) {
  const QJsonObject packs = MacLangAll().value(QStringLiteral("booth")).toObject();
  const QJsonObject english = packs.value(QStringLiteral("en")).toObject();
  ASSERT_GT(english.size(), 500);
  for (const char* lang : {"cy", "fr", "es", "de", "it", "pl", "pt", "ro", "ar"}) {
    const QJsonObject pack = packs.value(QLatin1String(lang)).toObject();
    for (auto it = english.begin(); it != english.end(); ++it) {
      const QJsonValue v = pack.value(it.key());
      EXPECT_TRUE(v.isString() && !v.toString().isEmpty()) << lang << " lacks \"" << it.key().toStdString() << "\"";
      // A text with values keeps each of its markers.
      for (int n = 1; n <= 5; ++n) {
        const QString mark = QStringLiteral("%%1").arg(n);
        EXPECT_EQ(v.toString().count(mark), it.key().count(mark)) << lang << ": " << it.key().toStdString();
      }
    }
  }
}

TEST_F(StatusLines, AVenuePinPauseShowsUnderTheHeaderUntilItEnds) {
  QLabel* line = Line("pinLock");
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->isVisibleTo(booth->contentRoot()));
  const QJsonObject lock {{"until", 1766000000000.0}, {"tries", 30}, {"text", kPaused}};

  Serve("en", {{"pinLock", lock}});
  PollOnce();
  EXPECT_TRUE(line->isVisibleTo(booth->contentRoot()));
  EXPECT_EQ(line->text(), QString::fromLatin1(kPaused));

  // In another language the wall's line is translated, its time and count kept.
  Serve("fr", {{"pinLock", lock}});
  PollOnce();
  const QString french = Say("fr", QStringLiteral("Venue PIN logins are paused until %1 after %2 wrong tries: "
                                                  "someone may be guessing the PIN."))
                             .arg(QStringLiteral("21:40"), QStringLiteral("30"));
  EXPECT_EQ(line->text(), french);
  EXPECT_NE(line->text(), QString::fromLatin1(kPaused));
  // A language change turns it at once.
  booth->applyLanguage(QStringLiteral("en"));
  EXPECT_EQ(line->text(), QString::fromLatin1(kPaused));
  booth->applyLanguage(QStringLiteral("fr"));

  // A text the booth does not know is shown as it came.
  QJsonObject other = lock;
  other.insert("text", "PIN logins paused for a while.");
  Serve("fr", {{"pinLock", other}});
  PollOnce();
  EXPECT_EQ(line->text(), QStringLiteral("PIN logins paused for a while."));

  // Over: null, or a wall that does not send the key.
  for (const QJsonObject& extra : {QJsonObject {{"pinLock", QJsonValue::Null}}, QJsonObject {}}) {
    Serve("fr", {{"pinLock", lock}});
    PollOnce();
    ASSERT_TRUE(line->isVisibleTo(booth->contentRoot()));
    Serve("fr", extra);
    PollOnce();
    EXPECT_FALSE(line->isVisibleTo(booth->contentRoot()));
    EXPECT_TRUE(line->text().isEmpty());
  }
}
