// The moving parts of the game screens as plain functions of time: the race,
// the wheel spin, the place countdown and pins, and the ranking places.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

// Race time from 0 to 1 at nowMs for the race phase q.
double RaceTime(double nowMs, double startMs, double lengthMs, const std::string& q);

// Where a runner stands (0 start, 1 finish line) at race time t; k is its
// finishing position, n the number of runners, seed its wobble seed.
double RunnerPosition(double t, int k, int n, double seed);

// "Winner", "2nd Place", "3rd Place", "4th Place", ...
std::string RacePlaceText(int position);

// The wheel's easing: 90 % of the turn at constant speed in the first 82 % of
// the time, then a cubic ease-out.
double WheelEase(double u);

// Rotation in degrees, 0..360, of a wheel turning from a0 to a1 at eased
// progress e.
double WheelRotation(double a0, double a1, double e);

// Index of the wedge under the pointer (straight up, 270 degrees) for a
// rotation rho and n wedges.
int WedgeUnderPointer(double rho, int n);

// Longitude brought into -180..180 (without looping on huge values).
double WrapLongitude(double lon);

// The ranking panel's distance text of v km.
std::string PlaceDistanceText(double km);

// The smoothed place countdown: re-anchors on the server's value when the
// local clock differs by more than 0.45 s; returns the seconds to show.
double PlaceCountdown(double& deadlineMs, float& anchorSec, double remain, double nowMs);

// One pin as the map shows it after easing.
struct EasedPin {
  std::string owner;
  double lat = 0, lon = 0;
};

// Moves every pin a fraction f of its way from the position of the last map
// paint (kept in eases, keyed by owner + "#" + index) and replaces eases with
// the new positions. A pin further than 12 degrees away (longitude measured the
// short way round) jumps; a glide across the 180th meridian takes the short way.
// Map is any map from std::string to a value with lat, lon and set members.
template <typename Map, typename PinList>
std::vector<EasedPin> EasePins(Map& eases, const PinList& pins, double f) {
  Map next;
  std::vector<EasedPin> shown;
  shown.reserve(pins.size());
  size_t i = 0;
  for (const auto& p : pins) {
    std::string key = p.owner + "#" + std::to_string(i++);
    double lat = p.lat, lon = p.lon;
    auto it = eases.find(key);
    if (it != eases.end() && it->second.set) {
      double lat0 = it->second.lat, lon0 = it->second.lon;
      double dLat = lat - lat0;
      double dLon = lon - lon0;
      double way = std::fabs(WrapLongitude(dLon));
      if (!(std::fabs(dLat) > 12 || way > 12)) {
        // Short way round: the difference taken into -180..180.
        double d = WrapLongitude(dLon);
        lat = lat0 + f * dLat;
        lon = WrapLongitude(lon0 + f * d);
      }
    }
    auto& e = next[key];
    e.lat = lat;
    e.lon = lon;
    e.set = true;
    shown.push_back({p.owner, lat, lon});
  }
  eases = std::move(next);
  return shown;
}

// Places of a ranked list with ties: a row with the integer score of the row
// before keeps its place, else it takes offset + index + 1.
std::vector<int> RankPlaces(const std::vector<int>& scores, int offset);
