#include "charts/polar_series_plot.h"

#include "charts/chart_series.h"
#include "charts/pixel_envelope.h"

#include <qcustomplot.h>

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

class PolarSeriesLayer : public QCPLayerable {
 public:
  PolarSeriesLayer(QCPPolarAxisAngular* axis, const ChartSeries* series)
      : QCPLayerable(axis->parentPlot(), QStringLiteral("main")), m_axis(axis), m_series(series)
  {
  }

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override
  {
    applyAntialiasingHint(painter, mAntialiased, QCP::aePlottables);
  }

  QRect clipRect() const override { return m_axis ? m_axis->rect() : QRect(); }

  void draw(QCPPainter* painter) override
  {
    if (!m_axis)
      return;
    QVector<int> drawn;  // the points that are not null, in order
    drawn.reserve(m_series->count());
    for (int i = 0; i < m_series->count(); ++i) {
      if (!m_series->isNull(i))
        drawn.append(i);
    }
    const QTransform device = envelope::deviceTransform(*painter);
    QPainterPath circle;
    circle.addEllipse(m_axis->center(), m_axis->radius() + 1.0, m_axis->radius() + 1.0);
    painter->setClipPath(circle, Qt::IntersectClip);
    const QPen pen(m_series->color(), 1, m_series->isDotted() ? Qt::DotLine : Qt::SolidLine);
    if (drawn.size() >= 2 && m_series->kind() == ChartSeries::Kind::Polar) {
      const QVector<QPointF> outline = pixels(polygonToDraw(drawn, device), device);
      painter->setPen(pen);
      painter->setBrush(Qt::NoBrush);
      painter->drawPolygon(outline.constData(), static_cast<int>(outline.size()));
    }
    if (!m_series->pointerVisible())
      return;
    const QCPScatterStyle style(QCPScatterStyle::ssDiamond, QPen(m_series->pointerOutline(), 1),
                                QBrush(m_series->pointerFill()),
                                2.0 * m_series->pointerSize() + 1.0);
    style.applyTo(painter, pen);
    const QVector<QPointF> spots =
        pointersToDraw(pixels(coordinates(drawn), device), device, style.size());
    if (painter->modes().testFlag(QCPPainter::pmVectorized) && envelope::enabled())
      drawAsOnePath(painter, spots, style.size() / 2.0);
    else
      for (const QPointF& p : spots)
        style.drawShape(painter, p);
  }

 private:
  // Device pixels along the outer circle: the angular columns of the envelope.
  double columns(const QTransform& device) const
  {
    const double scale = std::sqrt(std::abs(device.determinant()));
    return std::max(8.0, std::ceil(2.0 * std::numbers::pi * (m_axis->radius() + 2.0) * scale));
  }

  // The (angle, radius) of points by index.
  QVector<QPointF> coordinates(const QVector<int>& indices) const
  {
    QVector<QPointF> out;
    out.reserve(indices.size());
    for (int i : indices)
      out.append(QPointF(m_series->x(i), m_series->y(i)));
    return out;
  }

  // (angle, radius) to pixels: the axis' own conversion done for many points
  // at once. With the envelope the directions come from a table at a sixteenth
  // of a device pixel around the circle: a sine and a cosine for each of a
  // million points cost more than all the rest of the drawing.
  QVector<QPointF> pixels(const QVector<QPointF>& coords, const QTransform& device) const
  {
    const QPointF centre = m_axis->center();
    const QCPPolarAxisRadial* radial = m_axis->radialAxis();
    const bool table = envelope::enabled() && coords.size() > 4096;
    const auto steps = static_cast<qsizetype>(std::min(16.0 * columns(device), 1.0e7));
    QVector<QPointF> directions(table ? steps : 0);
    for (qsizetype k = 0; k < directions.size(); ++k) {
      const double t = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(steps);
      directions[k] = QPointF(std::cos(t), std::sin(t));
    }
    QVector<QPointF> out;
    out.reserve(coords.size());
    for (const QPointF& c : coords) {
      const double angle = m_axis->coordToAngleRad(c.x());
      const double radius = radial->coordToRadius(c.y());
      QPointF direction;
      if (table) {
        const double turn = angle / (2.0 * std::numbers::pi);
        const double step = std::round((turn - std::floor(turn)) * static_cast<double>(steps));
        direction = std::isfinite(step) ? directions[static_cast<qsizetype>(step) % steps]
                                        : QPointF(qQNaN(), qQNaN());
      } else {
        direction = QPointF(std::cos(angle), std::sin(angle));
      }
      out.append(centre + direction * radius);
    }
    return out;
  }

