#pragma once
// The report dialog's last answers, kept in Config.ini under a section of their
// own so the next report starts with them. Other sections and lines of the
// file are left exactly as they were.

#include "data/survey_record.h"

#include <QString>

struct ReportPeople {
  QString title;
  QString object;
  QString operatorName;
  // The survey record holds these already: the dialog shows them and does
  // not ask for them, and they are not kept as the last answers.
  bool objectFromSurvey = false;
  bool operatorFromSurvey = false;
};

inline const QString ReportSection = QStringLiteral("Report");

// Missing file, section or keys give empty fields.
ReportPeople LoadReportPeople(const QString& iniPath);
// Replaces the file only once the new text is complete; false + *reason otherwise.
bool StoreReportPeople(const QString& iniPath, const ReportPeople& people, QString* reason);

// The dialog's starting answers: the last ones, with the object and operator
// the survey record holds put in their place and marked as known.
ReportPeople WithSurveyPeople(const ReportPeople& last, const SurveyRecord& survey);
// What is kept as the last answers: the dialog's, except where the record
// gave them, which leave the earlier answers as they were.
ReportPeople LastReportAnswers(const ReportPeople& answered, const ReportPeople& earlier);
