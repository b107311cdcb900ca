#pragma once
// rz37m-tool compare: a repeat survey against an earlier one of the same
// object, count by count, with the statistics of the changes.

#include <QStringList>
#include <QTextStream>

// Whether the arguments (after the program name) ask for `compare`.
bool isCliCompareCommand(const QStringList& args);

// Runs `compare` with the arguments after the command name: 0 done, 1 a file
// or data error, 2 a usage error.
int runCliCompare(const QStringList& args, QTextStream& out, QTextStream& err);

QString cliCompareUsage();
