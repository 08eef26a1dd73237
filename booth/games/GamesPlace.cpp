// The set-up panes of the place game (Geo Guesser): Play, Build and Setup.
// What their buttons and roster do belongs to the place booth.
#include "booth/BoothCommon.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesCommon.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

void MacBoothController::buildPlacePanes() {
  QLineEdit* prize = gField(QStringLiteral("placePrize"), QString());
  prize->setPlaceholderText(QStringLiteral("Optional"));
  QComboBox* mode = popNamed(QStringLiteral("placeMode"), {QStringLiteral("Singles"), QStringLiteral("Teams")},
                             {QStringLiteral("singles"), QStringLiteral("teams")});
  wire(mode, &MacBoothController::placeMode);
  QLabel* modeLabel = label(QStringLiteral("Singles or teams"));
  modeLabel->setWordWrap(false);
  _placeTeamSize = sliderRow(QStringLiteral("placeTeam"), QStringLiteral("Players in a team"), 2, 8, 4);
  _placeTeamMin = sliderRow(QStringLiteral("placeTeamMin"), QStringLiteral("Minutes to join"), 1, 15, 3);
  _placeTeamSize->hide();
  _placeTeamMin->hide();
  QPlainTextEdit* people = nullptr;
  QWidget* roster = noteScroll(&people, false);
  _placePeople = people;
  putPlacePane(
      QStringLiteral("place.play"),
      {label(QStringLiteral("Prize (optional)")), prize, row({modeLabel, mode}), _placeTeamSize, _placeTeamMin,
       sliderRow(QStringLiteral("placeLobby"), QStringLiteral("Join time (min)"), 1, 30, 3),
       sliderRow(QStringLiteral("placeRounds"), QStringLiteral("Places to find"), 1, 10, 1),
       sliderRow(QStringLiteral("placeSec"), QStringLiteral("Time to pin (sec)"), 10, 60, 20),
       sliderRow(QStringLiteral("placeReveal"), QStringLiteral("Result stays (sec)"), 3, 15, 6),
       label(QStringLiteral("Right-click a player to kick or move them. Right-click a team to rename or delete "
                            "it.")),
       roster});
  people->setPlainText(QStringLiteral("No one has joined yet."));
  people->setTextInteractionFlags(Qt::TextSelectableByMouse);
  wirePlaceRoster();

  _placeBuildBtn = sizedAct(QStringLiteral("Build photos"), QStringLiteral("place-build"), 180);
  _placeBuildStatus = label(QStringLiteral("No photos yet. Set Places on Play, then build."));
  _placeBuildStack = new QWidget;
  auto* tiles = new QVBoxLayout(_placeBuildStack);
  tiles->setContentsMargins(0, 0, 0, 0);
  tiles->setSpacing(8);
  putPlacePane(QStringLiteral("place.build"), {_placeBuildBtn, _placeBuildStatus, _placeBuildStack});

  QLabel* help = label(QStringList {
      QStringLiteral("Street photos need a free Mapillary token. Without one, the photos are famous places."),
      QString(), QStringLiteral("1. Click Open token page."), QStringLiteral("2. Sign in, or make a free account."),
      QStringLiteral("3. On Developers, copy the access token. If there is none yet, register an app, name it TAVRO, "
                     "and copy the token it shows."),
      QStringLiteral("4. Paste it below and click Save."), QString(),
      QStringLiteral("It stays on this Mac. With a token saved, every photo is a street photo. Clear the box and Save "
                     "to go back to famous places.")}
                           .join(QLatin1Char('\n')));
  QLineEdit* token = gField(QStringLiteral("placeToken"), QString());
  token->setEchoMode(QLineEdit::Password);
  _placeTokenStatus = label(QStringLiteral("No token yet. The game uses famous places."));
  putPlacePane(QStringLiteral("place.setup"),
               {help, act(QStringLiteral("Open token page"), QStringLiteral("place-token-page")),
                label(QStringLiteral("Access token")), token,
                act(QStringLiteral("Save"), QStringLiteral("place-token-save")), _placeTokenStatus});
}
