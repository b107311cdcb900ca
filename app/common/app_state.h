#pragma once
// The main window's shared state: what the other modules read and write
// besides the controls. Everything here lives on the user-interface thread.

#include "data/data_origin.h"

#include <QString>

struct AppState {
  bool DataLoaded = false;
  int RecordsCount = 0;
  double RangeMin = 0.0;
  double RangeMax = 0.0;
  double RangeMean = 0.0;
  double CurrentMean = 0.0;
  int ShownRowCount = 0;
  // Where the measurements on display came from; empty in file-list mode.
  DataOrigin Origin;
  // The measurements were edited since they were loaded or last saved whole.
  bool Changed = false;
};
