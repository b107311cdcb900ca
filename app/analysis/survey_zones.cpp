/*
 * Reads a survey record's texts into the zone settings: the steps along and across records, and
 * the gradient, upper, lower and change limits of both the mT and the MPa columns.
 * ReadSurveyNumber parses every text; stepOf and limitsOf apply it to a step or to one unit's four
 * limits.
 */
#include "analysis/survey_zones.h"

#include "common/formats.h"

#include <cmath>

namespace {

double stepOf(const QString& text)
{
  const auto v = ReadSurveyNumber(text);
  // "0", "-2", "abc" and an empty text all give a step of 1.
  return v && *v > 0.0 ? *v : 1.0;
}

ZoneLimits limitsOf(const SurveyRecord& record, bool mpa)
{
  auto read = [&](SurveyKey key) {
    return ReadSurveyNumber(mpa ? record.mpaValue(key) : record.value(key));
  };
  ZoneLimits l;
  l.gradient = read(SurveyKey::KLimit);
  l.upper = read(SurveyKey::Upper);
  l.lower = read(SurveyKey::Lower);
  l.change = read(SurveyKey::ChangeLimit);
  return l;
}

}  // namespace

std::optional<double> ReadSurveyNumber(const QString& text)
{
  const QString t = text.trimmed();
  if (t.isEmpty())
    return std::nullopt;
  double v = 0.0;
  // A point is read as the decimal comma only where no comma stands.
  const QString comma = t.contains(u',') ? t : QString(t).replace(u'.', u',');
  // "1.5" therefore reaches readReal as "1,5", while "1,5" goes through unchanged.
  if (!numfmt::readReal(comma, &v) || !std::isfinite(v))
    return std::nullopt;
  return v;
}

ZoneSettings SurveyZoneSettings(const SurveyRecord& record)
{
  ZoneSettings s;
  s.step = stepOf(record.value(SurveyKey::Step));
  s.stepAcross = stepOf(record.value(SurveyKey::StepAcross));
  s.mT = limitsOf(record, false);
  s.MPa = limitsOf(record, true);
  return s;
}

bool SurveyHasLimits(const SurveyRecord& record)
{
  const ZoneSettings s = SurveyZoneSettings(record);
  // The change limit counts here although anySet leaves it out, so a record that sets only a
  // change limit still has limits.
  const auto any = [](const ZoneLimits& l) { return l.anySet() || l.change.has_value(); };
  return any(s.mT) || any(s.MPa);
}
