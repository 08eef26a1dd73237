/*
 * Works out what the box game shows from its pass record and a given time, keeping no state of its
 * own. ArrangePrizes builds the two board columns and the lookup list that PrizeIsHigh searches
 * when a box does not name its side. BoxLooks turns opening times into lid and flight flags,
 * measured against the window from BoxWindow. LidLift and FlyGrowth shape the resulting movement,
 * and the last two functions map the phase to text.
 */
#include "overlay/games/BoxTimeline.h"

#include <algorithm>
#include <cmath>

double PrizeValue(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && !(s[i] >= '0' && s[i] <= '9')) ++i;
  if (i >= s.size()) return 1e12;
  double v = 0;
  // The scale also marks the decimal part: it becomes 0.1 at the first dot and shrinks tenfold per
  // digit. "1,250.5" therefore reads 1250 and then adds 5 * 0.1.
  double scale = 0;  // 0 while in the whole part
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      if (scale == 0) {
        v = v * 10 + (c - '0');
      } else {
        v += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else if (c == ' ' || c == ',') {
      continue;
    } else {
      // A second dot also ends here, since the scale is no longer 0, so "1.2.3" reads as 1.2.
      break;
    }
  }
  // A digit run long enough to overflow to infinity gets the same large value as a label without
  // digits.
  return std::isfinite(v) ? v : 1e12;
}

bool PrizeValueBefore(const PrizeRow& a, const PrizeRow& b) {
  double va = PrizeValue(a.label), vb = PrizeValue(b.label);
  if (va != vb) return va < vb;
  // Equal amounts fall back to the record order, which keeps the board's order settled.
  return a.order < b.order;
}

bool PrizeOrderBefore(const PrizeRow& a, const PrizeRow& b) { return a.order < b.order; }

PrizeBoard ArrangePrizes(const std::vector<PrizeRow>& rows) {
  PrizeBoard out;
  bool split = !rows.empty();
  for (const auto& r : rows) {
    // One row with any other column value switches the entire board to sorting by amount; an empty
    // board goes that way too.
    if (r.column != "0" && r.column != "1") split = false;
  }
  if (split) {
    for (const auto& r : rows) (r.column == "1" ? out.right : out.left).push_back(r);
    std::stable_sort(out.left.begin(), out.left.end(), PrizeOrderBefore);
    std::stable_sort(out.right.begin(), out.right.end(), PrizeOrderBefore);
    out.lookup = rows;
  } else {
    out.lookup = rows;
    std::stable_sort(out.lookup.begin(), out.lookup.end(), PrizeValueBefore);
    // An odd row goes to the left, so 5 prizes split into 3 and 2. PrizeIsHigh rounds its limit
    // the same way, and the two must stay in step.
    size_t half = (out.lookup.size() + 1) / 2;
    out.left.assign(out.lookup.begin(), out.lookup.begin() + static_cast<long>(half));
    out.right.assign(out.lookup.begin() + static_cast<long>(half), out.lookup.end());
  }
  return out;
}

bool PrizeIsHigh(const Cell& c, const std::vector<PrizeRow>& lookup) {
  if (c.side == "1") return true;
  if (c.side == "0") return false;
  size_t n = lookup.size();
  size_t lim = std::max<size_t>((n + 1) / 2, 1);
  for (size_t i = 0; i < n; ++i) {
    // The first row with the same label decides. With 5 prizes the limit is 3, so indexes 3 and 4
    // are high; a label not on the board counts as low.
    if (lookup[i].label == c.label) return i >= lim;
  }
  return false;
}

BoxTimes BoxWindow(double t1, double t2) {
  BoxTimes t;
  // The flight waits for 70% of the lid time, at most 1400 ms. The window then leaves 1800 ms to
  // grow, at least 1800 ms to hold and 1400 ms to shrink: t1 = 1000 gives d = 700 and w of at
  // least 5700.
  t.d = std::min(0.7 * t1, 1400.0);
  t.w = std::max(t.d + 1800 + 1800 + 1400, t1 + t2);
  return t;
}

