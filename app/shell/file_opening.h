#pragma once
// The main window's opening of a large file: the reader on its worker thread,
// the memory the file is checked against, Escape watched while it runs, and
// the commands held off meanwhile.

#include "common/memory_probe.h"
#include "data/file_loader.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

// Escape pressed in any widget of one window, seen before the widget sees it:
// while installed, it is the window's one use of Escape.
class EscapeWatch : public QObject {
 public:
  EscapeWatch(QWidget& window, std::function<void()> pressed);
  void watch(bool on);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& m_window;
  std::function<void()> m_pressed;
  bool m_on = false;
};

// Files up to this size (about 250 000 counts) are read in one step: they open
// in a moment, and whoever opened one may look at it at once.
inline constexpr qint64 OneStepOpenBytes = qint64{4} << 20;

// The main window's opening of a file: the reader, the memory it is checked
// against, and the controls held off while a read runs, with their states
// before it.
struct FileOpening {
  explicit FileOpening(QWidget& window, std::function<void()> escape)
      : escapeWatch(window, std::move(escape))
  {
  }
  FileLoader loader;
  std::unique_ptr<MemoryProbe> memory = systemMemoryProbe();
  qint64 oneStepBytes = OneStepOpenBytes;
  EscapeWatch escapeWatch;
  QString path;
  QString statusBefore;
  QString shownProgress;
  std::vector<std::pair<QPointer<QObject>, bool>> held;
};
