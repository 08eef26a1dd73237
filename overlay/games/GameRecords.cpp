/*
 * Turns split packed records into the typed values the game screens paint from. The passes pick
 * each record by its tag in field 0 and its field count; one too short for its tag is passed over,
 * and optional fields at the end are read only when present. List tags append in the order sent,
 * while for single values a later record replaces an earlier one unless noted. Snake cells and
 * bricks stay raw text in MainPass until ReadTouchCells and ReadTouchBricks cut them up.
 */
#include "overlay/games/GameRecords.h"

#include <algorithm>
#include <climits>

namespace {

// Does no bounds check of its own: test r.size() before asking for field i.
const std::string& F(const PackedRecord& r, size_t i) { return r[i]; }

double AtLeast200(double v) { return v < 200 ? 200 : v; }

}  // namespace

CommonPass ReadCommonPass(const PackedRecords& recs) {
  CommonPass c;
  for (const auto& r : recs) {
    // Read before any size test, so every record must hold at least its tag.
    const std::string& tag = r[0];
    if (tag == "HOST")
      c.host = true;
    else if (tag == "EVENTCLOSED")
      c.eventClosed = true;
    else if (tag == "EVENTPACK" && r.size() >= 2)
      c.eventPack = F(r, 1);
    else if (tag == "LOBBYNEXT" && r.size() >= 2)
      c.lobbyNext = F(r, 1);
    else if (tag == "BALLS" && r.size() >= 2)
      c.balls = PackedInt(F(r, 1));
    else if (tag == "STEP" && r.size() >= 2)
      c.step = F(r, 1);
  }
  return c;
}

int BingoRange(int balls) { return (balls == 15 || balls == 30 || balls == 75) ? balls : 90; }

RafflePass ReadRafflePass(const PackedRecords& recs, const std::string& gamePhase) {
  RafflePass p;
  p.view = gamePhase;
  for (const auto& r : recs) {
    const std::string& tag = r[0];
    if (tag == "RAFFLE" && r.size() >= 2) {
      // Replaces the game phase set above even when the field is empty.
      p.view = F(r, 1);
      if (r.size() >= 3) p.slips = PackedFlag(F(r, 2));
    } else if (tag == "COUNTS" && r.size() >= 5) {
      p.showCalled = PackedFlag(F(r, 1));
      p.showLeft = PackedFlag(F(r, 2));
      p.calledCount = PackedInt(F(r, 3));
      p.leftCount = PackedInt(F(r, 4));
    } else if (tag == "CLOCK" && r.size() >= 3) {
      // CLOCK has two forms: "hold", time held, total for a stopped clock, or end time, total for
      // a running one. Each branch zeroes the other's time, so a later CLOCK leaves nothing stale
      // from an earlier one.
      if (F(r, 1) == "hold" && r.size() >= 4) {
        p.clockHold = true;
        p.clockHeldMs = PackedReal(F(r, 2));
        p.clockTotalMs = PackedReal(F(r, 3));
        p.clockEndMs = 0;
      } else {
        p.clockHold = false;
        p.clockEndMs = PackedReal(F(r, 1));
        p.clockTotalMs = PackedReal(F(r, 2));
        p.clockHeldMs = 0;
      }
    } else if (tag == "TICKET" && r.size() >= 4) {
      p.ticketNumber = F(r, 1);
      p.ticketColour = F(r, 2);
      p.ticketText = F(r, 3);
    } else if (tag == "CALLED" && r.size() >= 4) {
      p.called.push_back({F(r, 1), F(r, 2), F(r, 3)});
    }
  }
  return p;
}

