#pragma once
// rz37m-tool table: the measurements as the window's "Table with header
// (spreadsheets)" writes them.

#include <QStringList>
#include <QTextStream>

// Whether the arguments (after the program name) ask for `table`.
bool isCliTableCommand(const QStringList& args);

// Runs `table` with the arguments after the command name: 0 written, 1 a file
// or data error, 2 a usage error.
int runCliTable(const QStringList& args, QTextStream& out, QTextStream& err);

QString cliTableUsage();
