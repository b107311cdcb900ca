#pragma once
// What the user chose that changes what is computed and shown: the Math and 3D
// options, the stress item in force, the view on display and the custom map
// grid. The measurement document keeps one of these; the analysis reads it.

#include "analysis/stress_law.h"
#include "analysis/zone_limits.h"

// The eight items of the View menu, in their menu order (the order is what the
// settings file stores as the page, 1..8).
enum class ViewKind {
  Linear,
  Circular,
  Contour3x12,
  Contour6x12,
  Surface3x12,
  Surface6x12,
  ContourCustom,
  SurfaceCustom,
};
inline constexpr int ViewKindCount = 8;

// The custom map grid: X columns by Y lines, dX and dY apart.
struct CustomGrid {
  int x = 12;
  int y = 6;
  int dx = 1;
  int dy = 1;
  bool operator==(const CustomGrid&) const = default;
};

struct MeasurementOptions {
  bool removeTrend = false;      // Math > "Remove the trend"
  bool stress = false;           // Math > "Convert to stress (MPa)"
  StressLaw law;                 // the applied stress item
  bool transpose = false;        // 3D > "Transpose grid"
  bool linesByRecord = false;    // 3D > "Lines by record"
  bool arrangeByRecord = false;  // Linear > "Arrange by record"
  ViewKind view = ViewKind::Linear;
  CustomGrid grid;
  // The step between counts and the limits of the survey, for the zones.
  ZoneSettings zones;
};
