// The Connection page's Go Live: the watch links, the line about the night,
// and the press that lists the DJ on the public live list or takes them off.
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/pane/PaneKit.h"
#include "booth/settings/SettingsConnection.h"
#include "booth/settings/SettingsFrame.h"

#include <QLabel>
#include <QLineEdit>

// Builds the form for the public live listing and turns its one button into requests to the wall.
// buildLive creates the link fields, the button and the message line that goLive later reads and
// writes, so it must run first. The button is a toggle whose title also stores the listing state:
// a press sends the opposite state together with the current text of the four fields. The title
// changes once the reply confirms the request.
QWidget* MacConnectionPage::buildLive() {
  _liveTwitch = MacNamedField("liveTwitch", "https://twitch.tv/yourchannel");
  _liveYt = MacNamedField("liveYt", "https://youtube.com/@yourchannel");
  _liveKick = MacNamedField("liveKick", "https://kick.com/yourchannel");
  _liveAbout = MacNamedField("liveAbout", "What is on tonight");
  _goLive = button(QStringLiteral("Go Live"), &MacConnectionPage::goLive);
  _goLive->setObjectName(QStringLiteral("goLive"));
  _liveMsg = MacLabel(QString());
  _liveMsg->setObjectName(QStringLiteral("liveMsg"));
  return MacSettingsPage(
      {MacLabel(QStringLiteral(
           "Add a Twitch, YouTube, or Kick link, and a line about the night. Go Live lists you on the live "
           "list with a QR for phones and those watch links. TAVRO does not host the stream. Stop Live "
           "takes you off.")),
       MacSideBySide(
           {MacGroup({MacSection(QStringLiteral("WATCH LINKS")), MacFieldLine(QStringLiteral("Twitch"), _liveTwitch),
                      MacFieldLine(QStringLiteral("YouTube"), _liveYt),
                      MacFieldLine(QStringLiteral("Kick"), _liveKick)}),
            MacGroup({MacSection(QStringLiteral("THE NIGHT")),
                      MacFieldLine(QStringLiteral("What's going on"), _liveAbout), MacActions({_goLive}),
                      _liveMsg})})});
}

void MacConnectionPage::goLive(QWidget*) {
  // One press, one request: a second press while the first is out does nothing.
  if (_goLiveBusy || !_goLive) return;
  // No separate flag records whether the DJ is listed. The words compared here must stay the same
  // as those given to MacSetTitle below, or a press meant to stop would list again.
  const bool on = MacEnglishKey(_goLive, "macEng") != QLatin1String("Stop Live");
  _goLiveBusy = true;
  _goLive->setEnabled(false);
  MacSay(_liveMsg, on ? QStringLiteral("Listing you on the live list…") : QStringLiteral("Taking you off…"));
  api(QStringLiteral("POST"), QStringLiteral("/api/go-live"),
      QJsonObject {{QStringLiteral("on"), on},
                   {QStringLiteral("twitch"), _liveTwitch->text()},
                   {QStringLiteral("youtube"), _liveYt->text()},
                   {QStringLiteral("kick"), _liveKick->text()},
                   {QStringLiteral("about"), _liveAbout->text()}},
      [this, on](const std::optional<QJsonObject>& r) {
        // The lock is released before the reply is examined, so a failed request can be pressed
        // again.
        _goLiveBusy = false;
        _goLive->setEnabled(true);
        // A missing reply or one without a true "ok" leaves the title alone, so the next press
        // repeats the same request instead of reversing it.
        if (r && r->value(QStringLiteral("ok")).toBool()) {
          MacSetTitle(_goLive, on ? QStringLiteral("Stop Live") : QStringLiteral("Go Live"));
          MacSay(_liveMsg, on ? QStringLiteral("You are listed on the live list.")
                              : QStringLiteral("You are off the live list."));
          return;
        }
        const QString error = r ? MacText(*r, "error") : QString();
        MacSay(_liveMsg, error.isEmpty() ? QStringLiteral("The live list did not answer.") : error);
      });
}
