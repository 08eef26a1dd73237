/*
 * Lets the DJ moderate guest posts, send a shout-out with an optional photo, and control what the
 * TV shows. The constructor registers the row menu, buildMessages creates the widgets, and
 * syncState then refills the list and the Hold button from a state object. Handlers send requests
 * to the wall through post, or through api where the answer decides what happens next. The staged
 * photo, the last shout and its id are shared state: postShout reads what addPhoto staged and
 * calls clearPhoto once the wall has accepted it.
 */
#include "booth/queue/MessagesPage.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"
#include "booth/pane/RowLists.h"
#include "booth/queue/PhotoWindow.h"
#include "booth/queue/QueueMenu.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QUuid>

namespace {

// The entries fill the pop-up in this order. The words also go to the wall in lower case, so "New
// Year" is sent as "new year"; renaming an entry changes the request as well as the caption.
const char* const kLooks[] = {
    "Birthday",  "Love",    "Sexy",  "Cheers",  "Winner",    "Dance",    "Kiss",   "Wedding",   "Fire",    "Wild",
    "Happy",     "Sad",     "Wow",   "Lucky",   "Shots",     "Sing",     "Home",   "Snow",      "Bubbles", "Balloons",
    "Petals",    "Rainbow", "Gold",  "Neon",    "Fireworks", "Storm",    "Roses",  "Champagne", "Galaxy",  "Christmas",
    "Halloween", "Summer",  "Crown", "Glitter", "Wave",      "New Year", "Western"};

// 5 * 1024 * 1024 bytes. Both checks in addPhoto use "greater than", so a file of exactly this
// size passes.
constexpr qint64 kPhotoMaxBytes = 5242880;

// The type comes from the suffix alone, in any letter case; the bytes are not looked at. Whatever
// is not png or webp becomes jpeg, which fits because addPhoto first turns away suffixes that
// PictureTypes does not list.
QString MediaTypeFor(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == QLatin1String("png")) return QStringLiteral("image/png");
  if (ext == QLatin1String("webp")) return QStringLiteral("image/webp");
  return QStringLiteral("image/jpeg");
}

// Built once on the first call, so the returned reference stays valid. addPhoto uses this one list
// for the file dialog and for its suffix check, which keeps the two in agreement.
const QStringList& PictureTypes() {
  static const QStringList kTypes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                     QStringLiteral("webp")};
  return kTypes;
}

}  // namespace

MacMessagesPage::MacMessagesPage(const MacPaneDoors& doors, const MacDeskSeams& desk, QObject* parent)
    : MacPane(doors, parent), _desk(desk) {
  // The act texts are also the keys menuAct compares with, so a text changed here must change
  // there too. Passing true adds "View photo" for rows that have one.
  lists().addMenu(QStringLiteral("msg"),
                  MacQueueMenu({"Approve and show", "Reject", "Block guest"}, true,
                               [this](const MacMenuItem& item, const MacRow& row) { menuAct(item, row); }));
  QObject::connect(&lists(), &MacRowLists::rowPicked, this, &MacMessagesPage::rowPicked);
}

QWidget* MacMessagesPage::buildMessages() {
  _djName = MacField(QStringLiteral("DJ"));
  _djName->setObjectName(QStringLiteral("djName"));
  _djName->setFixedWidth(140);
  _djText = MacField(QString());
  _djText->setObjectName(QStringLiteral("djText"));
  _djText->setPlaceholderText(QStringLiteral("Type a shoutout."));
  _photoBtn = button(QStringLiteral("Add photo"), &MacMessagesPage::addPhoto);
  _photoBtn->setObjectName(QStringLiteral("addPhoto"));
  _clearPhoto = button(QStringLiteral("Clear photo"), &MacMessagesPage::clearPhoto);
  _clearPhoto->setObjectName(QStringLiteral("clearPhoto"));
  _photoNote = MacLabel(QStringLiteral("Type a shoutout."));
  _photoNote->setObjectName(QStringLiteral("photoNote"));
  MacBtn* show = button(QStringLiteral("Show on wall"), &MacMessagesPage::postShout);
  show->setObjectName(QStringLiteral("postShout"));
  _hold = button(QStringLiteral("Hold"), &MacMessagesPage::hold);
  _hold->setObjectName(QStringLiteral("hold"));
  QStringList looks;
  for (const char* l : kLooks) looks << QString::fromUtf8(l);
  _looks = new QComboBox;
  _looks->setObjectName(QStringLiteral("looks"));
  _looks->setFont(MacFont(13));
  _looks->addItems(looks);
  MacBtn* trigger = button(QStringLiteral("Trigger Background"), &MacMessagesPage::trigger);
  trigger->setObjectName(QStringLiteral("trigger"));
  MacTable* table = lists().table(QStringLiteral("msg"));
  _detail = MacField(QStringLiteral("Select a post to read the full message"));
  _detail->setObjectName(QStringLiteral("detail"));
  _detail->setReadOnly(true);
  QWidget* page = MacPageFill({MacRowOf({_djName, _djText, _photoBtn, show}), MacRowOf({_photoNote, _clearPhoto}),
                               MacRowOf({_hold, _looks, trigger}),
                               MacLabel(QStringLiteral("Right-click a row to approve, reject, or block.")),
                               MacScrollTable(table), _detail});
  lists().linkTables();
  return page;
}

