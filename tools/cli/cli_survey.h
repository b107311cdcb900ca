#pragma once
// rz37m-tool survey: prints the survey record beside a measurement file and,
// with --set, changes keys of it first.

#include <QStringList>
#include <QTextStream>

bool isCliSurveyCommand(const QStringList& args);

// Runs `survey` with the arguments after the command name. 0 done, 1 the
// record cannot be written, 2 a usage error (an unknown key among them).
int runCliSurvey(const QStringList& args, QTextStream& out, QTextStream& err);

QString cliSurveyUsage();
