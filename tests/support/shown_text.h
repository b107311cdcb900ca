#pragma once
// A menu item's or label's text as the user reads it: the "&" that marks its
// Alt key is not shown ("&&" shows as "&").

#include <QString>

inline QString shownText(const QString& text)
{
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size())
      ++i;
    out += text[i];
  }
  return out;
}
