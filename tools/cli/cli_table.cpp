#include "cli_table.h"

#include "cli_commands.h"
#include "export/table_csv.h"

namespace {

// `table FILE OUT [options]` is read as `linear FILE [options]` plus OUT, so
// that --trend, --stress and --db mean and check exactly what they do there.
std::optional<std::pair<CliOptions, QString>> parseTableArgs(const QStringList& args,
                                                             QString* error)
{
  QStringList linear{QStringLiteral("linear")};
  QStringList files;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool takesValue = a == QStringLiteral("--stress") || a == QStringLiteral("--db");
    if (a.startsWith(QStringLiteral("--"))) {
      if (!takesValue && a != QStringLiteral("--trend")) {
        *error = QStringLiteral("unknown option ") + a;
        return std::nullopt;
      }
      linear << a;
      if (takesValue && i + 1 < args.size())
        linear << args[++i];
    } else {
      files << a;
    }
  }
  if (files.size() != 2) {
    *error = files.size() < 2 ? QStringLiteral("table needs FILE.csv and OUT.csv")
                              : QStringLiteral("too many arguments");
    return std::nullopt;
  }
  linear.insert(1, files[0]);
  auto options = parseCliOptions(linear, error);
  if (!options)
    return std::nullopt;
  return std::make_pair(*options, files[1]);
}

}  // namespace

bool isCliTableCommand(const QStringList& args)
{
  return !args.isEmpty() && args[0] == QStringLiteral("table");
}

int runCliTable(const QStringList& args, QTextStream& out, QTextStream& err)
{
  Q_UNUSED(out);
  QString error;
  const auto parsed = parseTableArgs(args, &error);
  if (!parsed) {
    err << "rz37m-tool: " << error << "\n\n" << cliTableUsage();
    return CliUsageError;
  }
  const auto& [options, target] = *parsed;
  ToolInputs in;
  if (!LoadToolInputs(options, in, err))
    return CliDataError;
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
