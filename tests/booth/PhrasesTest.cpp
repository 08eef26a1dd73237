// Phrase lookup, the caption walk, language changes, and the shipped packs.
#include "BoothTestSupport.h"
#include "BoothProbe.h"
#include "booth/MacBtn.h"
#include "booth/pane/PaneKit.h"
#include "booth/settings/SettingsUpdate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <memory>

using namespace boothtest;

namespace {

// Puts the given packs under the "booth" key of web/lang.json, the place MacPhrase looks them up.
// The reset has to follow the write, so that later lookups start from this file and not from packs
// loaded before it.
void WritePacks(const QJsonObject& booth) {
  WriteFile(DataFolder() + QStringLiteral("/web/lang.json"),
            QJsonDocument(QJsonObject {{QStringLiteral("booth"), booth}}).toJson());
  MacLangReset();
}

// Every caption shown by the tree: texts of buttons, labels, read-only
// fields, placeholders, tool tips and pop-up items, as the walk sees them.
struct Caption {
  // Not owned. It points into the walked tree, so a Caption must not outlive the widgets.
  QObject* owner;
  int item;  // pop-up item, or -1
  // Which text of the owner this is: "item", "title", "text", "placeholder" or "tip".
  QString slot;
  QString text;
};

// Walks the tree depth first, parent before children, and appends to out. A widget named "dyn" or
// an item view ends the walk there, so nothing below it is collected either. Empty texts are kept,
// which lets two walks over an unchanged tree be compared position by position.
void Collect(QWidget* view, QList<Caption>* out) {
  if (view->objectName() == QLatin1String("dyn") || qobject_cast<QAbstractItemView*>(view)) return;
  if (auto* box = qobject_cast<QComboBox*>(view)) {
    // The language pop-up's names are not translated, so its items are left out. Its tool tip and
    // children are still visited below.
    if (box->objectName() != QLatin1String("lang"))
      for (int i = 0; i < box->count(); ++i) out->append({box, i, "item", box->itemText(i)});
  } else if (qobject_cast<QPlainTextEdit*>(view)) {
  } else if (auto* b = qobject_cast<QAbstractButton*>(view)) {
    out->append({b, -1, "title", b->text()});
  } else if (auto* l = qobject_cast<QLabel*>(view)) {
    out->append({l, -1, "text", l->text()});
  } else if (auto* f = qobject_cast<QLineEdit*>(view)) {
    // Text in an editable field is input, not a caption, so it counts just for read-only fields.
    // The placeholder is taken in both cases.
    if (f->isReadOnly()) out->append({f, -1, "text", f->text()});
    out->append({f, -1, "placeholder", f->placeholderText()});
  }
  out->append({view, -1, "tip", view->toolTip()});
  // children() also returns layouts and other objects that are not widgets, hence the cast.
  for (QObject* child : view->children())
    if (auto* w = qobject_cast<QWidget*>(child)) Collect(w, out);
}

// Flattens the walk to plain strings, so the result stays valid after the widgets are gone.
QStringList Texts(QWidget* root) {
  QList<Caption> all;
  Collect(root, &all);
  QStringList texts;
  for (const Caption& c : all) texts << c.text;
  return texts;
}

}  // namespace

class Phrases : public BoothTest {};

