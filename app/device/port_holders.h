#pragma once
// Which other programs have a serial port's device open.
//
// Opening a port locks it, so another copy of this program, or a terminal
// program that locks as well, is turned away at once and the port is listed
// as " Port in use". A program that opens the device without locking it (a
// terminal reader such as `cat /dev/ttyUSB0`) is not turned away: it takes the
// instrument's answers before this program can read them, and the port looks
// silent. When a port stays silent the programs that hold its device are
// looked up here, so the user is told which one to close.
//
// Each platform has its own implementation of portHolders(); the texts are
// shared.

#include <QList>
#include <QString>

struct PortHolder {
  qint64 pid = 0;
  QString name;  // the program's name as the system gives it ("cat")
  bool operator==(const PortHolder&) const = default;
};

// The other processes that have the device open, by process number; this
// process is left out, and so is the program on the far side of a
// pseudo-terminal (a simulated instrument holds both sides). Empty when none is
// found or the system does not tell.
QList<PortHolder> portHolders(const QString& devicePath);

// "Port in use by cat, process 1234"; further holders follow as
// ", and by screen, process 99". Empty for no holder.
QString portHoldersText(const QList<PortHolder>& holders);
