/*
 * Builds a rectangular chart on QCustomPlot, with a bottom and a left axis, each mirrored by an
 * unlabelled top or right axis that shares its ticker and range. Axis changes go to the
 * QCustomPlot axes and schedule a replot. Before each replot, prepareReplot reads the laid-out
 * plot area and lets each ticker widen its step so that tick labels do not touch. Two extra
 * layerables draw the shaded bands just above the background and the level lines above the series;
 * both read the chart's lists at draw time. zoomToRect turns a pixel rectangle into axis ranges
 * through pixelToValue.
 */
#include "charts/linear_chart.h"

#include "charts/chart_ticker.h"
#include "charts/graph_series_plot.h"
#include "common/formats.h"

#include <qcustomplot.h>

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

QPen gridPen()
{
  // Width 0 is Qt's cosmetic pen: one device pixel at any zoom.
  return QPen(QColor(192, 192, 192), 0, Qt::DotLine);
}

QFont tickFont()
{
  QFont f;
  f.setPointSize(8);
  return f;
}

void styleAxis(QCPAxis* axis, bool labels)
{
  axis->setVisible(true);
  axis->setTickLabels(labels);
  axis->setTickLabelFont(tickFont());
  axis->setTickLabelPadding(3);
  // Ticks point into the plot only (inside 4, outside 0).
  axis->setTickLength(4, 0);
  axis->setSubTickLength(2, 0);
  axis->grid()->setPen(gridPen());
  axis->grid()->setSubGridVisible(false);
  axis->grid()->setZeroLinePen(Qt::NoPen);
}

}  // namespace

class LinearChart::Axis : public ChartAxis {
 public:
  // One ticker serves both the axis and its mirror, so the box's ticks line up. applyAll runs last
  // because the apply overrides use m_ticker and both axes.
  Axis(LinearChart* chart, QCPAxis* axis, QCPAxis* mirror, double min, double max, double step)
      : ChartAxis(min, max, step),
        m_chart(chart),
        m_axis(axis),
        m_mirror(mirror),
        m_ticker(QSharedPointer<ChartTicker>::create())
  {
    m_axis->setTicker(m_ticker);
    m_mirror->setTicker(m_ticker);
    m_mirror->grid()->setVisible(false);
    applyAll();
  }

  double valueToPixel(double v) const override
  {
    const QRect r = m_chart->plotArea();
    const QCPRange range = m_axis->range();
    // f is the value's fraction of the range. For the range 0..100 on a plot with left 10 and
    // width 400, the value 25 maps to 10 + 0.25 * 400 = 110. Vertical axes count up from the
    // bottom, because pixel y grows downward.
    const double f = (v - range.lower) / range.size();
    return horizontal() ? r.left() + f * r.width() : r.bottom() - f * r.height();
  }

  double pixelToValue(double px) const override
  {
    const QRect r = m_chart->plotArea();
    const QCPRange range = m_axis->range();
    // This is the exact inverse of valueToPixel on the same rectangle.
    const double f = horizontal() ? (px - r.left()) / r.width() : (r.bottom() - px) / r.height();
    return range.lower + f * range.size();
  }

  // The step widens only where labels would touch: room for a label is its
  // text size plus a gap.
  void fitLabels(const QRect& plot)
  {
    const QFontMetrics fm(m_axis->tickLabelFont());
    const QCPRange range = m_axis->range();
    if (horizontal()) {
      const double step = m_ticker->tickStep();
      int widest = 0;
      // Labels at both ends and one step in from each are measured; the widest of them, plus the
      // width of "00" as a gap, is the room one label needs.
      for (double v : {range.lower, range.upper, range.lower + step, range.upper - step}) {
        widest = std::max(widest, fm.horizontalAdvance(numfmt::general(v, 6)));
      }
      m_ticker->fitLabels(plot.width(), widest + fm.horizontalAdvance(QStringLiteral("00")));
    } else {
      m_ticker->fitLabels(plot.height(), fm.height() + 2);
    }
  }