TEST_F(Phrases, LookupFallsBackToEnglish) {
  // The English entry for "Hold" differs from its key on purpose: "Hold on" can only come from the
  // English pack, while "Hold" would mean the key itself came back. The French pack holds an empty
  // string and a number to stand for unusable entries.
  WritePacks({{"en", QJsonObject {{"Guest", "Guest"}, {"Hold", "Hold on"}}},
              {"fr", QJsonObject {{"Guest", ""}, {"Tips", "Pourboires"}, {"Odd", 3}}}});
  EXPECT_EQ(MacPhrase(QStringLiteral("fr"), QStringLiteral("Tips")), QStringLiteral("Pourboires"));
  // The language code is matched without regard to case.
  EXPECT_EQ(MacPhrase(QStringLiteral("FR"), QStringLiteral("Tips")), QStringLiteral("Pourboires"));
  // An empty translation counts as missing; otherwise the caption would vanish from the screen.
  EXPECT_EQ(MacPhrase(QStringLiteral("fr"), QStringLiteral("Guest")), QStringLiteral("Guest"));
  // A number is no text, and English has no "Odd" either, so the last resort is the key.
  EXPECT_EQ(MacPhrase(QStringLiteral("fr"), QStringLiteral("Odd")), QStringLiteral("Odd"));
  EXPECT_EQ(MacPhrase(QStringLiteral("fr"), QStringLiteral("Hold")), QStringLiteral("Hold on"));
  // There is no German pack here and no English entry for "Tips", so the key comes back.
  EXPECT_EQ(MacPhrase(QStringLiteral("de"), QStringLiteral("Tips")), QStringLiteral("Tips"));
  // An empty language code reads as English.
  EXPECT_EQ(MacPhrase(QString(), QStringLiteral("Hold")), QStringLiteral("Hold on"));
  EXPECT_EQ(MacPhrase(QStringLiteral("fr"), QString()), QString());
}

TEST_F(Phrases, MissingOrBadFileIsTriedAgainLater) {
  EXPECT_EQ(MacPhrase(QStringLiteral("fr"), QStringLiteral("Tips")), QStringLiteral("Tips"));
  // Well-formed JSON, but "booth" is an array where an object of packs is expected, so the lookup
  // still ends at the key.
  WriteFile(DataFolder() + QStringLiteral("/web/lang.json"), "{\"booth\": [1]}");
  EXPECT_EQ(MacPhrase(QStringLiteral("fr"), QStringLiteral("Tips")), QStringLiteral("Tips"));
  WritePacks({{"fr", QJsonObject {{"Tips", "Pourboires"}}}});
  EXPECT_EQ(MacPhrase(QStringLiteral("fr"), QStringLiteral("Tips")), QStringLiteral("Pourboires"));
}

TEST_F(Phrases, SwitchingThereAndBackRestoresEveryCaption) {
  InstallRuntime(true, true);
  InstallLangJson();
  auto b = std::make_unique<MacBoothController>();
  b->build();
  // Taken before any language is applied; the last line of the test compares against this list.
  const QStringList english = Texts(In(b)._root);
  b->applyLanguage(QStringLiteral("FR"));
  EXPECT_EQ(MacAppliedLang(), QStringLiteral("fr"));
  const QStringList french = Texts(In(b)._root);
  // The lists are compared by position, so a caption gained or lost in the switch has to stop the
  // test here.
  ASSERT_EQ(french.size(), english.size());
  EXPECT_NE(french, english);
  EXPECT_EQ(In(b)._tabButtons[3]->title(), MacPhrase(QStringLiteral("fr"), QStringLiteral("Tips")));
  EXPECT_EQ(qobject_cast<QComboBox*>(MacBoothController::findId(QStringLiteral("lang"), In(b)._root))->itemText(2),
            QStringLiteral("French"));  // language names stay English
  // The look pop-up shows French but still knows the English look word.
  auto* looks = qobject_cast<QComboBox*>(MacBoothController::findId(QStringLiteral("looks"), In(b)._root));
  const int newYear = looks->findText(MacPhrase(QStringLiteral("fr"), QStringLiteral("New Year")));
  ASSERT_GE(newYear, 0);
  EXPECT_NE(looks->itemText(newYear), QStringLiteral("New Year"));
  EXPECT_EQ(MacEnglishItem(looks, newYear), QStringLiteral("New Year"));
  // Going through a second language matters: each caption must be looked up by its English
  // original, not by the French text on screen, or the way back would not restore it.
  b->applyLanguage(QStringLiteral("de"));
  // An empty code selects English, as the next line shows.
  b->applyLanguage(QString());
  EXPECT_EQ(MacAppliedLang(), QStringLiteral("en"));
  EXPECT_EQ(Texts(In(b)._root), english);
}

