// rz37m-tool-draw: picture and report, drawn by the program's own windows off
// screen. rz37m-tool hands these two commands over with all their arguments.

#include "cli_commands.h"
#include "cli_export.h"
#include "common/file_size_signal.h"

#include <QString>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
  ignoreFileSizeSignal();
  const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (command == QStringLiteral("picture") || command == QStringLiteral("report"))
    return runExportCommand(argc, argv);
  QTextStream err(stderr);
  err << "rz37m-tool-draw: draws picture and report for rz37m-tool; run rz37m-tool for the "
         "other commands\n"
      << exportUsage();
  return CliUsageError;
}