void MacMessagesPage::syncState(const QJsonObject& state) {
  const QJsonValue night = state.value(QStringLiteral("night"));
  // A state without a night object shows the button as off.
  MacSetOn(_hold, night.isObject() && MacFlag(night.toObject(), "hold"));
  lists().fill(QStringLiteral("msg"), MacArr(state, "pending"), QStringLiteral("msg"));
}

void MacMessagesPage::rowPicked(const QString& list, const MacRow& row) {
  // The signal names the list the row belongs to, and _detail is null until buildMessages has run.
  if (list != QLatin1String("msg") || !_detail) return;
  _detail->setText(MacFullLine(&row));
  // setText leaves the cursor at the end, which would show the tail of a long post; position 0
  // shows its beginning.
  _detail->setCursorPosition(0);
}

void MacMessagesPage::menuAct(const MacMenuItem& item, const MacRow& row) {
  const QJsonObject byId {{QStringLiteral("id"), row.rid}};
  const QString& act = item.act;
  if (act == QLatin1String("View photo"))
    MacShowRowPhoto(link(), voice(), row);
  else if (act == QLatin1String("Approve and show"))
    post(QStringLiteral("/api/show"), byId);
  else if (act == QLatin1String("Reject"))
    post(QStringLiteral("/api/reject"), byId);
  else if (act == QLatin1String("Block guest"))
    post(QStringLiteral("/api/block"), byId);
}

void MacMessagesPage::postShout(QWidget*) {
  QString name = MacClipText(_djName->text(), 28);
  const QString text = MacClipText(_djText->text(), 180);
  if (name.isEmpty()) name = QStringLiteral("DJ");
  // Either text or a photo is enough. The name cannot stop a post, since an empty one has just
  // become "DJ".
  if (text.isEmpty() && _stagedPhoto.isEmpty()) {
    voice().say(QStringLiteral("Type a shoutout or add a photo first."));
    return;
  }
  // One shout-out, one retry id: a resend of this request (the network layer
  // sends it again when a kept-alive connection closed under it, or the DJ
  // presses again before the answer) is known by the wall and stored once.
  const QString shout = name + QChar(0) + text + QChar(0) + _stagedPhoto;
  // The zero characters mark where each field ends: name "A" with text "BC" and name "AB" with
  // text "C" would otherwise look like the same shout. A change in any of the three fields gives a
  // new id.
  if (_shout != shout) {
    _shout = shout;
    _shoutCid = QUuid::createUuid().toString(QUuid::WithoutBraces);
  }
  QJsonObject body {{QStringLiteral("name"), name}, {QStringLiteral("text"), text}, {QStringLiteral("cid"), _shoutCid}};
  if (!_stagedPhoto.isEmpty()) body.insert(QStringLiteral("photo"), _stagedPhoto);
  // The typed text and the photo stay until the wall took the post, so a
  // refused one (a failed save) can be sent again as it was.
  const QString sentPhoto = _stagedPhoto;
  // Kept unclipped, because the callback compares it with the raw field. Clipped text would not
  // match a field longer than the limit, and that field would not be emptied.
  const QString typed = _djText->text();
  api(QStringLiteral("POST"), QStringLiteral("/api/booth-post"), body,
      [this, typed, sentPhoto](const std::optional<QJsonObject>& reply) {
        const QString refusal = MacRefusal(reply, QStringLiteral("The wall did not post that. Try again."));
        if (!refusal.isEmpty()) {
          // A refused post never happened: its resend is a new post. One
          // that got no answer may have been stored: its resend keeps the id.
          if (reply) _shout.clear();
          voice().show(refusal);
          return;
        }
        // Forgetting the accepted shout lets the DJ post the same words again as a new post with a
        // new id.
        _shout.clear();
        // Text typed while the request was under way differs from what was sent and stays; a photo
        // swapped in the meantime stays for the same reason.
        if (_djText->text() == typed) _djText->clear();
        if (_stagedPhoto == sentPhoto) clearPhoto(nullptr);
      });
}