BoxPass ReadBoxPass(const PackedRecords& recs, const std::string& gamePhase) {
  BoxPass b;
  b.phase = gamePhase;
  for (const auto& r : recs) {
    const std::string& tag = r[0];
    if (tag == "BOX" && r.size() >= 5) {
      Cell c;
      c.number = PackedInt(F(r, 1));
      c.opened = PackedFlag(F(r, 2));
      c.players = PackedFlag(F(r, 3));
      c.label = F(r, 4);
      if (r.size() >= 6) c.openedAt = PackedReal(F(r, 5));
      if (r.size() >= 7) c.side = F(r, 6);
      // An empty field keeps -1, which tells "not sent" from a sent 0.
      if (r.size() >= 8 && !F(r, 7).empty()) c.extra = PackedInt(F(r, 7));
      b.cells.push_back(std::move(c));
    } else if (tag == "PRIZE" && r.size() >= 2) {
      // Dropped before the order is taken, so a blank prize uses up no place in the count.
      if (F(r, 1).empty()) continue;
      PrizeRow p;
      p.label = F(r, 1);
      if (r.size() >= 3) p.struckAt = PackedReal(F(r, 2));
      if (r.size() >= 4) p.column = F(r, 3);
      // The default order is the number of prizes kept so far: the third kept prize gets 2. A sent
      // order replaces it, and orderSent records which of the two it is.
      p.order = static_cast<int>(std::min<size_t>(b.prizes.size(), INT_MAX));
      if (r.size() >= 5 && !F(r, 4).empty()) {
        p.order = PackedInt(F(r, 4));
        p.orderSent = true;
      }
      b.prizes.push_back(std::move(p));
    } else if (tag == "TIMING" && r.size() >= 2) {
      // Both times are held to at least 200, so 50 reads as 200. A record with only the first
      // leaves t2 as it was.
      b.t1 = AtLeast200(PackedReal(F(r, 1)));
      if (r.size() >= 3) b.t2 = AtLeast200(PackedReal(F(r, 2)));
    } else if (tag == "CLOCK" && r.size() >= 3) {
      b.clockEndMs = PackedReal(F(r, 1));
      b.clockTotalMs = PackedReal(F(r, 2));
    } else if (tag == "BOXPHASE" && r.size() >= 2) {
      b.phase = F(r, 1);
    } else if (tag == "PLAYER" && r.size() >= 2) {
      b.player = F(r, 1);
    } else if (tag == "OFFER" && r.size() >= 2) {
      b.offer = F(r, 1);
    } else if (tag == "WON" && r.size() >= 2) {
      b.won = F(r, 1);
    } else if (tag == "THEIR" && r.size() >= 2) {
      b.their = F(r, 1);
    }
  }
  return b;
}

