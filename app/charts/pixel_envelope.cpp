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
}

bool PointerCover::shows(const QPointF& c)
{
  if (!std::isfinite(c.x()) || !std::isfinite(c.y()) || m_area.isEmpty())
    return false;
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
  for (int y = y0; y <= y1; ++y) {
    const double dy = std::abs(c.y() - (y + 0.5));
    const size_t base = row(y);
    for (int x = x0; x <= x1; ++x) {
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
