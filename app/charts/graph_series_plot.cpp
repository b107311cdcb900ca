#include "charts/graph_series_plot.h"

#include "charts/chart_series.h"
#include "charts/pixel_envelope.h"
#include "common/formats.h"

#include <qcustomplot.h>

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Pointer sizes are half-widths: a size 2 diamond spans 5 pixels.
double diamondWidth(int size)
{
  return 2.0 * size + 1.0;
}

// A graph that draws what the device can show: each pointer pixel once, and
// for a line with more points than pixel columns its envelope (100 000 dots
// across a thousand pixels land mostly on top of each other, and drawing every
// one of them is what made a full-file redraw slow).
class DotGraph : public QCPGraph {
 public:
  using QCPGraph::QCPGraph;

 protected:
  void draw(QCPPainter* painter) override
  {
    m_device = envelope::deviceTransform(*painter);
    QCPGraph::draw(painter);
  }

  void getOptimizedLineData(QVector<QCPGraphData>* lineData,
                            const QCPGraphDataContainer::const_iterator& begin,
                            const QCPGraphDataContainer::const_iterator& end) const override
  {
    const int n = static_cast<int>(end - begin);
    if (!envelope::enabled()) {
      lineData->resize(n);
      std::copy(begin, end, lineData->begin());
      return;
    }
    const QCPAxis* key = keyAxis();
    const bool across = key->orientation() == Qt::Horizontal;
    const double scale = across ? m_device.m11() : m_device.m22();
    const double shift = across ? m_device.dx() : m_device.dy();
    const std::vector<envelope::Kept> kept = envelope::reduce(
        n,
        [&](int i) {
          const QCPGraphData& d = *(begin + i);
          if (qIsNaN(d.value))
            return envelope::Break;
          const double px = std::floor(key->coordToPixel(d.key) * scale + shift);
          return std::isfinite(px) ? static_cast<std::int64_t>(px) : envelope::Break;
        },
        [&](int i) { return (begin + i)->value; });
    lineData->resize(static_cast<qsizetype>(kept.size()));
    for (size_t j = 0; j < kept.size(); ++j) {
      QCPGraphData d = *(begin + kept[j].index);
      if (kept[j].extreme)
        d.key = key->pixelToCoord((static_cast<double>(kept[j].column) + 0.5 - shift) / scale);
      (*lineData)[static_cast<qsizetype>(j)] = d;
    }
  }

  // Every point in range: the pointers are thinned to one per pixel when drawn.
  void getOptimizedScatterData(QVector<QCPGraphData>* scatterData,
                               QCPGraphDataContainer::const_iterator begin,
                               QCPGraphDataContainer::const_iterator end) const override
  {
    scatterData->resize(static_cast<qsizetype>(end - begin));
    std::copy(begin, end, scatterData->begin());
  }

