#pragma once
// The limits an inspector's procedure sets for a survey, and the distances
// between counts that turn a change of value into a gradient.

#include <optional>

// The limits of one unit (mT, or MPa in stress mode); each one is optional.
struct ZoneLimits {
  std::optional<double> gradient;  // K limit, per mm (per count without a step)
  std::optional<double> upper;
  std::optional<double> lower;
  std::optional<double> change;  // the change between repeat surveys that counts
  // Whether any limit that gives a verdict is set.
  bool anySet() const { return gradient || upper || lower; }
  bool operator==(const ZoneLimits&) const = default;
};

// What the analysis needs to find zones: the distances and the limits of both
// units, of which the one in force is used (limits are never converted).
struct ZoneSettings {
  double step = 1.0;        // mm between counts along a scan
  double stepAcross = 1.0;  // mm between neighbouring runs of a map
  ZoneLimits mT;
  ZoneLimits MPa;
  const ZoneLimits& inForce(bool stressMode) const { return stressMode ? MPa : mT; }
  bool operator==(const ZoneSettings&) const = default;
};