 protected:
  void applyRange(double min, double max) override
  {
    // Both axes get the same range, so the mirror stays aligned with its labelled axis.
    const QCPRange r = drawableRange(min, max);
    m_axis->setRange(r);
    m_mirror->setRange(r);
    m_chart->scheduleReplot();
  }

  void applyIncrement(double step) override
  {
    m_ticker->setTickStep(step);
    m_chart->scheduleReplot();
  }

  void applyLabelsVisible(bool on) override
  {
    m_axis->setTickLabels(on);
    m_chart->scheduleReplot();
  }

 private:
  bool horizontal() const { return m_axis->orientation() == Qt::Horizontal; }

  LinearChart* m_chart;
  QCPAxis* m_axis;
  QCPAxis* m_mirror;
  QSharedPointer<ChartTicker> m_ticker;
};

// The zone bands: under the grid lines, so the grid stays readable over them.
class LinearChart::BandLayer : public QCPLayerable {
 public:
  BandLayer(QCustomPlot* plot, LinearChart* chart)
      : QCPLayerable(plot, QStringLiteral("bands")), m_chart(chart)
  {
  }

 protected:
  QRect clipRect() const override { return parentPlot()->axisRect()->rect(); }
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override
  {
    painter->setAntialiasing(false);
  }

  void draw(QCPPainter* painter) override
  {
    const QVector<ChartBand>& bands = m_chart->m_bandList;
    if (bands.isEmpty())
      return;
    const QCPAxis* x = parentPlot()->xAxis;
    const QCPRange range = x->range();
    const QRectF area(clipRect());
    painter->setPen(Qt::NoPen);
    painter->setBrush(bandColor());
    // The bands do not overlap, so their ends ascend as their starts do.
    auto it = std::lower_bound(bands.cbegin(), bands.cend(), range.lower,
                               [](const ChartBand& b, double v) { return b.to < v; });
    bool open = false;
    double left = 0.0;
    double right = 0.0;
    const auto flush = [&] {
      if (open)
        painter->drawRect(QRectF(left, area.top(), right - left, area.height()));
    };
    for (; it != bands.cend() && it->from <= range.upper; ++it) {
      double a = x->coordToPixel(it->from);
      double b = x->coordToPixel(it->to);
      // The pixel ends are swapped when the axis is reversed.
      if (a > b)
        std::swap(a, b);
      a = std::max(std::floor(a), area.left());
      // Ends snap outward to whole pixels. Each band is at least one pixel wide and is clipped to
      // the area; area.right() + 1 is the exclusive edge.
      b = std::min(std::max(std::ceil(b), a + 1.0), area.right() + 1.0);
      // A band starting within a pixel of the open rectangle extends it. For example, 10.2..10.6
      // becomes 10..11, then 11.1..11.4 becomes 11..12 and merges, so a single 10..12 rectangle is
      // drawn.
      if (open && a <= right + 1.0) {
        right = std::max(right, b);
        continue;
      }
      flush();
      open = true;
      left = a;
      right = b;
    }
    flush();
  }

 private:
  LinearChart* m_chart;
};

// The limit lines: over the series, each with its text at the right end.
class LinearChart::LevelLayer : public QCPLayerable {
 public:
  LevelLayer(QCustomPlot* plot, LinearChart* chart)
      : QCPLayerable(plot, QStringLiteral("levels")), m_chart(chart)
  {
  }

 protected:
  QRect clipRect() const override { return parentPlot()->axisRect()->rect(); }
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override
  {
    painter->setAntialiasing(true);
  }

  void draw(QCPPainter* painter) override
  {
    const QRectF area(clipRect());
    const QFontMetricsF fm(tickFont(), painter->device());
    painter->setFont(tickFont());
    for (const ChartLevelLine& line : m_chart->m_levelList) {
      const double y = parentPlot()->yAxis->coordToPixel(line.value);
      // The negated test also skips a NaN pixel.
      if (!(y >= area.top() && y <= area.bottom()))
        continue;
      painter->setPen(QPen(line.color, 1.5, Qt::DashLine));
      painter->drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
      // Above the line where there is room, else below it.
      const double h = fm.height();
      const double top = y - h - 1.0 >= area.top() ? y - h - 1.0 : y + 1.0;
      painter->setPen(line.color);
      // 4 pixels are held back so the text does not touch the right border.
      painter->drawText(QRectF(area.left(), top, area.width() - 4.0, h),
                        Qt::AlignRight | Qt::AlignVCenter, line.text);
    }
  }