  // Around the circle the device pixels form angular columns; a run of points
  // in one column is drawn as its first, innermost, outermost and last point.
  // The charts scale alike in both directions, so the columns and the order
  // along them follow from the angle and the radius themselves. A point outside
  // the radius range lands elsewhere and is kept as it is.
  QVector<QPointF> polygonToDraw(const QVector<int>& drawn, const QTransform& device) const
  {
    if (!envelope::enabled())
      return coordinates(drawn);
    const double count = columns(device);
    const QCPRange radii = m_axis->radialAxis()->range();
    const std::vector<envelope::Kept> kept = envelope::reduce(
        static_cast<int>(drawn.size()),
        [&](int k) {
          const int i = drawn[k];
          const double r = m_series->y(i);
          if (!(r >= radii.lower && r <= radii.upper))
            return envelope::Break;
          const double turn = m_axis->coordToAngleRad(m_series->x(i)) / (2.0 * std::numbers::pi);
          const double column = std::floor((turn - std::floor(turn)) * count);
          return std::isfinite(column) ? static_cast<std::int64_t>(column) : envelope::Break;
        },
        [&](int k) { return m_series->y(drawn[k]); });
    QVector<QPointF> out;
    out.reserve(static_cast<qsizetype>(kept.size()));
    for (const envelope::Kept& k : kept) {
      const int i = drawn[k.index];
      const double middle = (static_cast<double>(k.column) + 0.5) / count * 2.0 * std::numbers::pi;
      out.append(
          QPointF(k.extreme ? m_axis->angleRadToCoord(middle) : m_series->x(i), m_series->y(i)));
    }
    return out;
  }

  QVector<QPointF> pointersToDraw(const QVector<QPointF>& points, const QTransform& device,
                                  double width) const
  {
    if (!envelope::enabled())
      return points;
    const double r = m_axis->radius() + 1.0;
    const QRectF clip(m_axis->center() - QPointF(r, r), QSizeF(2.0 * r, 2.0 * r));
    const bool opaque =
        m_series->pointerFill().alpha() == 255 && m_series->pointerOutline().alpha() == 255;
    QVector<QPointF> spots;
    for (int i : envelope::visiblePointers(points, device, clip, width, opaque))
      spots.append(points[i]);
    return spots;
  }

  // Vector output gets the diamonds as one path: thousands of separate shapes
  // make a PDF slow to write and to show.
  static void drawAsOnePath(QCPPainter* painter, const QVector<QPointF>& spots, double w)
  {
    painter->drawPath(envelope::diamonds(spots, w));
  }

  QPointer<QCPPolarAxisAngular> m_axis;
  const ChartSeries* m_series;
};

PolarSeriesPlot::PolarSeriesPlot(QCPPolarAxisAngular* axis) : m_axis(axis) {}

PolarSeriesPlot::~PolarSeriesPlot()
{
  delete m_layer.data();
}

void PolarSeriesPlot::attach(const ChartSeries* series)
{
  SeriesPlot::attach(series);
  m_layer = new PolarSeriesLayer(m_axis, series);
}

void PolarSeriesPlot::restyle()
{
  if (m_layer)
    m_layer->setVisible(series()->isActive());
}

QPointF PolarSeriesPlot::toPixel(double angle, double radius) const
{
  return m_axis ? m_axis->coordToPixel(angle, radius) : QPointF();
}

void PolarSeriesPlot::requestReplot()
{
  if (m_axis)
    m_axis->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
}
