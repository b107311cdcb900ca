#pragma once
// The ticks and labels of the surface's axes. The graph's own formatter steps
// in floats from the minimum and prints with a printf format, so "%d" turns
// 7.0 computed as 6.99999 into "6" and cuts every fraction off. This one puts
// each tick on an exact multiple of a round step (1, 2 or 5 times a power of
// ten, never finer than the axis' finest step) and writes its label as the
// program writes numbers: one decimal at most, decimal comma.

#include <QList>
#include <QString>
#include <QStringList>

#include <QtDataVisualization/QValue3DAxisFormatter>

// The ticks of a range: the step, and each tick's value and text.
struct SurfaceAxisTicks {
  double step = 1.0;
  QList<double> values;
  QStringList texts;
};

// Ticks at multiples of the smallest round step (not below finestStep) that
// gives at most maxSegments steps over min..max.
SurfaceAxisTicks SurfaceTicks(double min, double max, double finestStep, int maxSegments);

// A tick's text: rounded to one decimal, shortest form, decimal comma
// (14.5 -> "14,5", 16 -> "16", -0.04 -> "0").
QString SurfaceTickText(double value);

class SurfaceAxisFormatter : public QValue3DAxisFormatter {
  Q_OBJECT

 public:
  SurfaceAxisFormatter(double finestStep, int maxSegments, QObject* parent = nullptr);

  double finestStep() const { return m_finestStep; }
  int maxSegments() const { return m_maxSegments; }
  // Where the labels stand, 0 at the axis' minimum and 1 at its maximum, in
  // the order of the axis' labels().
  QList<float> tickPositions() const { return labelPositions(); }

 protected:
  QValue3DAxisFormatter* createNewInstance() const override;
  void populateCopy(QValue3DAxisFormatter& copy) const override;
  void recalculate() override;
  QString stringForValue(qreal value, const QString& format) const override;

 private:
  double m_finestStep;
  int m_maxSegments;
};
