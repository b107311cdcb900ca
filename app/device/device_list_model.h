#pragma once
// The device list: the candidate serial ports with what probing each found.
// What a row shows is made from its status and fields; what the dialog does
// with a row (connect, set the clocks) is decided from the status, never from
// a shown text.

#include "device/device_probe.h"

#include <QObject>
#include <QString>
#include <QVector>

enum class PortStatus {
  NotProbed,     // listed, not asked yet
  Probing,       // being asked now
  Found,         // an instrument answered (model and serial number when it gave them)
  NoAnswer,      // the port opened, its clock query went unanswered
  NoPermission,  // this user may not open the port
  InUse,         // another program holds it (holders named when known)
  Failed         // the probe ended with an error (detail); the cells keep what they showed
};

struct DeviceRow {
  QString port;
  PortStatus status = PortStatus::NotProbed;
  QString deviceText;  // column 0 as shown: " RZ-37m  SN00417", " Unknown", " Port in use"...
  QString clockText;   // column 2 as shown: the clock, "No answer", "Join group dialout"...
  QString model;
  QString serialNumber;
  QString advice;  // what the user can do about a refused or busy port
  QString detail;  // the error that ended the probe
  QList<PortHolder> holders;
  bool connectable = false;

  // Column 1 as shown.
  QString portText() const { return port; }
};

class DeviceListModel : public QObject {
  Q_OBJECT
 public:
  explicit DeviceListModel(QObject* parent = nullptr) : QObject(parent) {}

  const QVector<DeviceRow>& rows() const { return m_rows; }
  int rowCount() const { return static_cast<int>(m_rows.size()); }
  // The row at `index`, an empty one outside the list.
  DeviceRow row(int index) const { return m_rows.value(index); }

  // Rows from `count` on go; new rows are not probed.
  void resize(int count);
  void setProbing(int index);
  // The probe's result; what it did not reach keeps what the row held.
  void setResult(int index, const PortProbeResult& result);

  // Whether the clocks may be set: something was found and no instrument is silent.
  bool clockSettingAllowed() const;
  // The ports of all rows that have one.
  QStringList ports() const;

  // The number of serial ports the computer had at the last look.
  int serialPortCount() const { return m_serialPortCount; }
  void setSerialPortCount(int count) { m_serialPortCount = count; }

 Q_SIGNALS:
  void changed();

 private:
  QVector<DeviceRow> m_rows;
  int m_serialPortCount = 0;
};
