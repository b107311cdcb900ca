#include "cli_compare.h"

#include "cli_commands.h"

#include "analysis/comparison.h"
#include "analysis/survey_zones.h"
#include "analysis/zones.h"

#include <optional>

namespace {

struct CompareArgs {
  CliOptions base;  // `linear BASE ...`: the options mean and are checked as there
  QString current;
  std::optional<double> changeLimit;
};

// `compare BASE CURRENT [options]`: --change-limit here, the rest as `linear
// BASE [options]` reads them.
std::optional<CompareArgs> parseCompareArgs(const QStringList& args, QString* error)
{
  CompareArgs parsed;
  QStringList rest;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] != QStringLiteral("--change-limit")) {
      rest << args[i];
      continue;
    }
    if (i + 1 >= args.size()) {
      *error = QStringLiteral("--change-limit needs a value");
      return std::nullopt;
    }
    const auto limit = ReadSurveyNumber(args[++i]);
    if (!limit || *limit < 0.0) {
      *error = QStringLiteral("--change-limit needs a number of 0 or more, e.g. 0,5, not \"") +
               args[i] + u'"';
      return std::nullopt;
    }
    parsed.changeLimit = *limit;
  }
  const auto files =
      parseTwoFileCommand(rest, QStringLiteral("compare needs BASE.csv and CURRENT.csv"), error);
  if (!files)
    return std::nullopt;
  parsed.base = files->first;
  parsed.current = files->second;
  return parsed;
}

void printComparison(const Comparison& c, QTextStream& out)
{
  out << "pairs=" << c.pairs.size() << '\n';
  out << "unpaired=" << c.unpaired << '\n';
  out << "mean=" << ToolNumber(c.mean) << '\n';
  if (const ComparisonPair* p = c.largestPair())
    out << "max=" << ToolNumber(p->delta) << ';' << p->record << ';'
        << CountNumberOfRow(p->currentRow) << '\n';
  if (c.changeLimit)
    out << "over=" << c.over << '\n';
  for (const ComparisonPair& p : c.pairs)
    out << p.record << ';' << CountNumberOfRow(p.currentRow) << ';' << ToolNumber(p.base) << ';'
        << ToolNumber(p.current) << ';' << ToolNumber(p.delta) << '\n';
}

}  // namespace

bool isCliCompareCommand(const QStringList& args)
{
  return !args.isEmpty() && args[0] == QStringLiteral("compare");
}

int runCliCompare(const QStringList& args, QTextStream& out, QTextStream& err)
{
  QString error;
  const auto parsed = parseCompareArgs(args, &error);
  if (!parsed) {
    err << "rz37m-tool: " << error << "\n\n" << cliCompareUsage();
    return CliUsageError;
  }
  ToolInputs base;
  if (!LoadToolInputs(parsed->base, base, err))
    return CliDataError;
  CliOptions currentOptions = parsed->base;
  currentOptions.file = parsed->current;
  currentOptions.stressRow = 0;  // the law is read once, from the base's options
  ToolInputs current;
  if (!LoadToolInputs(currentOptions, current, err))
    return CliDataError;
  const LinearFillOptions fill{parsed->base.removeTrend, base.stressMode, base.stress};
  printComparison(CompareSurveys(*base.grid, *current.grid, fill, parsed->changeLimit), out);
  return CliOk;
}

QString cliCompareUsage()
{
  return QStringLiteral(
      "  rz37m-tool compare BASE.csv CURRENT.csv [--trend] [--stress ROW] [--db STRESS_DB.csv]\n"
      "                     [--change-limit D]\n"
      "      a repeat survey against an earlier one: the i-th count of record r of CURRENT\n"
      "      paired with the i-th count of record r of BASE, values as the linear chart\n"
      "      plots them; pairs=N, unpaired=U, mean=M (of the changes, 0 without a pair),\n"
      "      max=DELTA;RECORD;COUNT (the first change of largest size; none without a pair),\n"
      "      over=K (pairs whose change reaches D, with --change-limit only), then one line\n"
      "      a pair in CURRENT's order: RECORD;COUNT;BASE;CURRENT;DELTA (DELTA = CURRENT -\n"
      "      BASE, COUNT the count number in CURRENT)\n");
}
