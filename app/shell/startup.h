#pragma once

#include <QString>

// The program's start-up, message loop and exit status.
int runApplication(int argc, char** argv);

// The measurement file the command line names, as an absolute path: its last
// argument, unless that is empty, an option or the value of one (Qt's own,
// such as "-platform xcb"); empty when there is none.
QString measurementFileArgument(int argc, char** argv);
