/*
 * Keeps the report dialog's title, object and operator in the Report section of an ini profile and
 * merges them with a survey record. LoadReportPeople gives the stored answers, and
 * WithSurveyPeople lays the survey's object and operator over them and sets the flags. After the
 * dialog, LastReportAnswers puts the earlier values back wherever a flag is set, and
 * StoreReportPeople then writes the result.
 */
#include "export/report_settings.h"

#include "common/profile.h"

namespace {

const QString TitleKey = QStringLiteral("Title");
const QString ObjectKey = QStringLiteral("Object");
const QString OperatorKey = QStringLiteral("Operator");

// A line break in a value would split its line of the file.
QString oneLine(const QString& v)
{
  QString out = v;
  // Carriage returns and line feeds become spaces before trimming, so "A\r\nB" is stored as "A
  // B".
  out.replace(u'\r', u' ').replace(u'\n', u' ');
  return out.trimmed();
}

}  // namespace

ReportPeople LoadReportPeople(const QString& iniPath)
{
  const Profile profile = Profile::read(iniPath);
  const auto field = [&](const QString& key) {
    // A missing file, section or key gives an empty string through value_or.
    return profile.value(ReportSection, key).value_or(QString());
  };
  return {field(TitleKey), field(ObjectKey), field(OperatorKey)};
}

bool StoreReportPeople(const QString& iniPath, const ReportPeople& people, QString* reason)
{
  QString readReason;
  // The profile is read first so the save carries the other sections over; a non-empty readReason
  // marks a failed read.
  Profile profile = Profile::read(iniPath, &readReason);
  if (!readReason.isEmpty()) {
    // An unreadable file is not replaced by one holding the report's fields only.
    if (reason)
      *reason = readReason;
    return false;
  }
  profile.setValue(ReportSection, TitleKey, oneLine(people.title));
  profile.setValue(ReportSection, ObjectKey, oneLine(people.object));
  profile.setValue(ReportSection, OperatorKey, oneLine(people.operatorName));
  return profile.save(iniPath, reason);
}

ReportPeople WithSurveyPeople(const ReportPeople& last, const SurveyRecord& survey)
{
  ReportPeople p = last;
  const QString object = survey.value(SurveyKey::Object).trimmed();
  const QString operatorName = survey.value(SurveyKey::Operator).trimmed();
  // Values are trimmed, so a blank or whitespace-only survey entry leaves the last answer in place
  // and its flag false.
  if (!object.isEmpty()) {
    p.object = object;
    p.objectFromSurvey = true;
  }
  if (!operatorName.isEmpty()) {
    p.operatorName = operatorName;
    p.operatorFromSurvey = true;
  }
  return p;
}

ReportPeople LastReportAnswers(const ReportPeople& answered, const ReportPeople& earlier)
{
  ReportPeople kept = answered;
  // A flagged field showed the survey's value, so the earlier answer is kept instead.
  if (answered.objectFromSurvey)
    kept.object = earlier.object;
  if (answered.operatorFromSurvey)
    kept.operatorName = earlier.operatorName;
  // Cleared so the kept answers carry no survey marks into the next WithSurveyPeople call.
  kept.objectFromSurvey = kept.operatorFromSurvey = false;
  return kept;
}
