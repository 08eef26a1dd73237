#pragma once
// The age at which the TV shows a featured message that the server still
// features. Its hold runs on the plug-in's own clock; near the end the card
// flies back into the chat. While the server keeps featuring it just past its
// time (the next poll is on its way) the age rests at the end of the hold.
// When the server keeps it clearly longer (the DJ's hold), the card comes back
// in whole and stays, and its way out starts from there once the server lets
// it go. Pure: the caller's clock.
struct FeaturedClock {
  double at = 0;      // when the message was first seen, on the caller's clock
  bool held = false;  // the server keeps it past its time
};

// Age to show at `now` for a hold of `hold` seconds while the server still
// features the message; may move `at` and set `held`.
float StillFeaturedAge(FeaturedClock& clock, double now, float hold);
