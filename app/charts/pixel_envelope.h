#pragma once
// What a chart with more points than pixels needs to draw. A line through a
// million points crosses each pixel column hundreds of times; drawing the first,
// lowest, highest and last point of each run that falls into one column covers
// the same pixels. Pointers are drawn once per device pixel. The points
// themselves stay as they are: the reduction is made for each drawing, at the
// resolution of the device it draws on (screen, image or PDF).

#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QTransform>
#include <QVector>

#include <cstdint>
#include <limits>
#include <vector>

class QPainter;

namespace envelope {

// Off draws every point as given; tests and benchmarks compare the two.
void setEnabled(bool on);
bool enabled();

// From the painter's logical coordinates to the pixels of the device it draws
// on (for a raster with a device pixel ratio, its physical pixels).
QTransform deviceTransform(const QPainter& painter);

// A point that is not drawn but breaks the line there (kept as it is).
constexpr std::int64_t Break = std::numeric_limits<std::int64_t>::min();

// A point to draw: its index and column; `extreme` for the lowest or highest
// of a run that is neither its first nor its last. Drawing those on the
// column's middle makes the run's span one solid stroke, as the many crossing
// strokes of all its points are (at their own places a few antialiased strokes
// show streaks).
struct Kept {
  int index;
  std::int64_t column;
  bool extreme;
  bool operator==(const Kept&) const = default;
};

// The points to draw, in order: for each run of consecutive points in one
// column, the first, the lowest and the highest (in their own order) and the
// last. column(i) is the point's column or Break; value(i) its position across.
template <typename Column, typename Value>
std::vector<Kept> reduce(int count, Column column, Value value)
{
  std::vector<Kept> kept;
  int first = -1;
  int low = -1;
  int high = -1;
  int last = -1;
  double lowValue = 0.0;
  double highValue = 0.0;
  std::int64_t current = Break;
  auto flush = [&] {
    if (first < 0)
      return;
    const int a = low < high ? low : high;
    const int b = low < high ? high : low;
    for (int i : {first, a, b, last}) {
      if (kept.empty() || kept.back().index < i)
        kept.push_back({i, current, i != first && i != last});
    }
    first = -1;
  };
  for (int i = 0; i < count; ++i) {
    const std::int64_t c = column(i);
    if (c != current || first < 0) {
      flush();
      current = c;
      if (c == Break) {
        kept.push_back({i, Break, false});
        continue;
      }
      first = low = high = last = i;
      lowValue = highValue = value(i);
      continue;
    }
    const double v = value(i);
    if (v < lowValue) {
      low = i;
      lowValue = v;
    }
    if (v > highValue) {
      high = i;
      highValue = v;
    }
    last = i;
  }
  flush();
  return kept;
}

// Device pixels already drawn on, inside a rectangle of the device.
class PixelSet {
 public:
  explicit PixelSet(const QRect& deviceArea);
  // True the first time a device point's pixel is offered; false after that
  // and outside the area.
  bool take(const QPointF& devicePoint);

 private:
  QRect m_area;
  std::vector<bool> m_taken;
};

// Pointers hidden whole under the pointers drawn after them are left out: in a
// dense cloud only the top ones show. A pointer is a diamond of opaque colours:
// it touches pixels up to `reach` device pixels from its centre (half its
// diagonal plus its outline) and paints over those within `solid` (its filled
// inside). Pointers are offered from the last drawn back to the first; nothing
// outside deviceArea (the clip) shows.
class PointerCover {
 public:
  PointerCover(const QRect& deviceArea, double reach, double solid);
  // True when some pixel the pointer touches is not yet under an opaque pixel
  // of a pointer drawn later; its own fully covered pixels then hide those below.
  bool shows(const QPointF& deviceCentre);

 private:
  bool showsOnWholePixel(int x, int y);

  QRect m_area;
  double m_reach;
  double m_solid;
  std::vector<bool> m_covered;
  // For a centre on a whole pixel (the screen's case) the pixels it touches
  // and those it covers whole are the same offsets every time: the nearest first.
  std::vector<QPoint> m_touched;
  std::vector<QPoint> m_solidly;
};

// Which of the diamond pointers centred at `centres` (logical coordinates, in
// drawing order) to draw inside `clip`: one per device pixel, and when their
// colours are opaque none that the later ones hide whole. `width` is the
// diamond's diagonal, its outline one logical pixel wide. Ascending indices.
std::vector<int> visiblePointers(const QVector<QPointF>& centres, const QTransform& device,
                                 const QRectF& clip, double width, bool opaque);

// Diamonds of half diagonal w at the centres as one path (for vector output:
// thousands of separate shapes make a PDF slow to write and to show). Each is
// four corners and a close, the shortest a PDF writes it.
QPainterPath diamonds(const QVector<QPointF>& centres, double w);

}  // namespace envelope
