// The window's own charts after a large file is opened: what they show with
// the envelope looks like the drawing of every point, in the linear and in the
// circular view, and a lone extreme is on screen.

#include "charts/chart.h"
#include "charts/pixel_envelope.h"
#include "charts/series_plot.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/scripted_prompts.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int Counts = 60000;
constexpr int SpikeAt = Counts / 3;

// A noisy wave in records of 50 counts, one count at 19,90 mT.
QByteArray measurementFile()
{
  QByteArray out;
  char line[32];
  for (int i = 0; i < Counts; ++i) {
    if (i > 0 && i % 50 == 0)
      out += QByteArray(14, ' ') + "\r\n";
    const double noise = ((i * 7919) % 101 - 50) / 50.0;
    int c =
        static_cast<int>(std::lround(100.0 * (10.0 + 4.0 * std::sin(i * 9.0 / Counts) + noise)));
    if (i == SpikeAt)
      c = 1990;
    std::snprintf(line, sizeof line, "%02d:%02d:%02d;%02d,%02d\r\n", (i / 3600) % 24, (i / 60) % 60,
                  i % 60, c / 100, c % 100);
    out += line;
  }
  return out;
}

int colourDistance(QRgb a, QRgb b)
{
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

// Pixels of `a` whose colour is nowhere within one pixel of the same place in `b`.
int unmatchedPixels(const QImage& a, const QImage& b)
{
  int unmatched = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const QPoint q(x + dx, y + dy);
          found = b.rect().contains(q) && colourDistance(a.pixel(x, y), b.pixel(q)) <= 100;
        }
      unmatched += found ? 0 : 1;
    }
  }
  return unmatched;
}

QImage onScreen(Chart& chart, bool withEnvelope)
{
  envelope::setEnabled(withEnvelope);
  chart.replot();
  QImage image = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
  envelope::setEnabled(true);
  return image;
}

}  // namespace

class TestWindowEnvelope : public QObject {
  Q_OBJECT

 private slots:
  void init()
  {
    fx.startInNewFolder();
    const QString path = fx.dir->filePath(QStringLiteral("big.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(measurementFile()) > 0);
    file.close();
    fx.f().openFile(path);
  }
  void cleanup()
  {
    envelope::setEnabled(true);
    fx.stop();
  }
  void viewsLookLikeEveryPoint_data();
  void viewsLookLikeEveryPoint();

 private:
  BasicMainWindowFixture<ScriptedPrompts> fx;
};

void TestWindowEnvelope::viewsLookLikeEveryPoint_data()
{
  QTest::addColumn<ViewKind>("view");
  QTest::newRow("linear") << ViewKind::Linear;
  QTest::newRow("circular") << ViewKind::Circular;
}

void TestWindowEnvelope::viewsLookLikeEveryPoint()
{
  QFETCH(ViewKind, view);
  WindowUnderTest& f = fx.f();
  f.viewAction(view)->trigger();
  QApplication::processEvents();
  Chart& chart = view == ViewKind::Linear ? static_cast<Chart&>(*f.Chart1) : *f.Chart2;
  ChartSeries* values = view == ViewKind::Linear ? f.LinearSeries(1) : f.CircularSeries(0);
  QVERIFY(chart.isVisible());
  QVERIFY2(values->count() >= Counts, qPrintable(QString::number(values->count())));
  const QImage every = onScreen(chart, false);
  const QImage withEnvelope = onScreen(chart, true);
  QCOMPARE(withEnvelope.size(), every.size());
  const int limit = every.width() * every.height() / 2000;
  const int missing = unmatchedPixels(every, withEnvelope);
  const int extra = unmatchedPixels(withEnvelope, every);
  QVERIFY2(
      missing <= limit && extra <= limit,
      qPrintable(
          QStringLiteral("%1 missing, %2 extra, %3 allowed").arg(missing).arg(extra).arg(limit)));
  // The lone extreme: the count's own point is drawn (a bluish pixel by it).
  int spike = -1;
  for (int i = 0; i < values->count() && spike < 0; ++i)
    if (!values->isNull(i) && values->y(i) > 19.0)
      spike = i;
  QVERIFY(spike >= 0);
  const QPoint at = values->plot()->toPixel(values->x(spike), values->y(spike)).toPoint();
  bool drawn = false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const QPoint q = at + QPoint(dx, dy);
      drawn = drawn || (withEnvelope.rect().contains(q) &&
                        qBlue(withEnvelope.pixel(q)) - qRed(withEnvelope.pixel(q)) > 40);
    }
  QVERIFY2(drawn, qPrintable(QStringLiteral("nothing at (%1, %2)").arg(at.x()).arg(at.y())));
}

QTEST_MAIN(TestWindowEnvelope)
#include "test_window_envelope.moc"
