// The counts the booth shows (the status line and the Messages tab) are the
// lists' full lengths: the wall sends at most the first 500 rows of a list
// with `counts` beside them, and an older wall sends whole lists only.
#include "LinkSupport.h"
#include "BoothProbe.h"

#include <QJsonArray>

#include "booth/MacBtn.h"

using namespace linktest;

namespace {

// Feeds the booth scripted state replies whose row lists and `counts` are set separately, and
// checks which of the two reaches the status line, the Messages tab and the window title.
// StateWith builds a reply from these rows, and StatusLine builds the text expected for it. The
// table case builds the booth once and polls for each entry, so an entry must also replace the
// numbers shown by the one before.
QJsonArray Rows(int n, const char* type) {
  QJsonArray rows;
  for (int i = 0; i < n; ++i)
    rows.append(QJsonObject {{"id", QStringLiteral("%1-%2").arg(QLatin1String(type)).arg(i)}, {"type", type}});
  return rows;
}

// Serves both for the rows a reply carries and for the numbers expected on screen.
struct ListSizes {
  int pending, requests, tips, feed;
};

QJsonObject StateWith(const ListSizes& rows, const QJsonValue& counts) {
  QJsonObject state {{"pending", Rows(rows.pending, "shoutout")},
                     {"requests", Rows(rows.requests, "request")},
                     {"tips", Rows(rows.tips, "tip")},
                     {"feed", Rows(rows.feed, "shoutout")},
                     {"settings", QJsonObject {{"lang", "en"}}}};
  // Undefined leaves the key out, as an older wall does; other values go in as given, even of the
  // wrong type.
  if (!counts.isUndefined()) state.insert("counts", counts);
  return state;
}

QString StatusLine(const ListSizes& n) {
  return QStringLiteral("%1 messages    %2 requests    %3 tips    %4 live")
      .arg(n.pending)
      .arg(n.requests)
      .arg(n.tips)
      .arg(n.feed);
}

}  // namespace

class Counts : public LinkTest {
 protected:
  QString TabTitle() {
    auto* tab = qobject_cast<MacBtn*>(MacBoothController::findId(QStringLiteral("messages"), booth->contentRoot()));
    // A missing tab shows up as a text mismatch instead of a null dereference.
    return tab ? tab->title() : QStringLiteral("<no tab>");
  }
  QString WindowTitle() const { return booth->property("macTitle").toString(); }
};

TEST_F(Counts, StatusLineAndMessagesTabShowTheWallsFullCounts) {
  struct Case {
    const char* what;
    ListSizes rows;
    QJsonValue counts;
    ListSizes shown;
  };
  // Only pending and feed exceed the 500 rows sent.
  const QJsonObject full {{"pending", 520}, {"requests", 3}, {"feed", 1200}, {"rejected", 9}, {"tips", 0},
                          {"clients", 600}, {"blocked", 2},  {"must", 0},    {"ban", 0}};
  const Case cases[] = {
      {"more waiting than the wall sends", {500, 3, 0, 500}, full, {520, 3, 0, 1200}},
      {"an older wall without counts", {7, 2, 1, 4}, QJsonValue(QJsonValue::Undefined), {7, 2, 1, 4}},
      {"counts that is not an object", {7, 2, 1, 4}, QJsonValue(QStringLiteral("520")), {7, 2, 1, 4}},
      // Only the keys that are whole numbers of at least 0 are taken.
      {"counts with unusable entries",
       {7, 2, 1, 4},
       QJsonObject {{"pending", "520"}, {"requests", -1}, {"tips", 2.5}, {"feed", QJsonValue::Null}},
       {7, 2, 1, 4}},
      {"counts with some keys missing", {500, 2, 1, 4}, QJsonObject {{"pending", 501}}, {501, 2, 1, 4}},
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wall.json("/api/state", StateWith(c.rows, c.counts));
    PollOnce();
    EXPECT_EQ(In(booth)._status->text().toStdString(), StatusLine(c.shown).toStdString());
    EXPECT_EQ(TabTitle().toStdString(), QStringLiteral("Messages (%1)").arg(c.shown.pending).toStdString());
  }
}

TEST_F(Counts, TheWindowTitleStillCountsTheBoothsOwnRows) {
  wall.json("/api/state", StateWith({500, 3, 0, 0}, QJsonObject {{"pending", 520}, {"requests", 3}}));
  Build();
  PollOnce();
  ASSERT_EQ(In(booth)._status->text().toStdString(), StatusLine({520, 3, 0, 0}).toStdString());
  // The title adds the rows held, 500 pending and 3 requests; the wall's counts would give 523.
  EXPECT_EQ(WindowTitle().toStdString(), "Tavro Moderator  •  503 waiting");
}
