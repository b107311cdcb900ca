#pragma once
// Where the measurements on display came from: the instrument that sent them
// (its model and serial number, the file's name in its memory, when it
// arrived) or the file opened from disk. It is taken when the data are loaded
// and goes with them, so that nothing shown later about the data is read back
// from a window that may by then show another instrument.

#include <QDateTime>
#include <QString>

struct DataOrigin {
  QString path;            // a file opened from disk; empty for a download
  QString model;           // of the instrument; empty for a file from disk
  QString serialNumber;    // as the instrument gives it, "00417"; may be empty
  QString instrumentFile;  // the file's name in the instrument's memory
  QDateTime received;      // when the download was complete
  QString port;            // the serial port the download came through

  // Nothing is loaded.
  bool empty() const { return path.isEmpty() && instrumentFile.isEmpty(); }

  static DataOrigin fromFile(const QString& path);
  // deviceText: the instrument as the device list names it (" RZ-37m  SN00417").
  static DataOrigin fromInstrument(const QString& deviceText, const QString& listedName,
                                   const QDateTime& received);

  // The file's own name: the instrument's file name without its padding, or
  // the name of the file on disk without its folder.
  QString fileName() const;
  // The report's line for the file: the path on disk, or the instrument's file
  // name and when it arrived.
  QString fileText() const;
  // Model and serial number; empty for a file from disk.
  QString instrumentText() const;
};

// A file name as the instrument lists it ("A        .csv", the name and
// extension fields padded with blanks) as a person writes it ("A.csv").
QString unpaddedFileName(const QString& listedName);
