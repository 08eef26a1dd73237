// The seven TV words that the local server may replace per frame.
#pragma once

#include <string>

struct UiWords {
  std::string called = "Called";
  std::string paused = "Paused for Claim Check";
  std::string from = "From";
  std::string winner = "WINNER";
  std::string winners = "WINNERS";
  std::string round = "ROUND WINNERS";
  std::string pause = "Paused";
};

// The current words: defaults from load on; reset and overridden by the
// composer at the start of every paint. One set per painter thread, so two
// renderers painting at once each keep their own words.
extern thread_local UiWords gUi;