MainPass ReadMainPass(const PackedRecords& recs, int gamePlayers) {
  MainPass m;
  for (const auto& r : recs) {
    const std::string& tag = r[0];
    const size_t n = r.size();
    if (tag == "TEAM" && n >= 4) {
      m.teams.push_back({F(r, 1), PackedInt(F(r, 2)), PackedInt(F(r, 3))});
    } else if (tag == "SCORE" && n >= 3) {
      m.scores.push_back({F(r, 1), F(r, 2)});
    } else if (tag == "RWIN" && n >= 2) {
      m.roundWinners.push_back(F(r, 1));
    } else if (tag == "ROUND" && n >= 3) {
      m.roundNo = F(r, 1);
      m.roundOf = F(r, 2);
      // The sub texts are optional; a shorter later ROUND keeps those of the earlier one.
      if (n >= 4) m.roundSub1 = F(r, 3);
      if (n >= 5) m.roundSub2 = F(r, 4);
    } else if (tag == "RULE" && n >= 2) {
      m.rules.push_back(F(r, 1));
    } else if (tag == "OPT" && n >= 3) {
      Opt o;
      o.key = F(r, 1);
      o.text = F(r, 2);
      // A colour sent empty does replace the default here, unlike the runner's face below.
      if (n >= 4) o.colour = F(r, 3);
      if (n >= 5) o.count = PackedInt(F(r, 4));
      m.opts.push_back(std::move(o));
    } else if (tag == "CORRECT" && n >= 2) {
      m.correct = F(r, 1);
    } else if (tag == "BOARD" && n >= 2) {
      m.board = F(r, 1);
    } else if (tag == "RECENT" && n >= 2) {
      m.recent = F(r, 1);
    } else if (tag == "ANNOUNCE" && n >= 2) {
      m.announce = F(r, 1);
    } else if (tag == "CLAIMDETAIL" && n >= 2) {
      m.claimDetail = F(r, 1);
    } else if (tag == "PLAYERS" && n >= 2) {
      m.players = F(r, 1);
    } else if (tag == "WIN" && n >= 2) {
      m.wins.push_back({F(r, 1), n >= 3 ? F(r, 2) : std::string()});
    } else if (tag == "WEDGE" && n >= 2) {
      m.wedges.push_back(F(r, 1));
    } else if (tag == "SPIN" && n >= 3) {
      m.spinFrom = F(r, 1);
      m.spinTo = F(r, 2);
      // Start and length are taken only as a pair; a record with just one of them changes neither.
      if (n >= 5) {
        m.spinStart = F(r, 3);
        m.spinLength = F(r, 4);
      }
      if (n >= 6) m.spinWinner = PackedInt(F(r, 5));
    } else if (tag == "NOW" && n >= 2) {
      m.nowTitle = F(r, 1);
      if (n >= 3) m.nowArtist = F(r, 2);
    } else if (tag == "SONG" && n >= 2) {
      // SONG fills in only while there is no title, so a NOW with a title wins in either order:
      // coming first it blocks SONG, coming later it overwrites the title.
      if (m.nowTitle.empty()) {
        m.nowTitle = F(r, 1);
        if (n >= 3) m.nowArtist = F(r, 2);
      }
    } else if (tag == "PAST" && n >= 2) {
      m.past.push_back({F(r, 1), n >= 3 ? F(r, 2) : std::string()});
    } else if (tag == "PROG" && n >= 3) {
      m.progPlayed = F(r, 1);
      m.progTotal = F(r, 2);
    } else if (tag == "CLIPLEFT" && n >= 2) {
      m.clipLeft = F(r, 1);
    } else if (tag == "BREAKLEFT" && n >= 2) {
      m.breakLeft = F(r, 1);
    } else if (tag == "HORSE" && n >= 7) {
      Horse h;
      h.lane = PackedInt(F(r, 1));
      h.name = F(r, 2);
      h.colour = F(r, 3);
      h.odds = F(r, 4);
      h.position = PackedInt(F(r, 5));
      // The seed is sent in thousandths: 250 becomes 0.25. The cast comes before the division,
      // which would otherwise drop the fraction.
      h.seed = static_cast<float>(PackedInt(F(r, 6))) / 1000.0f;
      // An empty face keeps the default emoji.
      if (n >= 8 && !F(r, 7).empty()) h.face = F(r, 7);
      if (n >= 9) h.bets = PackedInt(F(r, 8));
      m.horses.push_back(std::move(h));
    } else if (tag == "RACE" && n >= 3) {
      m.raceStart = PackedReal(F(r, 1));
      m.raceLength = PackedReal(F(r, 2));
      if (n >= 4 && !F(r, 3).empty()) m.racePhase = F(r, 3);
    } else if (tag == "TRUTH" && n >= 3) {
      // Tells a true place at 0, 0 from none sent.
      m.truthKnown = true;
      m.truthLat = PackedReal(F(r, 1));
      m.truthLon = PackedReal(F(r, 2));
    } else if (tag == "PIN" && n >= 5) {
      m.pins.push_back({F(r, 1), PackedReal(F(r, 2)), PackedReal(F(r, 3)), PackedReal(F(r, 4))});
    } else if (tag == "RANK" && n >= 3) {
      Rank k;
      k.name = F(r, 1);
      k.km = PackedReal(F(r, 2));
      if (n >= 4) {
        k.km2 = PackedReal(F(r, 3));
        // Tells a second distance of 0 from one that was not sent.
        k.hasSecond = true;
      }
      m.ranks.push_back(std::move(k));
    } else if (tag == "CREDIT" && n >= 2) {
      m.credit = F(r, 1);
    } else if (tag == "PLACEPHASE" && n >= 2) {
      m.placePhase = F(r, 1);
    } else if (tag == "PINNED" && n >= 3) {
      m.pinnedNow = F(r, 1);
      m.pinnedOf = F(r, 2);
    } else if (tag == "TMODE" && n >= 2) {
      m.tmode = F(r, 1);
      // Anything but "0" counts as running, even an empty field; without the field the value stays
      // as it was.
      if (n >= 3) m.running = F(r, 2) != "0";
      if (n >= 4) m.tscore = F(r, 3);
      // Fields 4 and 5 are not read by this pass.
      if (n >= 7) m.lastRound = PackedFlag(F(r, 6));
    } else if (tag == "TVOTES" && n >= 6) {
      for (int i = 0; i < 5; ++i) m.votes[i] = PackedInt(F(r, 1 + i));
    } else if (tag == "TGRID" && n >= 2) {
      int g = PackedInt(F(r, 1));
      // The grid is never below 6: 3 becomes 6, 7 stays 7. TPONG and TBREAK write the same member,
      // TPONG with a floor of 8.
      m.grid = g < 7 ? 6 : g;
    } else if (tag == "TFOOD" && n >= 3) {
      m.foodCol = PackedInt(F(r, 1));
      m.foodRow = PackedInt(F(r, 2));
    } else if (tag == "TBODY" && n >= 2) {
      m.body = F(r, 1);
    } else if (tag == "TSTEP" && n >= 3) {
      m.step = PackedReal(F(r, 1));
      m.stepMs = PackedReal(F(r, 2));
    } else if (tag == "TBRICK" && n >= 2) {
      m.bricks = F(r, 1);
    } else if (tag == "TPONG" && n >= 7) {
      int g = PackedInt(F(r, 1));
      m.grid = g < 9 ? 8 : g;
      m.leftTop = PackedInt(F(r, 2));
      // At least one cell long, even when 0 or less is sent.
      m.leftLen = std::max(1, PackedInt(F(r, 3)));
      m.rightTop = PackedInt(F(r, 4));
      m.ballCol = PackedInt(F(r, 5));
      m.ballRow = PackedInt(F(r, 6));
    } else if (tag == "TBREAK" && n >= 6) {
      int g = PackedInt(F(r, 1));
      m.grid = g < 7 ? 6 : g;
      m.padCol = PackedInt(F(r, 2));
      m.padLen = std::max(1, PackedInt(F(r, 3)));
      m.ballCol = PackedInt(F(r, 4));
      m.ballRow = PackedInt(F(r, 5));
      // Set by every TBREAK, so a record without the field puts it back to false.
      m.wallDown = n >= 7 && PackedFlag(F(r, 6));
    }
  }
  // Done after the loop because PLAYERS may stand anywhere in the list; it also covers a PLAYERS
  // sent empty.
  if (m.players.empty()) m.players = std::to_string(gamePlayers < 0 ? 0 : gamePlayers);
  return m;
}

