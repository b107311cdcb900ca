#include "charts/surface_axis.h"

#include "common/formats.h"

#include <QtDataVisualization/QValue3DAxis>

#include <cmath>

namespace {

// Labels are written to one decimal: a finer step would repeat texts.
constexpr double FinestLabelStep = 0.1;
// Beyond this a value keeps no decimal worth rounding (and x10 stays exact).
constexpr double RoundingLimit = 1e14;
// Binary noise of a multiple of the step (0.30000000000000004).
constexpr double Slack = 1e-9;

// The round step for a range: 1, 2, 5, 10, 20, ... times the decade of the
// finest step, the first not finer than it that needs at most maxSegments.
double roundStep(double span, double finestStep, int maxSegments)
{
  const double decade = std::pow(10.0, std::floor(std::log10(finestStep)));
  const double multipliers[] = {1.0, 2.0, 5.0};
  for (int e = 0; e < 40; ++e)
    for (double m : multipliers) {
      const double step = m * decade * std::pow(10.0, e);
      if (step >= finestStep * (1.0 - Slack) && span / step <= maxSegments * (1.0 + Slack))
        return step;
    }
  return span;
}

}  // namespace

QString SurfaceTickText(double value)
{
  double rounded = value;
  if (std::abs(value) < RoundingLimit)
    rounded = static_cast<double>(numfmt::nearest(value * 10.0)) / 10.0;
  if (rounded == 0.0)
    rounded = 0.0;  // never "-0"
  return numfmt::general(rounded, 15);
}

SurfaceAxisTicks SurfaceTicks(double min, double max, double finestStep, int maxSegments)
{
  SurfaceAxisTicks t;
  if (!std::isfinite(min) || !std::isfinite(max) || max < min)
    return t;
  const double span = max - min;
  if (!(span > 0.0)) {
    t.values << min;
    t.texts << SurfaceTickText(min);
    return t;
  }
  t.step = roundStep(span, std::max(finestStep, FinestLabelStep), std::max(1, maxSegments));
  const double first = std::ceil(min / t.step - Slack);
  const double last = std::floor(max / t.step + Slack);
  for (double k = first; k <= last; k += 1.0) {
    const double v = k * t.step;
    t.values << v;
    t.texts << SurfaceTickText(v);
  }
  return t;
}

SurfaceAxisFormatter::SurfaceAxisFormatter(double finestStep, int maxSegments, QObject* parent)
    : QValue3DAxisFormatter(parent), m_finestStep(finestStep), m_maxSegments(maxSegments)
{
}

QValue3DAxisFormatter* SurfaceAxisFormatter::createNewInstance() const
{
  return new SurfaceAxisFormatter(m_finestStep, m_maxSegments);
}

void SurfaceAxisFormatter::populateCopy(QValue3DAxisFormatter& copy) const
{
  QValue3DAxisFormatter::populateCopy(copy);
  auto& mine = static_cast<SurfaceAxisFormatter&>(copy);
  mine.m_finestStep = m_finestStep;
  mine.m_maxSegments = m_maxSegments;
}

void SurfaceAxisFormatter::recalculate()
{
  const double min = axis()->min();
  const double max = axis()->max();
  const SurfaceAxisTicks ticks = SurfaceTicks(min, max, m_finestStep, m_maxSegments);
  gridPositions().clear();
  subGridPositions().clear();
  labelPositions().clear();
  labelStrings() = ticks.texts;
  const double span = max - min;
  for (double v : ticks.values) {
    const float at = span > 0.0 ? static_cast<float>((v - min) / span) : 0.0f;
    gridPositions() << at;
    labelPositions() << at;
  }
}

QString SurfaceAxisFormatter::stringForValue(qreal value, const QString&) const
{
  return SurfaceTickText(value);
}
