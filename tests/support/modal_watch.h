#pragma once
// Tests that drive the real Qt dialogs: the dialog runs its own event loop, so
// what the test does in it is set up before the dialog opens.

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `act` on the first modal window that opens after this call, from the
// event loop that window runs; each act is used once.
inline void whenModalOpens(std::function<void(QWidget*)> act)
{
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible())
      return;
    poll->stop();
    poll->deleteLater();
    act(modal);
  });
  poll->start();
}