void MacMessagesPage::addPhoto(QWidget*) {
  const QString path = _desk.openFile(PictureTypes());
  if (path.isEmpty()) return;
  QFile file(path);
  // Checking the size before reading keeps a huge file out of memory.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kPhotoMaxBytes) {
    voice().say(QStringLiteral("Use a jpg, png, or webp under 5 MB."));
    return;
  }
  // Asking for one byte over the limit exposes a file that holds more than its reported size,
  // without reading all of it.
  const QByteArray bytes = file.read(kPhotoMaxBytes + 1);
  if (bytes.size() > kPhotoMaxBytes) {
    voice().say(QStringLiteral("Use a jpg, png, or webp under 5 MB."));
    return;
  }
  if (!PictureTypes().contains(QFileInfo(path).suffix().toLower())) return;
  // Base64 turns 3 bytes into 4 characters, so a photo at the limit of 5242880 bytes becomes
  // 6990508 characters after the prefix.
  _stagedPhoto = QStringLiteral("data:%1;base64,%2").arg(MediaTypeFor(path), QString::fromLatin1(bytes.toBase64()));
  _stagedName = QFileInfo(path).fileName();
  if (_stagedName.isEmpty()) _stagedName = QStringLiteral("photo");
  MacSetTitle(_photoBtn, QStringLiteral("Change photo"));
  MacSay(_photoNote, QStringLiteral("Photo: %1"), {_stagedName});
}

// Serves both the button and the reset after an accepted post, which passes nullptr; the sender is
// not used.
void MacMessagesPage::clearPhoto(QWidget*) {
  _stagedPhoto.clear();
  _stagedName.clear();
  MacSetTitle(_photoBtn, QStringLiteral("Add photo"));
  MacSay(_photoNote, QStringLiteral("Type a shoutout."));
}

void MacMessagesPage::hold(QWidget*) { post(QStringLiteral("/api/night"), {{"action", "hold"}}); }

void MacMessagesPage::trigger(QWidget*) {
  const QString title = _looks->currentText();
  // The look word is the English title, whatever language the pop-up shows
  // (the caption walk keeps it with each item).
  const QString english =
      _looks->currentIndex() >= 0 ? _looks->itemData(_looks->currentIndex(), Qt::UserRole + 7).toString() : QString();
  // The visible title stands in when the item carries no English one. The request uses this word,
  // while the spoken message uses the title as shown.
  const QString word = (english.isEmpty() ? title : english).toLower();
  if (title.isEmpty()) {
    voice().say(QStringLiteral("Pick a background first."));
    return;
  }
  api(QStringLiteral("POST"), QStringLiteral("/api/night"), QJsonObject {{"action", "look"}, {"word", word}},
      [this, title](const std::optional<QJsonObject>& reply) {
        // An error text in the answer wins over ok. No answer, or one without a true ok, ends in
        // the last message.
        const QString error = reply ? MacStr(reply->value(QStringLiteral("error"))) : QString();
        if (!error.isEmpty())
          voice().say(error);
        else if (reply && reply->value(QStringLiteral("ok")).toBool())
          voice().say(QStringLiteral("%1 is on the TV for 8 seconds."),
                      {title.isEmpty() ? MacPhrase(MacAppliedLang(), QStringLiteral("Background")) : title});
        else
          voice().say(QStringLiteral("The wall did not start that background."));
      });
}

// Counts the listed rows whatever their content, unlike the Requests page, which leaves out
// handled ones.
qint64 MacMessagesPage::waiting() const { return lists().rows(QStringLiteral("msg")).size(); }
