#pragma once
// A file dialog of the form (OpenDialog1, SaveDialog1): the folder it opens in
// and its filter, which stay between uses as the form's dialog components keep
// them. The dialog itself is shown through the Prompts seam.

#include <QString>

struct TFileDialog {
  QString InitialDir;  // empty: the "Data" folder beside the program
  QString Filter;      // empty: the CSV filter
};