 private:
  LinearChart* m_chart;
};

LinearChart::LinearChart(QWidget* parent) : Chart(parent)
{
  QCustomPlot* p = plot();
  QCPAxisRect* area = p->axisRect();
  area->setBackground(QBrush(Qt::white));
  // Only the labelled axes need room; the box of top and right axes has none.
  area->setAutoMargins(QCP::msLeft | QCP::msBottom);
  area->setMargins(QMargins(0, 0, 0, 0));
  // The outer margins come only from applyMargins, not from the layout.
  p->plotLayout()->setAutoMargins(QCP::msNone);
  styleAxis(p->xAxis, true);
  styleAxis(p->yAxis, true);
  styleAxis(p->xAxis2, false);
  styleAxis(p->yAxis2, false);
  m_bottomAxis = std::make_unique<Axis>(this, p->xAxis, p->xAxis2, 0.0, 100.0, 5.0);
  m_leftAxis = std::make_unique<Axis>(this, p->yAxis, p->yAxis2, 0.0, 20.0, 1.0);
  setAxes(m_bottomAxis.get(), m_leftAxis.get());
  setChartMargins(10, 28, 16, 6);
  setZoomEnabled(true);
  // The layers must exist before the layerables below name them. The bands sit above the
  // background, and the levels above the main layer.
  p->addLayer(QStringLiteral("bands"), p->layer(QStringLiteral("background")),
              QCustomPlot::limAbove);
  p->addLayer(QStringLiteral("levels"), p->layer(QStringLiteral("main")), QCustomPlot::limAbove);
  // Each layerable has the plot as its QObject parent, which owns it.
  new BandLayer(p, this);
  new LevelLayer(p, this);
}

LinearChart::~LinearChart() = default;

void LinearChart::setBands(QVector<ChartBand> bands)
{
  m_bandList = std::move(bands);
  scheduleReplot();
}

QColor LinearChart::bandColor()
{
  return QColor(255, 222, 173);  // light enough for the dots and the grid to read over it
}

void LinearChart::setLevelLines(QVector<ChartLevelLine> lines)
{
  m_levelList = std::move(lines);
  scheduleReplot();
}

std::unique_ptr<SeriesPlot> LinearChart::createPlot(ChartSeries::Kind kind)
{
  // This chart has no plot for polar series, so they get nullptr.
  if (kind == ChartSeries::Kind::Polar)
    return nullptr;
  QCustomPlot* p = plot();
  return std::make_unique<GraphSeriesPlot>(p->xAxis, p->yAxis);
}

void LinearChart::applyMargins(const QMargins& m)
{
  plot()->plotLayout()->setMargins(m);
}

QRect LinearChart::plotArea() const
{
  // The layout is synced first, so the rectangle reflects the current size and margins.
  syncLayout();
  return plot()->axisRect()->rect();
}

void LinearChart::prepareReplot()
{
  const QRect r = plotArea();
  m_bottomAxis->fitLabels(r);
  m_leftAxis->fitLabels(r);
}

bool LinearChart::zoomToRect(const QRect& pixels)
{
  const QRect r = pixels.intersected(plotArea());
  // A drag under two pixels in either direction is treated as a click, not a zoom.
  if (r.width() < 2 || r.height() < 2)
    return false;
  const double x0 = m_bottomAxis->pixelToValue(r.left());
  const double x1 = m_bottomAxis->pixelToValue(r.right());
  // The bottom pixel edge gives the lower y value, because pixel y grows downward.
  const double y0 = m_leftAxis->pixelToValue(r.bottom());
  const double y1 = m_leftAxis->pixelToValue(r.top());
  m_bottomAxis->showRange(x0, x1);
  m_leftAxis->showRange(y0, y1);
  return true;
}
