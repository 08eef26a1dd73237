// Row menus of the booth tables and the moderation actions they carry.
// Every item keeps its English text as its act, so the action is the same in
// every booth language.
#include "booth/BoothCommon.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacViews.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QVariantMap>

namespace {

// Draws each row-menu item in its own ink (green, rose or near-white).
class MacMenuInkStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const auto* menu = qobject_cast<const QMenu*>(widget);
    if (element == CE_MenuItem && item && menu) {
      for (QAction* a : menu->actions()) {
        const QColor ink = a->property("macInk").value<QColor>();
        if (a->text() != item->text || !ink.isValid()) continue;
        QStyleOptionMenuItem inked(*item);
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText,
                                         QPalette::HighlightedText})
          inked.palette.setColor(role, ink);
        QProxyStyle::drawControl(element, &inked, painter, widget);
        return;
      }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

QColor InkOf(const QString& act, const QString& kind) {
  static const QStringList kGreen = {QStringLiteral("Approve and show"), QStringLiteral("Mark played"),
                                     QStringLiteral("Added to playlist"), QStringLiteral("Restore"),
                                     QStringLiteral("Unblock"), QStringLiteral("Confirm")};
  static const QStringList kRose = {QStringLiteral("Reject"), QStringLiteral("Refuse"), QStringLiteral("Remove"),
                                    QStringLiteral("Clear"), QStringLiteral("Block guest"), QStringLiteral("Block")};
  if (kGreen.contains(act)) return MacRgb(52, 211, 153);
  if (kRose.contains(act)) return MacRgb(251, 113, 133);
  if ((act == QLatin1String("Kick") && kind == QLatin1String("quizplayer")) ||
      (act == QLatin1String("Delete team") && kind == QLatin1String("quizteam")))
    return MacRgb(251, 113, 133);
  return MacRgb(245, 245, 250);
}

QAction* AddItem(QMenu* menu, const QString& title, const QString& act, const QString& kind,
                 const QVariantMap& payload) {
  auto* item = new QAction(title, menu);
  QFont font = MacFont(13, QFont::DemiBold);
  item->setFont(font);
  item->setData(payload);
  item->setProperty("macAct", act);
  item->setProperty("macInk", InkOf(act, kind));
  menu->addAction(item);
  return item;
}

}  // namespace

void MacBoothController::openRowMenu(MacTable* table, int row) {
  if (!table) return;
  table->setProperty("macClicked", row);
  if (auto* menu = table->menu()) menuNeedsUpdate(menu);
}

