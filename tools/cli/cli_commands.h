#pragma once
// The commands of rz37m-tool over the same core the application uses. Each
// writes its result to out and, on a file or data error, one line to err.

#include "cli_options.h"

#include "analysis/measurement_analysis.h"

#include <QTextStream>

#include <memory>

enum CliExit { CliOk = 0, CliDataError = 1, CliUsageError = 2 };

int runCliCommand(const CliOptions& options, QTextStream& out, QTextStream& err);

// What a command works on: the file's grid and the unit it is shown in.
struct ToolInputs {
  std::unique_ptr<MeasurementGrid> grid = std::make_unique<MeasurementGrid>();
  bool stressMode = false;
  StressLaw stress;
  QString stressItemName;  // the applied item's name, with --stress
};
// Reads the options' file and, with --stress, the stress table; false after
// one line on err.
bool LoadToolInputs(const CliOptions& options, ToolInputs& inputs, QTextStream& err);

// A number as the commands print it: the shortest text that reads back as the
// same double, with the decimal comma.
QString ToolNumber(double v);

// The options of a tool command as the window would hold them: a map of
// `lines` x `columns` is the custom map view of that size.
struct ToolChoices {
  bool removeTrend = false;
  bool stress = false;
  StressLaw law;
  bool transpose = false;
  bool byRecord = false;
  int mapLines = 3;
  int mapColumns = 12;
};
MeasurementOptions ToolMeasurementOptions(const ToolChoices& choices);

// The parts of the analysis a command prints or draws.
MeasurementAnalysis AnalyseForTool(const MeasurementGrid& grid, const ToolChoices& choices,
                                   unsigned parts, int record = 1);
