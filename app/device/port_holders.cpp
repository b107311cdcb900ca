#include "device/port_holders.h"

#include <QStringList>

QString portHoldersText(const QList<PortHolder>& holders)
{
  QStringList named;
  for (const PortHolder& holder : holders) {
    const QString process = QStringLiteral("process ") + QString::number(holder.pid);
    // A name the system would not give is left out, not guessed.
    named << (holder.name.isEmpty() ? process : holder.name + QStringLiteral(", ") + process);
  }
  if (named.isEmpty())
    return QString();
  return QStringLiteral("Port in use by ") + named.join(QStringLiteral(", and by "));
}
