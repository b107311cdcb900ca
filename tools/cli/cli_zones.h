#pragma once
// rz37m-tool zones: the stress-concentration zones, the counts outside the
// limits and the verdict of a measurement file, as the window finds them.

#include <QStringList>
#include <QTextStream>

bool isCliZonesCommand(const QStringList& args);

// Runs `zones` with the arguments after the command name: 0 done, 1 a file or
// data error, 2 a usage error.
int runCliZones(const QStringList& args, QTextStream& out, QTextStream& err);

QString cliZonesUsage();
