#include "plugin/FeaturedClock.h"

#include <algorithm>

float StillFeaturedAge(FeaturedClock& clock, double now, float hold) {
  const float age = static_cast<float>(now - clock.at);
  // Room for one late poll before the server counts as holding the message.
  const float grace = std::min(0.5f, 0.25f * hold);
  if (!clock.held && age >= hold + grace) {
    clock.held = true;
    clock.at = now;
    return 0;
  }
  if (!clock.held) return std::min(age, std::max(hold - 0.05f, 0.0f));
  // Whole on the TV: short of the last part of the hold, where it flies out.
  const float stay = std::max(hold - std::min(0.34f * hold, 0.95f) - 0.05f, 0.0f);
  if (age <= stay) return age;
  clock.at = now - stay;
  return stay;
}