TEST_F(Phrases, RewrittenTextsStayAndNewLabelsJoinTheNextWalk) {
  WritePacks({{"fr", QJsonObject {{"Tips", "Pourboires"}, {"Hold", "Pause"}, {"Waiting", "Attente"}}},
              {"de", QJsonObject {{"Tips", "Trinkgeld"}}}});
  auto b = std::make_unique<MacBoothController>();
  b->build();
  b->applyLanguage(QStringLiteral("fr"));
  // Written directly, after the French walk. The German walk must not put the earlier caption back
  // over it, and as no pack has an entry for it, it shows unchanged.
  In(b)._status->setText(QStringLiteral("12 messages"));
  // Added after the French walk, so it still reads "Hold" while the booth is in French.
  QLabel* late = MacLabel(QStringLiteral("Hold"));
  late->setParent(In(b)._pages.value(QStringLiteral("tips")));
  // "Tips" has a German entry, so this label staying in English proves that the walk passes over
  // "dyn".
  QLabel* dyn = MacLabel(QStringLiteral("Tips"));
  dyn->setObjectName(QStringLiteral("dyn"));
  dyn->setParent(In(b)._pages.value(QStringLiteral("tips")));
  b->applyLanguage(QStringLiteral("de"));
  EXPECT_EQ(In(b)._status->text(), QStringLiteral("12 messages"));
  EXPECT_EQ(In(b)._tabButtons[3]->title(), QStringLiteral("Trinkgeld"));
  EXPECT_EQ(dyn->text(), QStringLiteral("Tips"));
  // Its current text became its key; German has no entry, so it is English.
  EXPECT_EQ(late->text(), QStringLiteral("Hold"));
  // With "Hold" as its key since the last walk, the label now finds the French entry.
  b->applyLanguage(QStringLiteral("fr"));
  EXPECT_EQ(late->text(), QStringLiteral("Pause"));
  // MacSetTitle is given the English text and shows it in the applied language. The button keeps
  // the English key, which the German walk below relies on.
  MacSetTitle(In(b)._wall, QStringLiteral("Tips"));
  EXPECT_EQ(In(b)._wall->title(), QStringLiteral("Pourboires"));
  b->applyLanguage(QStringLiteral("de"));
  EXPECT_EQ(In(b)._wall->title(), QStringLiteral("Trinkgeld"));
}

TEST_F(Phrases, EveryShownCaptionHasAnEntryInEveryShippedPack) {
  InstallLangJson();
  const QJsonObject booth = MacLangAll().value(QStringLiteral("booth")).toObject();
  // The languages the booth offers: the codes of its language pop-up.
  QStringList languages;
  {
    // This booth serves just to read the language codes and is gone before the passes below build
    // theirs.
    MacBoothController b;
    b.build();
    auto* pop = qobject_cast<QComboBox*>(MacBoothController::findId(QStringLiteral("lang"), b.contentRoot()));
    ASSERT_NE(pop, nullptr);
    for (int i = 0; i < pop->count(); ++i) languages << pop->itemData(i).toString();
  }
  // Guards the loops below, which would pass without checking anything if the pop-up came up
  // empty.
  for (const char* spot : {"en", "fr", "ar"}) EXPECT_TRUE(languages.contains(QLatin1String(spot))) << spot;
  for (const QString& lang : languages) ASSERT_TRUE(booth.value(lang).isObject()) << lang.toStdString();

  // Captions of the booth in set-up mode and ready, and the words the cards draw.
  QSet<QString> captions;
  // Four builds: with nothing installed by this test, then after InstallRuntime(true, false),
  // (true, true) and (true, false) again. The set joins their captions, since a booth may show
  // different ones in each state.
  for (int ready = 0; ready < 2; ++ready) {
    if (ready) InstallRuntime(true, true);
    for (int node = 0; node < 2; ++node) {
      if (node) InstallRuntime(true, false);
      auto b = std::make_unique<MacBoothController>();
      b->build();
      for (const QString& t : Texts(In(b)._root))
        if (!t.isEmpty()) captions.insert(t);
    }
  }
  for (const char* word : {"REQUEST", "PHOTO", "TIP", "VOTE", "GAME", "VENUE", "BLOCKED", "SHOUT", "HOT", "PLAYED",
                           "REFUSE", "Guest", "Photo", "This phone cannot send until you unblock it."})
    captions.insert(QString::fromUtf8(word));
  // Data rather than captions: the DJ's default name and the playlist link form.
  captions.remove(QStringLiteral("DJ"));
  captions.remove(QStringLiteral("https://open.spotify.com/playlist/…"));
  // Example addresses in empty fields are addresses, not words.
  for (const QString& c : QStringList(captions.begin(), captions.end()))
    if (c.startsWith(QLatin1String("https://"))) captions.remove(c);

  // A walk that collected next to nothing would make the check below meaningless.
  ASSERT_GT(captions.size(), 60);
  for (const QString& lang : languages) {
    const QJsonObject pack = booth.value(lang).toObject();
    for (const QString& caption : captions) {
      const QJsonValue v = pack.value(caption);
      // A missing key gives an undefined value, which is not a string. EXPECT rather than ASSERT
      // lets one run list every gap. English needs its own entries too, although a lookup would
      // fall back to the key.
      EXPECT_TRUE(v.isString() && !v.toString().isEmpty())
          << "pack " << lang.toStdString() << " lacks \"" << caption.toStdString() << "\"";
    }
  }
}

