// The reading passes over a split packed game state. Each pass walks the whole
// record list once, honours only its own tags and starts from the defaults, so
// nothing read here outlives one paint.
#pragma once

#include "overlay/games/PackedState.h"

#include <string>
#include <vector>

// The horse emoji, the default runner face.
inline constexpr const char* kHorseFace = "\xF0\x9F\x90\x8E";

// Read by every game paint before the screen is chosen.
struct CommonPass {
  bool host = false;         // HOST present
  bool eventClosed = false;  // EVENTCLOSED present
  std::string eventPack;     // EVENTPACK
  std::string lobbyNext;     // LOBBYNEXT
  int balls = 90;            // BALLS as sent
  std::string step;          // STEP: the step a paused game stands in
};
CommonPass ReadCommonPass(const PackedRecords& recs);

// The bingo number range a board shows: 15, 30 or 75 as sent, else 90.
int BingoRange(int balls);

struct Called {
  std::string number, colour, label;
};

struct RafflePass {
  std::string view;    // RAFFLE field 1, starts as gamePhase
  bool slips = false;  // RAFFLE field 2
  bool showCalled = false, showLeft = false;
  int calledCount = 0, leftCount = 0;
  bool clockHold = false;
  double clockEndMs = 0, clockHeldMs = 0, clockTotalMs = 0;
  std::string ticketNumber, ticketColour, ticketText;
  std::vector<Called> called;
};
RafflePass ReadRafflePass(const PackedRecords& recs, const std::string& gamePhase);

struct Cell {
  int number = 0;
  bool opened = false;
  bool players = false;
  std::string label;
  double openedAt = 0;
  std::string side;
  int extra = -1;
};

struct PrizeRow {
  std::string label;
  double struckAt = 0;
  std::string column;
  int order = 0;
  bool orderSent = false;
};

struct BoxPass {
  std::vector<Cell> cells;
  std::vector<PrizeRow> prizes;
  double t1 = 1600, t2 = 1400;
  double clockEndMs = 0, clockTotalMs = 0;
  std::string phase;  // BOXPHASE, starts as gamePhase
  std::string player, offer, won, their;
};
BoxPass ReadBoxPass(const PackedRecords& recs, const std::string& gamePhase);

struct TeamRow {
  std::string name;
  int members = 0, capacity = 0;
};
struct TextPair {
  std::string first, second;
};
struct Opt {
  std::string key, text, colour = "#FF7A18";
  int count = -1;
};
struct Horse {
  int lane = 0;
  std::string name, colour, odds;
  int position = 0;
  float seed = 0;
  std::string face = kHorseFace;
  int bets = 0;
};
struct Pin {
  std::string owner;
  double lat = 0, lon = 0, extra = 0;
};
struct Rank {
  std::string name;
  double km = 0, km2 = 0;
  bool hasSecond = false;
};

// Everything the main pass reads, at its defaults.
struct MainPass {
  std::vector<TeamRow> teams;
  std::vector<TextPair> scores;  // name, score text
  std::vector<std::string> roundWinners;
  std::string roundNo, roundOf, roundSub1, roundSub2;
  std::vector<std::string> rules;
  std::vector<Opt> opts;
  std::string correct;
  std::string board, recent, announce, claimDetail;
  std::string players;
  std::vector<TextPair> wins;  // name, prize
  std::vector<std::string> wedges;
  std::string spinFrom, spinTo, spinStart, spinLength;
  int spinWinner = -1;
  std::string nowTitle, nowArtist;
  std::vector<TextPair> past;  // title, artist
  std::string progPlayed, progTotal;
  std::string clipLeft, breakLeft;
  std::vector<Horse> horses;
  double raceStart = 0, raceLength = 16000;
  std::string racePhase;  // "" when not sent
  bool truthKnown = false;
  double truthLat = 0, truthLon = 0;
  std::vector<Pin> pins;
  std::vector<Rank> ranks;
  std::string credit, placePhase;
  std::string pinnedNow, pinnedOf;
  // Touch games.
  std::string tmode;
  bool running = true;
  std::string tscore;
  bool lastRound = false;
  int votes[5] = {0, 0, 0, 0, 0};  // up, left, down, right, centre
  int grid = 12;
  int foodCol = 0, foodRow = 0;
  std::string body;
  double step = 0, stepMs = 500;
  std::string bricks;
  int leftTop = 4, leftLen = 3, rightTop = 4;
  int ballCol = 6, ballRow = 5;
  int padCol = 4, padLen = 3;
  bool wallDown = false;
};
// gamePlayers fills an empty PLAYERS text (a negative count reads "0").
MainPass ReadMainPass(const PackedRecords& recs, int gamePlayers);

// Snake cells ("c,r;c,r") and bricks ("c,r,h;...") as the touch board reads
// them: every piece yields one entry, missing numbers read 0, a missing hit
// count 1; the text ends at its end or after its last ";".
struct TouchCell {
  int col = 0, row = 0;
};
struct TouchBrick {
  int col = 0, row = 0, hits = 1;
};
std::vector<TouchCell> ReadTouchCells(const std::string& text);
std::vector<TouchBrick> ReadTouchBricks(const std::string& text);

// The comma-separated pieces of a bingo number list.
std::vector<std::string> SplitCommas(const std::string& text);
