// The place game's set-up panes (Play, Build, Setup), its start keys and
// refusals, and what their buttons do.
#include "booth/games/GamesPlace.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUrl>
#include <algorithm>

namespace {

// Gives the three place panes the same frame, with a deeper bottom margin so the last view can
// scroll clear of the edge.
QWidget* PlaceView(const QList<QWidget*>& views) {
  return MacPaneScroll(MacTopColumn(views, QMargins(8, 4, 8, 16), true));
}

}  // namespace

MacPlacePane::MacPlacePane(const MacPaneDoors& doors, QObject* parent) : MacGamePane(doors, parent) {}

// The names are the same for any kind passed in. Joined to "place." they form the ids used in
// buildViews, so both must change together.
QStringList MacPlacePane::panes(const QString&) const {
  return {QStringLiteral("play"), QStringLiteral("build"), QStringLiteral("setup")};
}

// All these buttons share one handler, and placeAct tells them apart by object name. Some of the
// names are also sent to the server as the action, so renaming one changes the request.
MacBtn* MacPlacePane::act(const QString& title, const QString& ident) {
  MacBtn* b = button(title, &MacPlacePane::placeAct);
  b->setObjectName(ident);
  return b;
}

void MacPlacePane::buildViews() {
  QLineEdit* prize = gField(QStringLiteral("placePrize"), QString());
  prize->setPlaceholderText(QStringLiteral("Optional"));
  _mode = new QComboBox;
  _mode->setObjectName(QStringLiteral("placeMode"));
  _mode->setFont(MacFont(13));
  MacWhiteText(_mode);
  _mode->addItem(QStringLiteral("Singles"), QStringLiteral("singles"));
  _mode->addItem(QStringLiteral("Teams"), QStringLiteral("teams"));
  // Wired after the items are in, because adding the first item already changes the current index.
  // placeMode uses the two team sliders, which are not made until the lines below.
  wire(_mode, &MacPlacePane::placeMode);
  QLabel* modeLabel = MacLabel(QStringLiteral("Singles or teams"));
  modeLabel->setWordWrap(false);
  // The numbers are the lowest, highest and starting value. They match the limits and defaults in
  // addToStart, so a change here needs the same change there.
  _teamSize = sliderRow(QStringLiteral("placeTeam"), QStringLiteral("Players in a team"), 2, 8, 4);
  _teamMin = sliderRow(QStringLiteral("placeTeamMin"), QStringLiteral("Team forming (min)"), 1, 15, 3);
  // Singles is the first item and so the current one, which is why the team sliders start out of
  // sight.
  _teamSize->hide();
  _teamMin->hide();
  _people = new QPlainTextEdit;
  _people->setObjectName(QStringLiteral("place-people"));
  _people->setReadOnly(true);
  _people->setFont(MacFont(13));
  MacWhiteText(_people);
  _people->resize(420, 90);
  _people->setFixedHeight(110);
  addView(QStringLiteral("place.play"),
          PlaceView({MacLabel(QStringLiteral("Prize (optional)")), prize, MacRowOf({modeLabel, _mode}), _teamSize,
                     _teamMin, sliderRow(QStringLiteral("placeLobby"), QStringLiteral("Join time (min)"), 1, 30, 3),
                     sliderRow(QStringLiteral("placeRounds"), QStringLiteral("Places to find"), 1, 10, 1),
                     sliderRow(QStringLiteral("placeSec"), QStringLiteral("Time to pin (sec)"), 10, 60, 20),
                     sliderRow(QStringLiteral("placeReveal"), QStringLiteral("Result stays (sec)"), 3, 15, 6),
                     MacLabel(QStringLiteral("Right-click a player to kick or move them. Right-click a team to rename "
                                             "or delete it.")),
                     _people}));
  _people->setPlainText(QStringLiteral("No one has joined yet."));
  _people->setTextInteractionFlags(Qt::TextSelectableByMouse);
  wirePlaceRoster();

  _buildBtn = act(QStringLiteral("Build photos"), QStringLiteral("place-build"));
  _buildBtn->setFixedWidth(180);
  _buildStatus = MacLabel(QStringLiteral("No photos yet. Set Places on Play, then build."));
  _buildStatus->setObjectName(QStringLiteral("place-build-status"));
  _buildStack = new QWidget;
  _buildStack->setObjectName(QStringLiteral("place-shots"));
  // The stack starts with no tiles; it gets its layout now so that photo tiles can be put in
  // later.
  auto* tiles = new QVBoxLayout(_buildStack);
  tiles->setContentsMargins(0, 0, 0, 0);
  tiles->setSpacing(8);
  addView(QStringLiteral("place.build"), PlaceView({_buildBtn, _buildStatus, _buildStack}));

  QLabel* help = MacLabel(QStringList {
      QStringLiteral("Street photos need a free Mapillary token. Without one, the photos are famous places."),
      QString(), QStringLiteral("1. Click Open token page."), QStringLiteral("2. Sign in, or make a free account."),
      QStringLiteral("3. On Developers, copy the access token. If there is none yet, register an app, name it TAVRO, "
                     "and copy the token it shows."),
      QStringLiteral("4. Paste it below and click Save."), QString(),
      QStringLiteral("It stays on this Mac. With a token saved, every photo is a street photo. Clear the box and Save "
                     "to go back to famous places.")}
                              .join(QLatin1Char('\n')));
  QLineEdit* token = gField(QStringLiteral("placeToken"), QString());
  // The token is masked on screen; fieldText still reads the real text when Save is pressed.
  token->setEchoMode(QLineEdit::Password);
  _tokenStatus = MacLabel(QStringLiteral("No token yet. The game uses famous places."));
  _tokenStatus->setObjectName(QStringLiteral("place-token-status"));
  addView(QStringLiteral("place.setup"),
          PlaceView({help, act(QStringLiteral("Open token page"), QStringLiteral("place-token-page")),
                     MacLabel(QStringLiteral("Access token")), token,
                     act(QStringLiteral("Save"), QStringLiteral("place-token-save")), _tokenStatus}));
}

