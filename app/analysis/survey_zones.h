#pragma once
// The distances and limits a survey record gives the zones: the step along a
// record and between records (1 mm when unknown, so a gradient is then per
// count), and the limits of both units.

#include "analysis/zone_limits.h"
#include "data/survey_record.h"

#include <QString>

#include <optional>

// A number written with the decimal comma or a decimal point; nothing for an
// empty text or one that is not a finite number.
std::optional<double> ReadSurveyNumber(const QString& text);

// The record's settings: a step that is not a number above 0 counts as 1; a
// limit that is empty or not a number is not set.
ZoneSettings SurveyZoneSettings(const SurveyRecord& record);

// Whether the record sets any limit of either unit.
bool SurveyHasLimits(const SurveyRecord& record);