// The status lines the booth writes (through a voice, MacSay or MacPhrase)
// are read from its sources: every English text given to them there has an
// entry in every pack, or a DJ in another language reads English mid-night.
TEST_F(Phrases, EveryTextTheBoothSaysHasAnEntryInEveryShippedPack) {
  InstallLangJson();
  const QJsonObject booth = MacLangAll().value(QStringLiteral("booth")).toObject();
  const QRegularExpression call(QStringLiteral(R"re((?:\bMacPhrase|\bMacSay|\bsay|\bMacSetTitle)\s*\()re"));
  // Captures one or more adjacent quoted pieces, because long texts are split over several source
  // lines; the next pattern takes them apart again.
  const QRegularExpression literal(QStringLiteral(R"re(QStringLiteral\(((?:\s*"(?:[^"\\]|\\.)*")+)\s*\))re"));
  const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
  // A text must match both patterns. "1 line" does, "rndcat%1" fails the first, and a bare "%1"
  // passes the first but has no letter.
  const QRegularExpression word(QStringLiteral(R"re(^[A-Z%0-9]|\s)re")), letter(QStringLiteral("[A-Za-z]"));
  QSet<QString> said;
  QDirIterator files(QStringLiteral(TAVRO_SOURCE_DIR "/booth"), {QStringLiteral("*.cpp")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString source = QString::fromUtf8(ReadFile(files.next()));
    // A call nested in another call's arguments is found on its own as well; the set absorbs the
    // repeats.
    for (auto calls = call.globalMatch(source); calls.hasNext();) {
      // The call's arguments, up to its closing parenthesis.
      const qsizetype start = calls.next().capturedEnd();
      // Starts just behind the opening parenthesis at depth 1 and ends one past the matching one.
      // Quoted strings are skipped, with a backslash also skipping the character after it, so in
      // say(f(1), "a)") the depth goes 2, 1, 0 and the parenthesis inside the text does not count.
      qsizetype end = start;
      for (int depth = 1; depth > 0 && end < source.size(); ++end) {
        const QChar c = source.at(end);
        if (c == QLatin1Char('"'))
          for (++end; end < source.size() && source.at(end) != QLatin1Char('"'); ++end)
            if (source.at(end) == QLatin1Char('\\')) ++end;
        depth += c == QLatin1Char('(') ? 1 : c == QLatin1Char(')') ? -1 : 0;
      }
      const QString args = source.mid(start, end - start);
      for (auto lits = literal.globalMatch(args); lits.hasNext();) {
        QString text;
        for (auto parts = piece.globalMatch(lits.next().captured(1)); parts.hasNext();)
          text += parts.next().captured(1).replace(QStringLiteral("\\\""), QStringLiteral("\""));
        // Words and sentences; object names ("rndcat%1") and marks ("—") are not.
        if (text.contains(word) && text.contains(letter)) said.insert(text);
      }
    }
  }
  // The prize words the claim line looks up by the claim's kind.
  for (const char* prize : {"1 line", "2 lines", "full house"}) said.insert(QString::fromUtf8(prize));
  // Texts known to be in the sources. If the patterns stopped matching how the calls are written,
  // the test would fail here instead of passing on a shorter list.
  for (const char* sample : {"Type an offer first.", "%1 claims %2", "Select a song in the list first."})
    ASSERT_TRUE(said.contains(QString::fromUtf8(sample))) << sample;
  // Goes by the packs in the file, not by the language pop-up as the caption test does.
  for (const QString& lang : booth.keys()) {
    const QJsonObject pack = booth.value(lang).toObject();
    for (const QString& text : said) {
      const QJsonValue v = pack.value(text);
      EXPECT_TRUE(v.isString() && !v.toString().isEmpty())
          << "pack " << lang.toStdString() << " lacks \"" << text.toStdString() << "\"";
    }
  }
}

// The Update page's version lines are written whole ("Latest  Install Node
// first"): they follow the language there and back like every caption.
TEST_F(Phrases, VersionLinesFollowTheLanguageThereAndBack) {
  InstallLangJson();
  auto b = std::make_unique<MacBoothController>();
  b->build();  // no Node yet: the published version waits for it
  const QString english = QStringLiteral("Latest  Install Node first");
  ASSERT_EQ(In(b)._updatePage->latestText(), english);
  for (const char* lang : {"fr", "ar"}) {
    b->applyLanguage(QString::fromLatin1(lang));
    // The line is two phrases translated apart and joined by two spaces, so the expected text is
    // built the same way.
    EXPECT_EQ(In(b)._updatePage->latestText(),
              MacPhrase(QString::fromLatin1(lang), QStringLiteral("Latest")) + QStringLiteral("  ") +
                  MacPhrase(QString::fromLatin1(lang), QStringLiteral("Install Node first")))
        << lang;
    // Back to English in each round, so the second language also starts from the English line.
    b->applyLanguage(QStringLiteral("en"));
    EXPECT_EQ(In(b)._updatePage->latestText(), english) << lang;
  }
}

// A game's team-forming time and its join (lobby) time sit one above the
// other: their captions share no word in English, French or Arabic.
TEST_F(Phrases, TeamFormingAndJoinTimeCaptionsAreToldApart) {
  InstallLangJson();
  InstallRuntime(true, true);
  auto b = std::make_unique<MacBoothController>();
  b->build();
  // Finds the slider by its id and takes the label under the same parent, so a slider and its
  // caption must share a parent widget. A slider or label that is not found gives an empty string,
  // which the ASSERT below catches.
  auto caption = [&](const char* slider) {
    QWidget* s = MacBoothController::findId(QString::fromLatin1(slider), b->contentRoot());
    EXPECT_NE(s, nullptr) << slider;
    QLabel* l = s ? s->parentWidget()->findChild<QLabel*>() : nullptr;
    return l ? l->text() : QString();
  };
  // Lower-cases the text, splits it at spaces and parentheses and drops words of three letters or
  // fewer, so short words may be shared. "Join time (s)" would give "join" and "time".
  auto words = [](const QString& text) {
    QSet<QString> out;
    for (const QString& w : text.toLower().split(QRegularExpression(QStringLiteral("[\\s()]+")), Qt::SkipEmptyParts))
      if (w.size() > 3) out.insert(w);
    return out;
  };
  for (const char* lang : {"en", "fr", "ar"}) {
    b->applyLanguage(QString::fromLatin1(lang));
    for (const auto& [team, lobby] : {std::pair {"teamMin", "quizLobby"}, std::pair {"musicTeamMin", "musicLobby"},
                                      std::pair {"placeTeamMin", "placeLobby"}}) {
      const QString t = caption(team), j = caption(lobby);
      // Empty captions share no words and would pass the next check unnoticed.
      ASSERT_FALSE(t.isEmpty() || j.isEmpty()) << team;
      EXPECT_FALSE(words(t).intersects(words(j)))
          << lang << ": \"" << t.toStdString() << "\" beside \"" << j.toStdString() << "\"";
    }
  }
}