bool MacPlacePane::teams() const {
  return _mode && _mode->currentData(kItemIdRole).toString() == QLatin1String("teams");
}

// Only the sliders' visibility changes. Their values stay, and addToStart sends them in singles
// mode too.
void MacPlacePane::placeMode(QWidget*) {
  _teamSize->setHidden(!teams());
  _teamMin->setHidden(!teams());
}

// Waits until Setup is opened to load the token, so the other panes cause no such request.
void MacPlacePane::paneOpened(const QString& kind, const QString& pane) {
  if (kind == QLatin1String("place") && pane == QLatin1String("setup")) loadPlaceToken();
}

// ----- Start ----------------------------------------------------------------------------------

void MacPlacePane::addToStart(QJsonObject& body, const QString& kind) const {
  // The place game's values take the keys the other games fill too.
  if (kind != QLatin1String("place")) return;
  // The clamps repeat the slider ranges, so the request keeps its limits even if a slider is
  // changed later. A reading of 75 for the pin time would go out as 60.
  body.insert("rounds", std::clamp(slide(QStringLiteral("placeRounds"), 1), 1, 10));
  body.insert("seconds", std::clamp(slide(QStringLiteral("placeSec"), 20), 10, 60));
  body.insert("revealSec", std::clamp(slide(QStringLiteral("placeReveal"), 6), 3, 15));
  // Only the lower end is enforced here, so the upper limit of 30 minutes comes from the slider
  // alone. teamMin below works the same way with its limit of 15.
  body.insert("lobbyMin", std::max(slide(QStringLiteral("placeLobby"), 3), 1));
  body.insert("mode", teams() ? QStringLiteral("teams") : QStringLiteral("singles"));
  body.insert("teamSize", std::clamp(slide(QStringLiteral("placeTeam"), 4), 2, 8));
  body.insert("teamMin", std::max(slide(QStringLiteral("placeTeamMin"), 3), 1));
  const QString prize = fieldText(QStringLiteral("placePrize"));
  // One prize text fills all four prize keys, and an empty field sends four empty texts.
  for (const char* key : {"prize", "prizeLine", "prizeTwoline", "prizeHouse"}) body.insert(key, prize);
}

