/*
 * Turns the arguments of rz37m-tool's analysis commands into CliOptions. A Parser walks the list
 * once: it reads the command name first, then takes each argument starting with "--" as an option,
 * which may take the next argument as its value, and every other argument as a positional. After
 * the last argument the positionals are checked against the count the command needs. Each check
 * that fails stores its message through fail and returns false, so the first error ends the parse
 * and is the one reported. parseTwoFileCommand rewrites a two-file command as a `linear` command
 * line, so this same parser checks its options.
 */
#include "cli_options.h"

#include "common/formats.h"

namespace {

// The sizes the window's map views can show.
constexpr int MinMapLines = 2;
// The --grid limits. grid checks them and prints them in its error; the usage text repeats the
// same ranges as fixed text.
constexpr int MaxMapLines = 99;
constexpr int MinMapColumns = 2;
constexpr int MaxMapColumns = 999;

// next indexes the argument that will be read next. options collects what has been read,
// positional holds the non-option arguments in order, and error keeps the message of the failure
// that stopped the parse.
struct Parser {
  explicit Parser(const QStringList& arguments) : args(arguments) {}

  // The argument list is held by reference, so it must outlive the Parser; parseCliOptions creates
  // and uses both within one call.
  const QStringList& args;
  int next = 0;
  CliOptions options;
  QStringList positional;
  QString error;

  bool fail(const QString& why)
  {
    error = why;
    return false;
  }

  // The value after an option, e.g. the ROW of "--stress ROW".
  bool value(const QString& option, QString* out)
  {
    // Whatever follows the option is taken as its value, even another option: "--db --trend" sets
    // the stress table's path to "--trend".
    if (next >= args.size())
      return fail(option + QStringLiteral(" needs a value"));
    *out = args[next++];
    return true;
  }

  // The map's size as the View names it: R lines of C columns, "3x12".
  bool grid(const QString& text)
  {
    // Lower-casing lets "3X12" pass. "3x12" splits into "3" and "12", giving 3 lines of 12
    // columns, while "3x12x1" splits into three parts and fails.
    const QStringList parts = text.toLower().split(u'x');
    int lines = 0;
    int columns = 0;
    if (parts.size() != 2 || !numfmt::readInt(parts[0], &lines) ||
        !numfmt::readInt(parts[1], &columns))
      return fail(QStringLiteral("--grid needs LINESxCOLUMNS, e.g. 3x12, not \"") + text + u'"');
    // Only sizes inside the ranges above pass, so a mapLines of 0 after parsing can only mean that
    // --grid was never given.
    if (lines < MinMapLines || lines > MaxMapLines || columns < MinMapColumns ||
        columns > MaxMapColumns)
      return fail(QStringLiteral("--grid ") + text +
                  QStringLiteral(" is outside the maps shown: ") + QString::number(MinMapLines) +
                  u'-' + QString::number(MaxMapLines) + QStringLiteral(" lines of ") +
                  QString::number(MinMapColumns) + u'-' + QString::number(MaxMapColumns) +
                  QStringLiteral(" columns"));
    options.mapLines = lines;
    options.mapColumns = columns;
    return true;
  }

  // Called only for the map command. Any argument here other than --transpose and --by-record is
  // --grid, whose value is read and then checked by grid.
  bool mapOption(const QString& arg)
  {
    if (arg == QStringLiteral("--transpose")) {
      options.transpose = true;
      return true;
    }
    if (arg == QStringLiteral("--by-record")) {
      options.byRecord = true;
      return true;
    }
    QString v;
    return value(arg, &v) && grid(v);
  }

  // Each option is accepted only with the commands it applies to. --trend works with linear,
  // circular and map, and the grid options work only with map. --stress and --db work with every
  // command. Anything else, such as --trend given to stats or record, ends as "unknown option".
  bool option(const QString& arg)
  {
    using C = CliOptions::Command;
    const C c = options.command;
    if (arg == QStringLiteral("--trend") && (c == C::Linear || c == C::Circular || c == C::Map)) {
      options.removeTrend = true;
      return true;
    }
    if ((arg == QStringLiteral("--grid") || arg == QStringLiteral("--transpose") ||
         arg == QStringLiteral("--by-record")) &&
        c == C::Map)
      return mapOption(arg);
    QString v;
    if (arg == QStringLiteral("--stress")) {
      if (!value(arg, &v))
        return false;
      // A row below 1 or a non-number fails here, so a stressRow of 0 always means that --stress
      // was not given.
      if (!numfmt::readInt(v, &options.stressRow) || options.stressRow < 1)
        return fail(
            QStringLiteral("--stress needs a row number of the stress table (1, 2, ...), not \"") +
            v + u'"');
      return true;
    }
    // The path is stored as typed. Whether the file exists is not checked at this point.
    if (arg == QStringLiteral("--db"))
      return value(arg, &options.stressDb);
    return fail(QStringLiteral("unknown option ") + arg);
  }

