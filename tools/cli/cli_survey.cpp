/*
 * Runs the survey command. parseSurveyArgs reads one measurement file name and any number of --set
 * KEY=VALUE changes, checking each key and each value through SurveyRecord before any file is
 * touched. runCliSurvey then reads the record at the path surveyPathFor gives for that file and
 * applies the changes in the order typed. The record is written once, and only when there are
 * changes; every key is printed afterwards. Exit status 2 is a usage error, and 1 is a missing
 * measurement file or a record that cannot be written.
 */
#include "cli_survey.h"

#include "cli_commands.h"
#include "data/survey_record.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

// changes keeps the command-line order. When the same key is set twice, the later value wins,
// because runCliSurvey applies the changes in order.
struct SurveyArgs {
  QString file;
  QVector<QPair<SurveyKey, QString>> changes;
};

std::optional<SurveyArgs> parseSurveyArgs(const QStringList& args, QString* error)
{
  SurveyArgs s;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--set")) {
      if (i + 1 >= args.size()) {
        *error = QStringLiteral("--set needs KEY=VALUE");
        return std::nullopt;
      }
      const QString change = args[++i];
      const qsizetype eq = change.indexOf(u'=');
      // The key is looked up before the '=' is checked. "--set foo" therefore reports an unknown
      // key, while "--set notes" reports the missing =VALUE.
      const auto key = SurveyRecord::keyOf(eq > 0 ? change.left(eq) : change);
      if (!key) {
        *error = QStringLiteral("unknown key \"%1\"; the keys are %2")
                     .arg(eq > 0 ? change.left(eq) : change,
                          SurveyRecord::keyNames().join(QStringLiteral(", ")));
        return std::nullopt;
      }
      if (eq < 0) {
        *error = QStringLiteral("--set %1 needs =VALUE (an empty value clears it)").arg(change);
        return std::nullopt;
      }
      // Everything after the first '=' is the value, further '=' signs included. An empty value is
      // accepted if the key takes it.
      const QString value = change.mid(eq + 1);
      if (!SurveyRecord::acceptsValue(*key, value)) {
        *error = QStringLiteral("%1 takes %2, not \"%3\"")
                     .arg(SurveyRecord::keyName(*key),
                          *key == SurveyKey::Measured
                              ? QStringLiteral("a date and time such as 2026-12-10T09:30:00")
                              : QStringLiteral("a number with the decimal comma, such as 2,5"),
                          value);
        return std::nullopt;
      }
      s.changes.append({*key, value});
    } else if (args[i].startsWith(u'-') && args[i].size() > 1) {
      *error = QStringLiteral("unknown option %1").arg(args[i]);
      return std::nullopt;
    } else if (s.file.isEmpty()) {
      s.file = args[i];
    } else {
      *error = QStringLiteral("one measurement file only");
      return std::nullopt;
    }
  }
  if (s.file.isEmpty()) {
    *error = QStringLiteral("survey needs the measurement file");
    return std::nullopt;
  }
  return s;
}

// The printed form: one line a key, so a line break and the backslash that
// would make it ambiguous are escaped.
QString printed(const QString& value)
{
  // The backslash is doubled first, so the backslashes added for \r and \n are not doubled again.
  // For example, a\b followed by a line break prints as a\\b\n.
  QString out = value;
  out.replace(u'\\', QStringLiteral("\\\\"));
  out.replace(u'\r', QStringLiteral("\\r"));
  out.replace(u'\n', QStringLiteral("\\n"));
  return out;
}

}  // namespace

bool isCliSurveyCommand(const QStringList& args)
{
  return !args.isEmpty() && args[0] == QStringLiteral("survey");
}

int runCliSurvey(const QStringList& args, QTextStream& out, QTextStream& err)
{
  QString error;
  const auto s = parseSurveyArgs(args, &error);
  if (!s) {
    err << "rz37m-tool: " << error << "\n\n" << cliSurveyUsage();
    return CliUsageError;
  }
  // The file is checked before the record is read, so a mistyped name fails with status 1 and
  // nothing is created.
  if (!QFileInfo(s->file).isFile()) {
    // A mistyped name would otherwise get a record beside nothing.
    err << QDir::toNativeSeparators(s->file) << ": no such measurement file" << Qt::endl;
    return CliDataError;
  }
  const QString path = surveyPathFor(s->file);
  QString note;
  // A note from the reader is printed but does not stop the command; the record returned is used
  // as it is.
  SurveyRecord record = readSurveyRecord(path, &note);
  if (!note.isEmpty())
    err << note << Qt::endl;
  if (!s->changes.isEmpty()) {
    for (const auto& [key, value] : s->changes)
      record.setValue(key, value);
    QString reason;
    // A failed write exits before printing, so the printed values always match the record on disk.
    if (!writeSurveyRecord(path, record, &reason)) {
      err << QDir::toNativeSeparators(path) << ": the survey record cannot be written: " << reason
          << Qt::endl;
      return CliDataError;
    }
  }
  // Keys are printed in the order of the SurveyKey values 0 to SurveyKeyCount - 1, one KEY=VALUE
  // line each.
  for (int i = 0; i < SurveyKeyCount; ++i) {
    const auto key = static_cast<SurveyKey>(i);
    out << SurveyRecord::keyName(key) << '=' << printed(record.value(key)) << '\n';
  }
  return CliOk;
}

QString cliSurveyUsage()
{
  return QStringLiteral(
      "  rz37m-tool survey FILE.csv [--set KEY=VALUE]...\n"
      "      prints the survey record FILE.survey beside FILE.csv, every key as KEY=VALUE\n"
      "      in this order: object, location, operator, notes, instrument, serial,\n"
      "      instrument_file, measured, step, step_across, stress_item, k_limit, upper,\n"
      "      lower, change_limit (a backslash printed \\\\, a line break \\n); --set changes\n"
      "      KEY to VALUE (taken as given) and writes the record first. Numbers take the\n"
      "      decimal comma; measured is a date and time, 2026-12-10T09:30:00. Exit 1 when\n"
      "      the record cannot be written (it stays as it was) or FILE.csv is missing,\n"
      "      2 for a usage error such as an unknown key.\n");
}
