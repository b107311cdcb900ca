#pragma once
// The main window's shared state: what the other modules read and write
// besides the controls. Everything here lives on the user-interface thread.

#include "data/data_origin.h"

#include <QString>

inline const QString NoPortSelected = QStringLiteral("No port selected");

struct AppState {
  unsigned char DialogueState = 2;
  QString SelectedPort = NoPortSelected;
  // The connected instrument as the device list named it when Connect was
  // pressed; the list's current row may since show another one.
  QString ConnectedInstrument;
  unsigned char SerialValueCount = 0;
  QString ReceiveBuffer;
  QString LoadingFileName;
  int ExpectedBytes = 0;
  int ReceivedBytes = 0;
  QString DeletingFileName;  // the file whose deletion was last sent
};