std::vector<BoxLook> BoxLooks(const BoxPass& b, const std::vector<PrizeRow>& lookup, double now) {
  const BoxTimes tw = BoxWindow(b.t1, b.t2);
  const size_t n = b.cells.size();
  std::vector<BoxLook> out(n);
  // The final moment: the player's opened box with a time.
  double fin = 0;
  bool hasFin = false;
  for (const auto& c : b.cells) {
    // If several player boxes qualify, the last one in cell order sets the final moment.
    if (c.players && c.opened && c.openedAt > 0) {
      fin = c.openedAt;
      hasFin = true;
    }
  }
  std::vector<size_t> nearFin;
  if (hasFin) {
    for (size_t i = 0; i < n; ++i) {
      const Cell& c = b.cells[i];
      if (c.opened && c.openedAt > 0 && std::fabs(c.openedAt - fin) <= 80) nearFin.push_back(i);
    }
  }
  if (nearFin.size() >= 2) {
    for (size_t i : nearFin) {
      for (size_t j : nearFin) {
        if (b.cells[j].players) continue;
        if (b.cells[i].label == b.cells[j].label && std::fabs(b.cells[i].openedAt - b.cells[j].openedAt) <= 80) {
          // A shared box neither flies nor gets a plate in the pass below, so this mark must be
          // set before that loop.
          out[i].shared = true;
        }
      }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const Cell& c = b.cells[i];
    BoxLook& l = out[i];
    if (!c.opened) continue;
    l.elapsed = c.openedAt > 0 ? now - c.openedAt : b.t1 + b.t2;
    // A box opened without a time has no animation to follow, so its lid is fully lifted at once.
    l.lift = c.openedAt > 0 ? std::clamp(l.elapsed / b.t1, 0.0, 1.0) : 1.0;
    l.inWindow = c.openedAt > 0 && l.elapsed < tw.w;
    l.flying = c.openedAt > 0 && l.elapsed < tw.w && !c.label.empty() && !l.shared;
    // The plate takes over when the flight window has run out, so a box never has both.
    l.plate = !l.flying && l.elapsed >= tw.w && !l.shared && !c.label.empty();
    l.high = PrizeIsHigh(c, lookup);
  }
  return out;
}

double LidLift(double L, double ch) {
  // A damped cosine rises from 0, and the clamp cuts off its overshoot. At L = 1 with ch = 100 the
  // lift is about 27.8, just under the limit of 28.
  return std::clamp(1 - std::cos(7.2 * L) * std::exp(-4.4 * L), 0.0, 1.0) * 0.28 * ch;
}

double FlyGrowth(double E, const BoxTimes& t) {
  // With d = 1120 and w = 6120 the growth is 0 until 1120, reaches 1 at 2920, holds until 4720 and
  // returns to 0 at 6120.
  if (E < t.d + 1800) return Smoothstep(std::clamp((E - t.d) / 1800, 0.0, 1.0));
  if (E > t.w - 1400) return 1 - Smoothstep(std::clamp((E - (t.w - 1400)) / 1400, 0.0, 1.0));
  return 1;
}

std::string BoxStatusText(const BoxPass& b, bool paused) {
  // The pause wins over every phase, including those that otherwise have no status text.
  if (paused) return "Paused";
  const std::string& p = b.phase;
  if (p == "join") return "The host has the code";
  if (p == "choose") return "Pick Players Box";
  if (p == "ready") return "Players Box is set";
  if (p == "play") return "Pick a box";
  if (p == "opening") return "Opening";
  if (p == "dealwait") return "Offer coming";
  if (p == "offer") return "Accept or reject";
  if (p == "taken") return "Deal taken  \xC2\xB7  " + (b.won.empty() ? b.offer : b.won);
  if (p == "theirbox" || p == "final" || p == "results") return "";
  if (p == "swap") return "Last two  \xC2\xB7  swap or keep";
  if (p == "swapwait") return "Opening";
  return "Waiting for the player";
}

DealPanelText DealPanelFor(const BoxPass& b) {
  DealPanelText d;
  const std::string& p = b.phase;
  if (p == "offer") {
    d = {true, "THE OFFER", b.offer.empty() ? "-" : b.offer, "Accept or reject", true};
  } else if (p == "dealwait") {
    d = {true, "OFFER COMING", "", "", false};
  } else if (p == "taken") {
    d = {true, "DEAL TAKEN", b.won.empty() ? b.offer : b.won, "", true};
  } else if (p == "theirbox" || p == "final" || p == "results") {
    std::string title = "Box number";
    for (const auto& c : b.cells) {
      // Number 0 counts as no number, so the title then stays "Box number" alone.
      if (c.players && c.number != 0) {
        title += "  " + std::to_string(c.number);
        break;
      }
    }
    // The player's box value is preferred here, with the won amount as the fallback.
    d = {true, title, b.their.empty() ? b.won : b.their, "", true};
  }
  return d;
}
