#include "charts/pixel_envelope.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace envelope {

namespace {
bool g_enabled = true;
}

void setEnabled(bool on)
{
  g_enabled = on;
}

bool enabled()
{
  return g_enabled;
}

QTransform deviceTransform(const QPainter& painter)
{
  // The painter's device transform already holds a raster's device pixel ratio.
  return painter.deviceTransform();
}

PixelSet::PixelSet(const QRect& deviceArea)
    : m_area(deviceArea),
      m_taken(deviceArea.isEmpty() ? 0
                                   : static_cast<size_t>(deviceArea.width()) *
                                         static_cast<size_t>(deviceArea.height()))
{
}

bool PixelSet::take(const QPointF& devicePoint)
{
  if (!std::isfinite(devicePoint.x()) || !std::isfinite(devicePoint.y()))
    return false;
  const double fx = std::floor(devicePoint.x());
  const double fy = std::floor(devicePoint.y());
  if (fx < m_area.left() || fx > m_area.right() || fy < m_area.top() || fy > m_area.bottom())
    return false;
  const size_t cell = static_cast<size_t>(fy - m_area.top()) * static_cast<size_t>(m_area.width()) +
                      static_cast<size_t>(fx - m_area.left());
  if (m_taken[cell])
    return false;
  m_taken[cell] = true;
  return true;
}

PointerCover::PointerCover(const QRect& deviceArea, double reach, double solid)
    : m_area(deviceArea),
      m_reach(reach),
      m_solid(solid),
      m_covered(deviceArea.isEmpty() ? 0
                                     : static_cast<size_t>(deviceArea.width()) *
                                           static_cast<size_t>(deviceArea.height()))
{
  // The same tests as in shows() below, for a centre at a pixel's corner.
  const int r = static_cast<int>(std::ceil(reach)) + 2;
  for (int oy = -r; oy <= r; ++oy) {
    for (int ox = -r; ox <= r; ++ox) {
      const double d = std::abs(ox + 0.5) + std::abs(oy + 0.5);
      if (d < reach + 0.5)
        m_touched.emplace_back(ox, oy);
      if (d + 1.0 <= solid)
        m_solidly.emplace_back(ox, oy);
    }
  }
  auto nearer = [](const QPoint& a, const QPoint& b) {
    return std::abs(a.x() * 2 + 1) + std::abs(a.y() * 2 + 1) <
           std::abs(b.x() * 2 + 1) + std::abs(b.y() * 2 + 1);
  };
  std::stable_sort(m_touched.begin(), m_touched.end(), nearer);
}

bool PointerCover::showsOnWholePixel(int x, int y)
{
  const size_t width = static_cast<size_t>(m_area.width());
  auto at = [&](const QPoint& o) {
    return static_cast<size_t>(y + o.y() - m_area.top()) * width +
           static_cast<size_t>(x + o.x() - m_area.left());
  };
  auto inside = [&](const QPoint& o) { return m_area.contains(x + o.x(), y + o.y()); };
  const bool visible = std::any_of(m_touched.begin(), m_touched.end(),
                                   [&](const QPoint& o) { return inside(o) && !m_covered[at(o)]; });
  if (!visible)
    return false;
  for (const QPoint& o : m_solidly)
    if (inside(o))
      m_covered[at(o)] = true;
  return true;
}

bool PointerCover::shows(const QPointF& c)
{
  if (!std::isfinite(c.x()) || !std::isfinite(c.y()) || m_area.isEmpty())
    return false;
  constexpr double Far = 1 << 30;
  if (c.x() == std::floor(c.x()) && c.y() == std::floor(c.y()) && std::abs(c.x()) < Far &&
      std::abs(c.y()) < Far)
    return showsOnWholePixel(static_cast<int>(c.x()), static_cast<int>(c.y()));
  // Only pixels inside the area can show. A pixel's farthest point lies one L1
  // unit beyond its centre's distance from the diamond's centre; a pixel whose
  // centre lies half a unit beyond the reach is covered by an eighth at most,
  // which antialiasing shows as a faint tint at best.
  const int x0 = std::max(m_area.left(), static_cast<int>(std::floor(c.x() - m_reach - 1.0)));
  const int x1 = std::min(m_area.right(), static_cast<int>(std::floor(c.x() + m_reach + 1.0)));
  const int y0 = std::max(m_area.top(), static_cast<int>(std::floor(c.y() - m_reach - 1.0)));
  const int y1 = std::min(m_area.bottom(), static_cast<int>(std::floor(c.y() + m_reach + 1.0)));
  const size_t width = static_cast<size_t>(m_area.width());
  auto row = [&](int y) { return static_cast<size_t>(y - m_area.top()) * width - m_area.left(); };
  bool visible = false;
  for (int y = y0; y <= y1 && !visible; ++y) {
    const double dy = std::abs(c.y() - (y + 0.5));
    const size_t base = row(y);
    for (int x = x0; x <= x1; ++x) {
      if (std::abs(c.x() - (x + 0.5)) + dy < m_reach + 0.5 && !m_covered[base + x]) {
        visible = true;
        break;
      }
    }
  }
  if (!visible)
    return false;
  // A pixel covered whole has its centre within solid - 1 of the centre on
  // each axis: a smaller square than the one searched above.
  const double s = m_solid - 1.0;
  const int sx0 = std::max(m_area.left(), static_cast<int>(std::floor(c.x() - s - 0.5)));
  const int sx1 = std::min(m_area.right(), static_cast<int>(std::floor(c.x() + s - 0.5)));
  const int sy0 = std::max(m_area.top(), static_cast<int>(std::floor(c.y() - s - 0.5)));
  const int sy1 = std::min(m_area.bottom(), static_cast<int>(std::floor(c.y() + s - 0.5)));
  for (int y = sy0; y <= sy1; ++y) {
    const double dy = std::abs(c.y() - (y + 0.5));
    const size_t base = row(y);
    for (int x = sx0; x <= sx1; ++x) {
      if (std::abs(c.x() - (x + 0.5)) + dy + 1.0 <= m_solid)
        m_covered[base + x] = true;
    }
  }
  return true;
}

std::vector<int> visiblePointers(const QVector<QPointF>& centres, const QTransform& device,
                                 const QRectF& clip, double width, bool opaque)
{
  const QRect area = device.mapRect(clip).toAlignedRect();
  const double scale = std::sqrt(std::abs(device.determinant()));
  PixelSet taken(area);
  // The outline (one logical pixel, centred on the edge) reaches 0.71 beyond
  // the diamond's edges in L1 terms and, bevelled, 0.35 beyond its corners.
  PointerCover cover(area, (width / 2.0 + 0.71) * scale, (width / 2.0 + 0.35) * scale);
  std::vector<int> kept;
  for (qsizetype i = centres.size() - 1; i >= 0; --i) {
    const QPointF c = device.map(centres[i]);
    if (!taken.take(c))
      continue;
    if (opaque && !cover.shows(c))
      continue;
    kept.push_back(static_cast<int>(i));
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

QPainterPath diamonds(const QVector<QPointF>& centres, double w)
{
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.reserve(static_cast<int>(centres.size()) * 5);
  for (const QPointF& c : centres) {
    path.moveTo(c.x() - w, c.y());
    path.lineTo(c.x(), c.y() - w);
    path.lineTo(c.x() + w, c.y());
    path.lineTo(c.x(), c.y() + w);
    path.closeSubpath();
  }
  return path;
}

}  // namespace envelope
