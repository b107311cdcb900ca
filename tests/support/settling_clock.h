#pragma once
// A fixed clock for tests that talk to a simulated instrument over a real
// pseudo-terminal.

#include "common/clock.h"
#include "device/com_port.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

// Fixed time; a pause lasts until the answer has stopped growing, at most as
// long as asked (the whole pause only for an instrument that stays silent).
class SettlingClock : public FixedClock {
 public:
  using FixedClock::FixedClock;
  TCustomComPort* port = nullptr;
  // An instrument in another process may be slow to start its answer on a
  // busy machine: an answer not yet begun is waited for this long (0: the
  // pause asked for). Only an instrument that stays silent costs the wait.
  int firstAnswerWaitMs = 0;
  // Time passes without waiting for anything (an instrument's silence).
  void advance(int ms) { FixedClock::sleep(ms); }
  void sleep(int ms) override
  {
    FixedClock::sleep(ms);
    QElapsedTimer waited;
    waited.start();
    int queued = 0;
    qint64 lastGrowth = 0;
    const int limit = std::max(ms, firstAnswerWaitMs);
    while (waited.elapsed() < limit && port != nullptr && port->Connected()) {
      const int now = port->QueuedInputCount();
      if (now != queued) {
        queued = now;
        lastGrowth = waited.elapsed();
      } else if (queued > 0 && waited.elapsed() - lastGrowth >= 5) {
        return;
      }
      QTest::qWait(1);
    }
  }
};
