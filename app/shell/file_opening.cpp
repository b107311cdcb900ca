#include "shell/file_opening.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

EscapeWatch::EscapeWatch(QWidget& window, std::function<void()> pressed)
    : m_window(window), m_pressed(std::move(pressed))
{
}

void EscapeWatch::watch(bool on)
{
  if (on == m_on)
    return;
  m_on = on;
  if (on)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

bool EscapeWatch::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
    return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != &m_window)
    return false;
  m_pressed();
  return true;
}
