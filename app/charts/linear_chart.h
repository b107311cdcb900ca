#pragma once
// The linear chart: line and point series over a bottom (x) and a left (y)
// axis, zoomed with a mouse-drawn rectangle. It starts with the look of the
// measurement chart: bottom 0..100 by 5, left 0..20 by 1, dotted silver grid,
// four minor ticks, a box of top and right axes without labels.

#include "charts/chart_base.h"

#include <QColor>
#include <QString>
#include <QVector>

// A stretch of the bottom axis shaded from the bottom of the plot to its top.
struct ChartBand {
  double from = 0.0;
  double to = 0.0;
};

// A dashed horizontal line across the plot at a value, its text at the right end.
struct ChartLevelLine {
  double value = 0.0;
  QString text;
  QColor color;
};

class LinearChart : public Chart {
  Q_OBJECT

 public:
  explicit LinearChart(QWidget* parent = nullptr);
  ~LinearChart() override;

  // Bands in ascending order of `from`, drawn under the grid and the series.
  // Only those in view are drawn, and bands closer than a pixel as one, so a
  // long list costs no more than the plot is wide.
  void setBands(QVector<ChartBand> bands);
  const QVector<ChartBand>& bands() const { return m_bandList; }
  static QColor bandColor();
  // Level lines, drawn over the series.
  void setLevelLines(QVector<ChartLevelLine> lines);
  const QVector<ChartLevelLine>& levelLines() const { return m_levelList; }

 protected:
  std::unique_ptr<SeriesPlot> createPlot(ChartSeries::Kind kind) override;
  void applyMargins(const QMargins& m) override;
  bool zoomToRect(const QRect& pixels) override;
  QRect plotArea() const override;
  void prepareReplot() override;

 private:
  class Axis;
  class BandLayer;
  class LevelLayer;
  friend class BandLayer;
  friend class LevelLayer;
  QVector<ChartBand> m_bandList;
  QVector<ChartLevelLine> m_levelList;
  std::unique_ptr<Axis> m_bottomAxis;
  std::unique_ptr<Axis> m_leftAxis;
};