void MacBoothController::menuNeedsUpdate(QMenu* menu) {
  if (!menu) return;
  static QPointer<MacMenuInkStyle> ink;
  if (!ink) ink = new MacMenuInkStyle;
  if (menu->style() != ink) {
    menu->setStyle(ink);
    // A dark menu, as the booth's own pages: the near-white items read on it.
    QPalette pal = menu->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
      pal.setColor(role, MacRgb(40, 40, 52));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::HighlightedText})
      pal.setColor(role, MacTextWhite());
    pal.setColor(QPalette::Highlight, MacRgb(66, 66, 84));
    menu->setPalette(pal);
  }
  menu->clear();
  MacTable* table = nullptr;
  for (MacTable* t : _tables)
    if (t->menu() == menu) table = t;
  if (!table) return;
  const QString name = table->name();
  const int clicked = table->property("macClicked").isValid() ? table->property("macClicked").toInt() : -1;
  const QVector<MacRow> rows = _rows.value(name);
  if (clicked < 0 || clicked >= rows.size()) return;
  table->selectIndex(clicked);
  const MacRow row = rows.at(clicked);
  const QString lang = MacAppliedLang();

  if (name == QLatin1String("quizq") || row.kind == QLatin1String("quizhead")) return;
  if (name == QLatin1String("quizp") || row.kind == QLatin1String("quizplayer")) {
    const QString kind = row.kind.isEmpty() ? QStringLiteral("quizplayer") : row.kind;
    auto payload = [&](const QString& act, const QString& teamId) {
      return QVariantMap {{QStringLiteral("id"), row.rid},
                          {QStringLiteral("act"), act},
                          {QStringLiteral("kind"), kind},
                          {QStringLiteral("teamId"), teamId},
                          {QStringLiteral("name"), row.who}};
    };
    AddItem(menu, MacPhrase(lang, QStringLiteral("Kick")), QStringLiteral("Kick"), QStringLiteral("quizplayer"),
            payload(QStringLiteral("Kick"), QString()));
    if (popValue(QStringLiteral("gameMode"), QStringLiteral("singles")) == QLatin1String("teams")) {
      AddItem(menu, MacPhrase(lang, QStringLiteral("Off team")), QStringLiteral("Off team"),
              QStringLiteral("quizplayer"), payload(QStringLiteral("Off team"), QString()));
      const QVector<MacRow> teams = _rows.value(QStringLiteral("quizt"));
      for (int i = 0; i < teams.size() && i < 16; ++i) {
        const MacRow& team = teams.at(i);
        QString teamName = !team.who.isEmpty() ? team.who : team.title;
        if (teamName.isEmpty()) teamName = MacPhrase(lang, QStringLiteral("team"));
        AddItem(menu, MacPhrase(lang, QStringLiteral("Add to ")) + teamName, QStringLiteral("Add to"),
                QStringLiteral("quizplayer"), payload(QStringLiteral("Add to"), team.rid));
      }
    }
    return;
  }
  if (name == QLatin1String("quizt") || row.kind == QLatin1String("quizteam")) {
    for (const QString& act : {QStringLiteral("Rename"), QStringLiteral("Delete team")})
      AddItem(menu, MacPhrase(lang, act), act, QStringLiteral("quizteam"),
              QVariantMap {{QStringLiteral("id"), row.rid},
                           {QStringLiteral("act"), act},
                           {QStringLiteral("kind"), QStringLiteral("quizteam")},
                           {QStringLiteral("name"), row.who}});
    return;
  }

  QStringList acts;
  const QString& k = row.kind;
  if (k == QLatin1String("req")) {
    acts = {"Search in VirtualDJ", "Mark played", "Refuse", "Clear", "Block guest"};
  } else if (k == QLatin1String("live")) {
    acts = {"Show again", "Remove", "Block guest"};
  } else if (k == QLatin1String("rej")) {
    acts = {"Restore", "Block guest", "Unblock"};
  } else if (k == QLatin1String("client")) {
    acts = {"Block", "Unblock"};
  } else if (k == QLatin1String("couple")) {
    if (_spotList == QLatin1String("ban"))
      acts = {"Search in VirtualDJ", "Added to playlist", "Remove"};
    else
      acts = {"Search in VirtualDJ", "Mark played", "Added to playlist", "Remove"};
  } else if (k == QLatin1String("block")) {
    acts = {"Unblock"};
  } else if (k == QLatin1String("twitch") || k == QLatin1String("musicSong") || k == QLatin1String("musicRound") ||
             k == QLatin1String("musicPlayed")) {
    return;
  } else if (k == QLatin1String("runner")) {
    acts = {"Remove"};
    if (row.horseWin) acts << QStringLiteral("Confirm");
  } else if (k == QLatin1String("musicPerson")) {
    acts = {"Kick", "Unassign team"};
  } else if (k == QLatin1String("musicTeam")) {
    acts = {"Rename team", "Delete team"};
  } else {
    acts = {"Approve and show", "Reject", "Block guest"};
  }
  if (!row.photo.isEmpty() && (k == QLatin1String("msg") || k == QLatin1String("live") || k == QLatin1String("rej"))) {
    const int at = acts.indexOf(QStringLiteral("Block guest"));
    if (at >= 0)
      acts.insert(at, QStringLiteral("View photo"));
    else
      acts << QStringLiteral("View photo");
  }
  for (const QString& act : acts)
    AddItem(menu, MacPhrase(lang, act), act, k,
            QVariantMap {{QStringLiteral("id"), row.rid},
                         {QStringLiteral("act"), act},
                         {QStringLiteral("kind"), row.kind},
                         {QStringLiteral("mark"), row.mark},
                         {QStringLiteral("added"), row.added},
                         {QStringLiteral("row"), QVariant::fromValue(row)}});
}