namespace {

// One "%d" of sscanf: blanks, sign, digits; false when no digit follows.
bool ScanInt(const std::string& s, size_t& i, size_t end, int& out) {
  // j marks the sign or first digit, k the first digit and e the end of the digits. Neither i nor
  // out changes unless a digit is found, so the caller's default survives a failed scan.
  size_t j = i;
  while (j < end && (s[j] == ' ' || s[j] == '\t' || s[j] == '\n' || s[j] == '\r' || s[j] == '\v' || s[j] == '\f')) ++j;
  size_t k = j;
  if (k < end && (s[k] == '+' || s[k] == '-')) ++k;
  if (k >= end || s[k] < '0' || s[k] > '9') return false;
  size_t e = k;
  while (e < end && s[e] >= '0' && s[e] <= '9') ++e;
  // Takes the sign but not the blanks: in " -12,4" j is 1 and e is 4, which gives "-12" and leaves
  // i on the comma.
  out = PackedInt(std::string_view(s).substr(j, e - j));
  i = e;
  return true;
}

// Reads up to want ints separated by "," like sscanf("%d,%d[,%d]").
void ScanPiece(const std::string& s, size_t begin, size_t end, int* vals, int want) {
  // Stops at the first thing that doesn't fit and leaves the remaining vals at the caller's
  // defaults: "4,x,7" sets only the first. Blanks after a comma are skipped, but one before a
  // comma ends the piece.
  size_t i = begin;
  for (int k = 0; k < want; ++k) {
    if (k > 0) {
      if (i >= end || s[i] != ',') return;
      ++i;
    }
    if (!ScanInt(s, i, end, vals[k])) return;
  }
}

// Calls fn with the begin and end offsets of each piece between semicolons, end not included.
// "1,2;3,4;" gives 0 to 3 and 4 to 7, with nothing after the last semicolon. An empty piece before
// a semicolon still counts, while an empty text makes no call.
template <typename Fn>
void ForEachPiece(const std::string& text, Fn fn) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t semi = text.find(';', pos);
    size_t end = semi == std::string::npos ? text.size() : semi;
    fn(pos, end);
    if (semi == std::string::npos) break;
    pos = semi + 1;
  }
}

}  // namespace

std::vector<TouchCell> ReadTouchCells(const std::string& text) {
  std::vector<TouchCell> out;
  ForEachPiece(text, [&](size_t b, size_t e) {
    // Fresh defaults for each piece, so nothing carries over from the one before: "5,2;7" reads as
    // (5, 2) and (7, 0).
    int v[2] = {0, 0};
    ScanPiece(text, b, e, v, 2);
    out.push_back({v[0], v[1]});
  });
  return out;
}

std::vector<TouchBrick> ReadTouchBricks(const std::string& text) {
  std::vector<TouchBrick> out;
  ForEachPiece(text, [&](size_t b, size_t e) {
    // The third default is the hit count: "4,1" takes 1 hit, "4,1,3" takes 3.
    int v[3] = {0, 0, 1};
    ScanPiece(text, b, e, v, 3);
    out.push_back({v[0], v[1], v[2]});
  });
  return out;
}

// Unlike the semicolon pieces, an empty end counts: "7,,12," gives "7", "", "12" and "". The
// result is never empty, since an empty text yields one empty piece, so callers must expect blank
// entries.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  for (;;) {
    size_t c = text.find(',', pos);
    if (c == std::string::npos) {
      out.push_back(text.substr(pos));
      break;
    }
    out.push_back(text.substr(pos, c - pos));
    pos = c + 1;
  }
  return out;
}