  void drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& scatters,
                       const QCPScatterStyle& style) const override
  {
    const QVector<QPoint> spots = spotsToDraw(scatters, style);
    if (painter->modes().testFlag(QCPPainter::pmVectorized))
      drawAsOnePath(painter, spots, style);
    else
      stamp(painter, spots, style);
  }

 private:
  // Pointers sit on whole pixels inside the plot area; of many, those that
  // show on the device (see envelope::visiblePointers), in drawing order.
  QVector<QPoint> spotsToDraw(const QVector<QPointF>& scatters, const QCPScatterStyle& style) const
  {
    const QRect area = clipRect().adjusted(0, 0, 1, 1);
    QVector<QPointF> centres;
    centres.reserve(scatters.size());
    for (const QPointF& p : scatters) {
      const QPoint px = numfmt::nearestPoint(p);
      if (area.contains(px))
        centres.append(QPointF(px));
    }
    QVector<QPoint> spots;
    spots.reserve(centres.size());
    if (!envelope::enabled()) {
      for (const QPointF& c : centres)
        spots.append(c.toPoint());
      return spots;
    }
    const bool opaque = style.shape() == QCPScatterStyle::ssDiamond &&
                        style.brush().color().alpha() == 255 && style.pen().color().alpha() == 255;
    for (int i :
         envelope::visiblePointers(centres, m_device, QRectF(clipRect()), style.size(), opaque))
      spots.append(centres[i].toPoint());
    return spots;
  }

  // On screen and in bitmaps one pointer is drawn once and copied.
  void stamp(QCPPainter* painter, const QVector<QPoint>& spots, const QCPScatterStyle& style) const
  {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap pointer = pointerPixmap(style, ratio);
    const int centre = pointerSide(style) / 2;  // whole pixels keep the stamps sharp
    const QPoint half(centre, centre);
    for (const QPoint& p : spots)
      painter->drawPixmap(p - half, pointer);
  }

  // Vector output gets the diamonds as one path: a PDF with thousands of
  // separate shapes took seconds to write.
  void drawAsOnePath(QCPPainter* painter, const QVector<QPoint>& spots,
                     const QCPScatterStyle& style) const
  {
    applyScattersAntialiasingHint(painter);
    style.applyTo(painter, mPen);
    if (style.shape() != QCPScatterStyle::ssDiamond) {
      for (const QPoint& p : spots)
        style.drawShape(painter, p);
      return;
    }
    QVector<QPointF> centres;
    centres.reserve(spots.size());
    for (const QPoint& p : spots)
      centres.append(QPointF(p));
    painter->drawPath(envelope::diamonds(centres, style.size() / 2.0));
  }

  static int pointerSide(const QCPScatterStyle& style)
  {
    return static_cast<int>(std::ceil(style.size())) + 3;
  }

  QPixmap pointerPixmap(const QCPScatterStyle& style, qreal ratio) const
  {
    const int side = pointerSide(style);
    QPixmap pm(static_cast<int>(std::ceil(side * ratio)),
               static_cast<int>(std::ceil(side * ratio)));
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QCPPainter p(&pm);
    applyScattersAntialiasingHint(&p);
    style.applyTo(&p, mPen);
    const int centre = side / 2;
    style.drawShape(&p, centre, centre);
    return pm;
  }

  QTransform m_device;
};

}  // namespace

GraphSeriesPlot::GraphSeriesPlot(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : m_graph(new DotGraph(keyAxis, valueAxis))
{
}

GraphSeriesPlot::~GraphSeriesPlot()
{
  if (m_graph)
    m_graph->parentPlot()->removePlottable(m_graph);
}

void GraphSeriesPlot::appended(double x, double y, bool null)
{
  m_graph->addData(x, null ? qQNaN() : y);
}

void GraphSeriesPlot::reload()
{
  const ChartSeries& s = *series();
  QVector<QCPGraphData> data(s.count());
  for (int i = 0; i < s.count(); ++i)
    data[i] = QCPGraphData(s.x(i), s.isNull(i) ? qQNaN() : s.y(i));
  const bool sorted = std::is_sorted(data.cbegin(), data.cend(), qcpLessThanSortKey<QCPGraphData>);
  m_graph->data()->set(data, sorted);
}

void GraphSeriesPlot::restyle()
{
  const ChartSeries& s = *series();
  m_graph->setVisible(s.isActive());
  m_graph->setPen(QPen(s.color(), 1, s.isDotted() ? Qt::DotLine : Qt::SolidLine));
  m_graph->setLineStyle(s.kind() == ChartSeries::Kind::Point ? QCPGraph::lsNone : QCPGraph::lsLine);
  if (s.pointerVisible()) {
    m_graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDiamond,
                                             QPen(s.pointerOutline(), 1), QBrush(s.pointerFill()),
                                             diamondWidth(s.pointerSize())));
  } else {
    m_graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
  }
}

QPointF GraphSeriesPlot::toPixel(double x, double y) const
{
  return {m_graph->keyAxis()->coordToPixel(x), m_graph->valueAxis()->coordToPixel(y)};
}

void GraphSeriesPlot::requestReplot()
{
  m_graph->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
}

QCPAbstractPlottable* GraphSeriesPlot::plottable() const
{
  return m_graph;
}