void MacBoothController::menuAct(QAction* item) {
  if (!item) return;
  const QVariantMap payload = item->data().toMap();
  const QString act = payload.value(QStringLiteral("act")).toString();
  if (act == QLatin1String("View photo")) {
    const QVariant row = payload.value(QStringLiteral("row"));
    showPhoto(row.canConvert<MacRow>() ? std::optional<MacRow>(row.value<MacRow>()) : std::nullopt);
    return;
  }
  const QString id = payload.value(QStringLiteral("id")).toString();
  const QString kind = payload.value(QStringLiteral("kind")).toString();
  const QString sent = QStringLiteral("Sent.");
  auto is = [&](const char* a) { return act == QLatin1String(a); };
  auto kindIs = [&](const char* k) { return kind == QLatin1String(k); };
  const QJsonObject byId {{QStringLiteral("id"), id}};

  if (is("Kick") && kindIs("musicPerson")) {
    postGame({{"action", "kick-player"}, {"voter", id}}, sent);
  } else if (is("Unassign team") && kindIs("musicPerson")) {
    postGame({{"action", "unassign-team"}, {"voter", id}}, sent);
  } else if (is("Rename team") && kindIs("musicTeam")) {
    postGame({{"action", "rename-team"}, {"teamId", id}, {"name", fieldText(QStringLiteral("musicTeamName"))}}, sent);
  } else if (is("Delete team") && kindIs("musicTeam")) {
    postGame({{"action", "delete-team"}, {"teamId", id}}, sent);
  } else if (kindIs("quizplayer") || kindIs("quizteam")) {
    if (is("Kick"))
      postQuiz({{"action", "kick-player"}, {"voter", id}}, sent, QStringLiteral("Could not kick that player."), nullptr);
    else if (is("Off team"))
      postQuiz({{"action", "unassign-team"}, {"voter", id}}, sent,
               QStringLiteral("Could not take that player off the team."), nullptr);
    else if (is("Add to"))
      postQuiz({{"action", "assign-team"}, {"voter", id}, {"teamId", payload.value(QStringLiteral("teamId")).toString()}},
               sent, QStringLiteral("Could not add that player."), nullptr);
    else if (is("Delete team"))
      postQuiz({{"action", "delete-team"}, {"teamId", id}}, sent, QStringLiteral("Could not delete that team."),
               nullptr);
    else if (is("Rename"))
      renameQuizTeam(id, payload.value(QStringLiteral("name")).toString());
  } else if (is("Show again")) {
    post(QStringLiteral("/api/highlight"), byId);
  } else if (is("Approve and show")) {
    post(QStringLiteral("/api/show"), byId);
  } else if (is("Remove") && kindIs("runner")) {
    postGame({{"action", "remove-runner"}, {"voter", id}}, sent);
  } else if (is("Confirm") && kindIs("runner")) {
    const QVariant row = payload.value(QStringLiteral("row"));
    if (row.canConvert<MacRow>() && row.value<MacRow>().horseWin)
      postGame({{"action", "confirm-winner"}, {"voter", id}}, sent);
    else if (_gameStatus)
      _gameStatus->setText(QStringLiteral("Pick a winner to confirm."));
  } else if (is("Remove") && kindIs("live")) {
    post(QStringLiteral("/api/remove"), byId);
  } else if (is("Remove") && kindIs("couple")) {
    post(QStringLiteral("/api/couple/drop"), byId);
  } else if (is("Reject")) {
    post(QStringLiteral("/api/reject"), byId);
  } else if (is("Refuse")) {
    post(QStringLiteral("/api/request-mark"), {{"id", id}, {"mark", "refuse"}});
  } else if (is("Clear")) {
    post(QStringLiteral("/api/drop"), byId);
  } else if (is("Mark played")) {
    const QString mark = payload.value(QStringLiteral("mark")).toString() == QLatin1String("played")
                             ? QString()
                             : QStringLiteral("played");
    post(kindIs("couple") ? QStringLiteral("/api/couple/mark") : QStringLiteral("/api/request-mark"),
         {{"id", id}, {"mark", mark}});
  } else if (is("Added to playlist")) {
    post(QStringLiteral("/api/couple/mark"), {{"id", id}, {"added", !payload.value(QStringLiteral("added")).toBool()}});
  } else if (is("Search in VirtualDJ")) {
    post(QStringLiteral("/api/vdj-search"), byId);
    if (_status) _status->setText(QStringLiteral("Searching VirtualDJ for that song."));
  } else if (is("Restore")) {
    post(QStringLiteral("/api/restore"), byId);
  } else if (is("Block guest") || is("Block")) {
    if (kindIs("client"))
      post(QStringLiteral("/api/client-block"), {{"voter", id}});
    else
      post(QStringLiteral("/api/block"), byId);
  } else if (is("Unblock")) {
    if (kindIs("client"))
      post(QStringLiteral("/api/client-unblock"), {{"voter", id}});
    else
      post(QStringLiteral("/api/unblock"), byId);
  }
}
