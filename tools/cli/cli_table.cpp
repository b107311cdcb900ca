/*
 * Runs the table command. parseTwoFileCommand reads FILE, OUT and the `linear` options;
 * LoadToolInputs loads the measurements and any stress table, and WriteTableCsv writes OUT.
 * Nothing goes to out. Status 2 is a usage error, and 1 is a load or write failure.
 */
#include "cli_table.h"

#include "cli_commands.h"
#include "export/table_csv.h"

namespace {

}  // namespace

bool isCliTableCommand(const QStringList& args)
{
  return !args.isEmpty() && args[0] == QStringLiteral("table");
}

int runCliTable(const QStringList& args, QTextStream& out, QTextStream& err)
{
  Q_UNUSED(out);
  QString error;
  const auto parsed =
      parseTwoFileCommand(args, QStringLiteral("table needs FILE.csv and OUT.csv"), &error);
  if (!parsed) {
    err << "rz37m-tool: " << error << "\n\n" << cliTableUsage();
    return CliUsageError;
  }
  const auto& [options, target] = *parsed;
  ToolInputs in;
  if (!LoadToolInputs(options, in, err))
    return CliDataError;
  // The trend and stress settings are copied from the parsed options and loaded inputs, so the
  // file holds the values the linear chart plots with the same options.
  TableCsvOptions table;
  table.removeTrend = options.removeTrend;
  table.stress = in.stressMode;
  table.law = in.stress;
  table.stressItemName = in.stressItemName;
  QString reason;
  if (!WriteTableCsv(target, *in.grid, table, &reason)) {
    err << target << ": cannot be written: " << reason << Qt::endl;
    return CliDataError;
  }
  return CliOk;
}

QString cliTableUsage()
{
  return QStringLiteral(
      "  rz37m-tool table FILE.csv OUT.csv [--trend] [--stress ROW] [--db STRESS_DB.csv]\n"
      "      writes OUT.csv for spreadsheets: UTF-8, a header line count,record,time,Br_mT\n"
      "      (with --stress a fifth column \"S_MPa (ITEM)\"), one line per count, the values\n"
      "      the linear chart plots with a decimal point, commas between fields, LF ends\n");
}