  // help, --help and -h all select Help. Any other unknown word fails before any option is read.
  bool command(const QString& name)
  {
    if (name == QStringLiteral("stats"))
      options.command = CliOptions::Command::Stats;
    else if (name == QStringLiteral("linear"))
      options.command = CliOptions::Command::Linear;
    else if (name == QStringLiteral("record"))
      options.command = CliOptions::Command::Record;
    else if (name == QStringLiteral("circular"))
      options.command = CliOptions::Command::Circular;
    else if (name == QStringLiteral("map"))
      options.command = CliOptions::Command::Map;
    else if (name == QStringLiteral("help") || name == QStringLiteral("--help") ||
             name == QStringLiteral("-h"))
      options.command = CliOptions::Command::Help;
    else
      return fail(QStringLiteral("unknown command ") + name);
    return true;
  }

  bool positionals()
  {
    // record needs FILE and K, while every other command needs only FILE.
    const int wanted = options.command == CliOptions::Command::Record ? 2 : 1;
    if (positional.size() != wanted) {
      return fail(positional.size() < wanted ? QStringLiteral("missing arguments")
                                             : QStringLiteral("too many arguments"));
    }
    options.file = positional[0];
    // mapLines is still 0 here only when no --grid was read, because grid never stores a value
    // below 2.
    if (options.command == CliOptions::Command::Map && options.mapLines == 0)
      return fail(QStringLiteral("map needs --grid LINESxCOLUMNS, e.g. --grid 3x12"));
    // K must be a whole number of 1 or more: "0" and "x" both fail.
    if (wanted == 2 && (!numfmt::readInt(positional[1], &options.record) || options.record < 1))
      return fail(QStringLiteral("the record number must be 1 or more, not \"") + positional[1] +
                  u'"');
    return true;
  }

  bool run()
  {
    if (args.isEmpty())
      return fail(QStringLiteral("no command given"));
    if (!command(args[next++]))
      return false;
    // Help returns at once, so any arguments after it are never read or checked.
    if (options.command == CliOptions::Command::Help)
      return true;
    while (next < args.size()) {
      const QString arg = args[next++];
      // Options and positionals may come in any order. A single-dash argument such as "-x" counts
      // as a positional and is reported as "too many arguments" instead of as an unknown option.
      if (arg.startsWith(QStringLiteral("--"))) {
        if (!option(arg))
          return false;
      } else {
        positional << arg;
      }
    }
    return positionals();
  }
};

}  // namespace

// The error text is stored only when a pointer to receive it is given.
std::optional<CliOptions> parseCliOptions(const QStringList& args, QString* error)
{
  Parser p(args);
  if (p.run())
    return p.options;
  if (error)
    *error = p.error;
  return std::nullopt;
}

QString cliUsage()
{
  return QStringLiteral(
      "usage:\n"
      "  rz37m-tool stats FILE.csv [--stress ROW] [--db STRESS_DB.csv]\n"
      "      records=N and the three lines of the statistics label for the whole file\n"
      "  rz37m-tool linear FILE.csv [--trend] [--stress ROW] [--db STRESS_DB.csv]\n"
      "      the linear chart's line, one point a line: x;y, or x; for a break\n"
      "  rz37m-tool record FILE.csv K [--stress ROW] [--db STRESS_DB.csv]\n"
      "      the range text of record K and the chart's axes: left=MIN..MAX, bottom=MIN..MAX\n"
      "  rz37m-tool circular FILE.csv [--trend] [--stress ROW] [--db STRESS_DB.csv]\n"
      "      mean=V, the mean circle's radius, then the circular chart's points in order:\n"
      "      ANGLE;VALUE;LABEL (whole degrees, the value plotted, the count's Br text)\n"
      "  rz37m-tool map FILE.csv --grid RxC [--transpose] [--by-record] [--trend]\n"
      "                 [--stress ROW] [--db STRESS_DB.csv]\n"
      "      the map of R lines of C columns (\"3x12\"; custom X = 17, Y = 5 is 5x17):\n"
      "      levels=B0;..;B9, labels=T0;..;T9, axis=MIN..MAX, then the closed grid's\n"
      "      R + 1 lines of C + 1 values, empty where a hole is\n"
      "\n"
      "  --stress ROW  show stress in MPa with item ROW of the stress table (1 = first item)\n"
      "  --db PATH     the stress table to use (default: Stress_DB.csv beside the tool)\n"
      "  --trend       remove the cubic trend of each record (of each map line for map)\n"
      "  --grid RxC    map: R lines (2-99) of C columns (2-999)\n"
      "  --transpose   map: fill runs of C counts along a line instead of R along a column\n"
      "  --by-record   map: record K fills run K from its first count; separators take no\n"
      "                place; counts the map has no room for are told on the error output\n"
      "Numbers are written with the decimal comma. Exit status: 0 done, 1 a file or data\n"
      "error, 2 a usage error.\n");
}

std::optional<std::pair<CliOptions, QString>> parseTwoFileCommand(const QStringList& args,
                                                                  const QString& needsFiles,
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
      // When --stress or --db is the last argument, it is passed on without a value, and the
      // linear parser then reports that it needs one.
      if (takesValue && i + 1 < args.size())
        linear << args[++i];
    } else {
      files << a;
    }
  }
  if (files.size() != 2) {
    *error = files.size() < 2 ? needsFiles : QStringLiteral("too many arguments");
    return std::nullopt;
  }
  // FIRST goes straight after the command name. The order of the options is kept as typed.
  linear.insert(1, files[0]);
  const auto options = parseCliOptions(linear, error);
  if (!options)
    return std::nullopt;
  return std::make_pair(*options, files[1]);
}
