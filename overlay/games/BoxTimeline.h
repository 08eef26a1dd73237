// The open-the-box screen's board order and box animation as plain functions.
#pragma once

#include "overlay/games/GameRecords.h"

#include <string>
#include <vector>

// The first number in a prize label (digits, one "." for decimals, spaces and
// "," inside the number skipped); 1e12 for a label without a digit.
double PrizeValue(const std::string& label);
bool PrizeValueBefore(const PrizeRow& a, const PrizeRow& b);
bool PrizeOrderBefore(const PrizeRow& a, const PrizeRow& b);

// The two columns of the prize board and the list in which a box's side is
// looked up (value order when sorted by value, record order when split).
struct PrizeBoard {
  std::vector<PrizeRow> left, right, lookup;
};
PrizeBoard ArrangePrizes(const std::vector<PrizeRow>& rows);

// A box's prize is high ("1"), low ("0"), else decided from the board.
bool PrizeIsHigh(const Cell& c, const std::vector<PrizeRow>& lookup);

inline double Smoothstep(double u) { return (3 - 2 * u) * u * u; }

struct BoxTimes {
  double d = 1120;  // fly delay
  double w = 6120;  // fly window
};
BoxTimes BoxWindow(double t1, double t2);

// Per box, what the grid draws at nowMs.
struct BoxLook {
  double elapsed = 0;  // ms since opened
  double lift = 0;     // 0..1
  bool shared = false;
  bool flying = false;
  bool plate = false;
  bool high = false;
  bool inWindow = false;
};
std::vector<BoxLook> BoxLooks(const BoxPass& b, const std::vector<PrizeRow>& lookup, double nowMs);

// The lid's lift in card pixels for a lift fraction L and cell height ch.
double LidLift(double L, double ch);

// The flying card's growth 0..1 at elapsed E.
double FlyGrowth(double E, const BoxTimes& t);

// The status line under the header for a box step.
std::string BoxStatusText(const BoxPass& b, bool paused);

// The deal panel for a box step; shown false when the step has none.
struct DealPanelText {
  bool shown = false;
  std::string title, value, sub;
  bool emphasis = false;
};
DealPanelText DealPanelFor(const BoxPass& b);
