#pragma once
// The drawing program: picture and report drawn with the program's windows,
// kept apart so that rz37m-tool itself links no window library.

#include <QString>

inline constexpr const char* DrawProgramName = "rz37m-tool-draw";

// Where the drawing program lives when rz37m-tool lives in `folder`.
QString drawProgramPath(const QString& folder);

// Runs `program` with rz37m-tool's own arguments after the program name and
// gives its exit status; -1 with *error when it could not be started.
int runInPlace(const QString& program, int argc, char** argv, QString* error);
