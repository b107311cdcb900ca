#include "device/device_list_model.h"

#include "data/data_origin.h"

void DeviceListModel::resize(int count)
{
  m_rows.resize(count);
  Q_EMIT changed();
}

void DeviceListModel::setProbing(int index)
{
  if (index >= m_rows.size())
    m_rows.resize(index + 1);
  m_rows[index].status = PortStatus::Probing;
  Q_EMIT changed();
}

namespace {

PortStatus statusOf(const PortProbeResult& r)
{
  if (r.accessDenied)
    return PortStatus::NoPermission;
  if (r.inUse)
    return PortStatus::InUse;
  if (r.clock && !r.clockAnswered)
    return PortStatus::NoAnswer;
  if (r.clock)
    return PortStatus::Found;
  return PortStatus::Failed;
}

}  // namespace

void DeviceListModel::setResult(int index, const PortProbeResult& r)
{
  if (index >= m_rows.size())
    m_rows.resize(index + 1);
  DeviceRow& row = m_rows[index];
  const bool wasConnectable = row.connectable;
  // A probe that reached no cell leaves the row as it was shown, port included.
  const QString shownPort = row.port;
  row.status = statusOf(r);
  row.detail = r.failure;
  row.holders = r.holders;
  if (row.status != PortStatus::Failed)
    row.advice = r.accessDenied ? accessAdvice(*r.port)
                                : (r.inUse ? inUseAdvice(*r.port, r.holders) : QString());
  if (r.device) {
    row.deviceText = *r.device;
    const DataOrigin named = DataOrigin::fromInstrument(*r.device, QString(), {});
    row.model = row.status == PortStatus::Found ? named.model : QString();
    row.serialNumber = row.status == PortStatus::Found ? named.serialNumber : QString();
  }
  row.port = r.port ? *r.port : (row.status == PortStatus::Failed ? shownPort : row.port);
  if (r.clock)
    row.clockText = *r.clock;
  // A busy or silent port cannot be connected until it is let go or answers;
  // a refused one can be tried, and Connect says why it fails.
  switch (row.status) {
    case PortStatus::Found:
    case PortStatus::NoPermission:
      row.connectable = !row.port.isEmpty();
      break;
    case PortStatus::Failed:
      row.connectable = wasConnectable && !row.port.isEmpty();
      break;
    default:
      row.connectable = false;
  }
  Q_EMIT changed();
}

bool DeviceListModel::clockSettingAllowed() const
{
  if (m_rows.isEmpty())
    return false;
  for (const DeviceRow& row : m_rows)
    if (row.status == PortStatus::NoAnswer)
      return false;
  return true;
}

QStringList DeviceListModel::ports() const
{
  QStringList ports;
  for (const DeviceRow& row : m_rows)
    if (!row.port.isEmpty())
      ports << row.port;
  return ports;
}
