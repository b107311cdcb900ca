#pragma once
// Tool tips guess whether their text is markup. Names of files, ports,
// programs and stress items come from outside and must read as written, so a
// text that could pass for markup is escaped and shown as it stands.

#include <QString>
#include <QTextDocument>

inline QString plainToolTip(const QString& text)
{
  if (!Qt::mightBeRichText(text))
    return text;
  QString escaped = text.toHtmlEscaped();
  escaped.replace(u'\n', QStringLiteral("<br>"));
  return QStringLiteral("<qt>") + escaped + QStringLiteral("</qt>");
}
