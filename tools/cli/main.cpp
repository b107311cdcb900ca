// rz37m-tool: statistics, the linear chart's points, the record display, the
// circular chart and the map of measurement files, for scripts and batch work.

#include "cli_commands.h"
#include "cli_compare.h"
#include "cli_edit.h"
#include "cli_export.h"
#include "cli_options.h"
#include "cli_survey.h"
#include "cli_table.h"
#include "cli_zones.h"
#include "common/file_size_signal.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
  ignoreFileSizeSignal();
  // The export commands make their own application object; picture and report
  // hand over to the drawing program beside this one.
  if (argc > 1 && isExportCommand(QString::fromLocal8Bit(argv[1])))
    return runExportCommand(argc, argv);
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  QString error;
  if (isCliEditCommand(app.arguments().mid(1))) {
    const int edited = runCliEdit(app.arguments().mid(2), out, err);
    out.flush();
    err.flush();
    return edited;
  }
  if (isCliSurveyCommand(app.arguments().mid(1))) {
    const int surveyed = runCliSurvey(app.arguments().mid(2), out, err);
    out.flush();
    err.flush();
    return surveyed;
  }
  if (isCliCompareCommand(app.arguments().mid(1))) {
    const int compared = runCliCompare(app.arguments().mid(2), out, err);
    out.flush();
    err.flush();
    return compared;
  }
  if (isCliTableCommand(app.arguments().mid(1)))
    return runCliTable(app.arguments().mid(2), out, err);
  if (isCliZonesCommand(app.arguments().mid(1)))
    return runCliZones(app.arguments().mid(2), out, err);
  const auto options = parseCliOptions(app.arguments().mid(1), &error);
  if (!options) {
    err << "rz37m-tool: " << error << "\n\n"
        << cliUsage() << cliEditUsage() << cliSurveyUsage() << cliTableUsage() << cliZonesUsage()
        << cliCompareUsage() << exportUsage();
    return CliUsageError;
  }
  const int status = runCliCommand(*options, out, err);
  if (options->command == CliOptions::Command::Help)
    out << cliSurveyUsage() << cliTableUsage() << cliZonesUsage() << cliCompareUsage()
        << exportUsage();
  out.flush();
  err.flush();
  return status;
}
