/*
 * Runs the zones command. ZonesParser reads the zone options itself (--step, --k-limit, --upper,
 * --lower) and collects the file, --trend, --stress and --db into a `linear` command line for
 * parseCliOptions. runCliZones loads the inputs, builds the measurement options from them, takes
 * the step from --step or else from the survey record, and runs only the linear analysis. It then
 * prints the zones, the counts outside the limits and the verdict.
 */
#include "cli_zones.h"

#include "cli_commands.h"

#include "analysis/measurement_analysis.h"
#include "analysis/survey_zones.h"
#include "common/formats.h"
#include "data/survey_record.h"

#include <QDir>

#include <cmath>
#include <optional>

namespace {

// step stays empty when --step is not given; runCliZones then reads the step from the survey
// record. limits holds only the limits that were typed.
struct ZonesArgs {
  CliOptions linear;  // FILE, --trend, --stress and --db, read as `linear` reads them
  std::optional<double> step;
  ZoneLimits limits;
};

class ZonesParser {
 public:
  explicit ZonesParser(const QStringList& args) : m_args(args) {}

  // zoneOption's result is not used here, because m_error is checked after each argument instead
  // and the loop stops at the first error. For example, "zones a.csv --trend --upper 5" passes
  // ["linear", "a.csv", "--trend"] to parseCliOptions and stores the upper limit 5 in m_result.
  std::optional<ZonesArgs> run(QString* error)
  {
    QStringList linear{QStringLiteral("linear")};
    QStringList files;
    for (m_next = 0; m_next < m_args.size();) {
      const QString a = m_args[m_next++];
      if (isLimit(a) || a == QStringLiteral("--step")) {
        zoneOption(a);
      } else if (a == QStringLiteral("--stress") || a == QStringLiteral("--db")) {
        linear << a;
        // The value is forwarded without a check; a missing one is reported by parseCliOptions as
        // "needs a value".
        if (m_next < m_args.size())
          linear << m_args[m_next++];
      } else if (a == QStringLiteral("--trend")) {
        linear << a;
      } else if (a.startsWith(QStringLiteral("--"))) {
        m_error = QStringLiteral("unknown option ") + a;
      } else {
        files << a;
      }
      if (!m_error.isEmpty())
        break;
    }
    // A file-count error is set only when the arguments themselves parsed, so the first error
    // found is the one shown.
    if (m_error.isEmpty() && files.size() != 1)
      m_error = files.isEmpty() ? QStringLiteral("zones needs the measurement file FILE.csv")
                                : QStringLiteral("one measurement file only");
    std::optional<CliOptions> options;
    if (m_error.isEmpty())
      options = parseCliOptions(linear.mid(0, 1) + files + linear.mid(1), &m_error);
    if (!options) {
      *error = m_error;
      return std::nullopt;
    }
    m_result.linear = *options;
    return m_result;
  }

 private:
  static bool isLimit(const QString& a)
  {
    return a == QStringLiteral("--k-limit") || a == QStringLiteral("--upper") ||
           a == QStringLiteral("--lower");
  }

  bool fail(const QString& why)
  {
    m_error = why;
    return false;
  }

  // Every value is read by ReadSurveyNumber, the same reader used for the survey record's step.
  // --step must be above 0 and --k-limit must be 0 or more. --upper and --lower take any number.
  bool zoneOption(const QString& option)
  {
    if (m_next >= m_args.size())
      return fail(option + QStringLiteral(" needs a value"));
    const QString text = m_args[m_next++];
    const auto v = ReadSurveyNumber(text);
    if (option == QStringLiteral("--step")) {
      if (!v || *v <= 0.0)
        return fail(QStringLiteral("--step needs the distance between counts in mm, a number "
                                   "above 0 such as 2,5, not \"%1\"")
                        .arg(text));
      m_result.step = v;
      return true;
    }
    if (!v)
      return fail(QStringLiteral("%1 needs a number such as 2,5, not \"%2\"").arg(option, text));
    if (option == QStringLiteral("--k-limit")) {
      // Every gradient is 0 or more: a negative limit would make every step a zone.
      if (*v < 0.0)
        return fail(
            QStringLiteral("--k-limit needs a gradient of 0 or more, not \"%1\"").arg(text));
      m_result.limits.gradient = v;
    } else if (option == QStringLiteral("--upper")) {
      m_result.limits.upper = v;
    } else {
      m_result.limits.lower = v;
    }
    return true;
  }