// Returning false refuses the start. Each refusal also moves the user to Build and says why, so
// the cause can be dealt with there.
bool MacPlacePane::readyToStart(const QString&) {
  // The game needs its photos, all built.
  const QJsonObject build = MacObj(MacObj(_state, "game"), "placeBuild");
  const QString status = MacText(build, "status");
  const int have = static_cast<int>(MacArr(build, "places").size());
  const int want = std::max(slide(QStringLiteral("placeRounds"), 1), 1);
  // Checked before the count, because photos from an earlier build may still be listed while new
  // ones are on their way.
  if (status == QLatin1String("building") || status == QLatin1String("refreshing")) {
    emit wantsPane(QStringLiteral("build"));
    voice().say(QStringLiteral("Wait until the photos finish."));
    return false;
  }
  // More photos than asked for are accepted, fewer are not. With Places at 5 and 3 photos ready,
  // the start is refused with "Build has 3 photos. Build again for 5, or lower Places."
  if (status == QLatin1String("ready") && have >= want) return true;
  emit wantsPane(QStringLiteral("build"));
  if (have == 0)
    voice().say(QStringLiteral("Build the photos first. Open Build, check them, then start."));
  else
    voice().show(QStringLiteral("Build has %1 %2. Build again for %3, or lower Places.")
                     .arg(have)
                     .arg(have == 1 ? QStringLiteral("photo") : QStringLiteral("photos"))
                     .arg(want));
  return false;
}

// ----- Buttons --------------------------------------------------------------------------------

void MacPlacePane::placeAct(QWidget* sender) {
  // The name is read once and decides the branch. For tiles it ends in a number, so
  // "place-refresh-2" acts on the tile with index 2.
  const QString ident = sender ? sender->objectName() : QString();
  if (ident == QLatin1String("place-build")) {
    MacSetCaption(_buildStatus, QStringLiteral("Downloading photos…"));
    // The button is locked and _buildBusy set before the request goes out, so a second click
    // cannot send another build meanwhile.
    _buildBtn->setEnabled(false);
    _buildBusy = true;
    // Asks for as many photos as readyToStart will later demand, both taken from the Places
    // slider. Raising Places after the build therefore calls for a new one.
    postAction({{"action", ident}, {"count", std::clamp(slide(QStringLiteral("placeRounds"), 1), 1, 10)}},
               QStringLiteral("Building photos…"));
  } else if (auto n = MacNumberAfter(ident, "place-refresh-")) {
    MacSetCaption(_buildStatus, QStringLiteral("Finding a new photo…"));
    _buildBusy = true;
    // Replacing a single photo also locks the Build button, so a full build cannot be started on
    // top of it.
    _buildBtn->setEnabled(false);
    // The action goes out without the tile number, which travels separately as index.
    postAction({{"action", "place-refresh"}, {"index", *n}}, QStringLiteral("Finding a new photo…"));
  } else if (auto n = MacNumberAfter(ident, "place-open-")) {
    // The tile number is checked against the current photo list, which may be shorter than when
    // the tile was made. With 3 photos, index 3 is out of range and leaves the text empty.
    const QString photo = *n >= 0 && *n < _shotPhotos.size() ? MacStr(_shotPhotos.at(*n)) : QString();
    const QImage image = MacImageFromPhoto(photo);
    // A photo that cannot be turned into an image ends as a message in the status line, and
    // photoWanted is not emitted.
    if (image.isNull())
      MacSetCaption(_buildStatus, QStringLiteral("That photo is not on this Mac yet."));
    else
      emit photoWanted(image);
  } else if (ident == QLatin1String("place-token-save")) {
    MacSetCaption(_tokenStatus, QStringLiteral("Saving…"));
    // An empty box is sent like any other value, since saving an empty token is how the user goes
    // back to famous places. The outcome arrives later in the callback, so the line reads
    // "Saving…" until then.
    api(QStringLiteral("POST"), QStringLiteral("/api/game-action"),
        QJsonObject {{"action", ident}, {"token", fieldText(QStringLiteral("placeToken"))}},
        [this](const std::optional<QJsonObject>& reply) {
          placeTokenReply(reply, QStringLiteral("Cleared. The next game uses famous places."),
                          QStringLiteral("Could not save the token."));
        });
  } else if (ident == QLatin1String("place-token-page")) {
    // The layout value may replace the site's address; blank or space-only text falls back to the
    // built-in one. The page path is added in both cases, so the value must be the bare site.
    QString site = MacLayoutValue(QStringLiteral("mapillary_url")).trimmed();
    if (site.isEmpty()) site = QStringLiteral("https://www.mapillary.com");
    // StrictMode rejects malformed text, but an address without a scheme still parses as a valid
    // relative URL. The extra scheme check stops that case, and then nothing is opened.
    const QUrl url(site + QStringLiteral("/dashboard/developers"), QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) QDesktopServices::openUrl(url);
  }
}