  const QStringList& m_args;
  int m_next = 0;
  ZonesArgs m_result;
  QString m_error;
};

// The step of the file's survey record: 1 when it has none or it is not a
// distance above 0 (said on err, with what the record's reader noted).
double surveyStep(const QString& file, QTextStream& err)
{
  const QString path = surveyPathFor(file);
  QString note;
  const SurveyRecord record = readSurveyRecord(path, &note);
  if (!note.isEmpty())
    err << note << Qt::endl;
  const QString text = record.value(SurveyKey::Step);
  if (text.isEmpty())
    return 1.0;
  const auto step = ReadSurveyNumber(text);
  if (step && *step > 0.0)
    return *step;
  err << QDir::toNativeSeparators(path) << ": the step \"" << text
      << "\" is not a distance above 0; K is taken per count (step 1)" << Qt::endl;
  return 1.0;
}

// Counts are printed through CountNumberOfRow and values through ToolNumber, one ';'-separated
// line for each zone and for each outside count, with the verdict last.
void printFindings(const ZoneFindings& f, QTextStream& out)
{
  out << "zones=" << f.zones.size() << '\n';
  for (const GradientZone& z : f.zones)
    out << z.record << ';' << CountNumberOfRow(z.firstRow) << ';' << CountNumberOfRow(z.lastRow)
        << ';' << ToolNumber(z.kMax) << ';' << CountNumberOfRow(z.atRow) << '\n';
  out << "outside=" << f.outside.size() << '\n';
  for (const OutsideCount& o : f.outside)
    out << o.record << ';' << CountNumberOfRow(o.row) << ';' << ToolNumber(o.value) << '\n';
  out << "verdict=" << ZoneVerdictWord(f.verdict) << '\n';
}

}  // namespace

bool isCliZonesCommand(const QStringList& args)
{
  return !args.isEmpty() && args[0] == QStringLiteral("zones");
}

int runCliZones(const QStringList& args, QTextStream& out, QTextStream& err)
{
  QString error;
  const auto parsed = ZonesParser(args).run(&error);
  if (!parsed) {
    err << "rz37m-tool: " << error << "\n\n" << cliZonesUsage();
    return CliUsageError;
  }
  ToolInputs in;
  if (!LoadToolInputs(parsed->linear, in, err))
    return CliDataError;
  ToolChoices choices;
  choices.removeTrend = parsed->linear.removeTrend;
  choices.stress = in.stressMode;
  choices.law = in.stress;
  MeasurementOptions options = ToolMeasurementOptions(choices);
  // The limits typed are those of the unit shown: MPa with --stress, else mT.
  options.zones.step = parsed->step ? *parsed->step : surveyStep(parsed->linear.file, err);
  // The same typed limits are set for both units, so they apply in whichever unit is shown: MPa
  // with --stress, mT without.
  options.zones.mT = parsed->limits;
  options.zones.MPa = parsed->limits;
  AnalysisRequest request;
  // Only the linear part is asked for, and its result carries the zone findings.
  request.parts = LinearPart;  // the zones are found with the line
  printFindings(AnalyseMeasurements(*in.grid, options, request).zones, out);
  return CliOk;
}

QString cliZonesUsage()
{
  return QStringLiteral(
      "  rz37m-tool zones FILE.csv [--step MM] [--k-limit K] [--upper V] [--lower V]\n"
      "                   [--trend] [--stress ROW] [--db STRESS_DB.csv]\n"
      "      the stress-concentration zones and the counts outside the limits of the\n"
      "      values the linear chart plots: zones=N, then RECORD;FIRST;LAST;KMAX;AT a zone;\n"
      "      outside=M, then RECORD;COUNT;VALUE a count; verdict=none|within|indications|\n"
      "      outside. K = |change of value| / step between neighbouring counts of a record\n"
      "      (per mm, in the unit shown); a zone is a run of steps with K >= the K limit;\n"
      "      a count above --upper or below --lower is outside. --step is the distance\n"
      "      between counts in mm (default: the step of FILE.survey, else 1); the limits\n"
      "      come only from the command line, in mT (in MPa with --stress). Numbers take a\n"
      "      decimal comma or point. Exit 2 for a step that is not above 0 or a limit that\n"
      "      is not a number.\n");
}
