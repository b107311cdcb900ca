// The surface's marked nodes as the 3D graph draws them (OpenGL: run under
// xvfb-run): a red ball on each marked node, none without marks, and no more
// balls than the graph can carry on a large map.

#include "charts/surface_chart.h"

#include <QTest>

#include <cmath>

namespace {

// Pixels clearly red: the balls, on a surface whose palette is all blue.
int redPixels(const QImage& image)
{
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += c.red() > 120 && c.red() > 2 * c.green() && c.red() > 2 * c.blue();
    }
  return n;
}

}  // namespace

class TestZoneSurface : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void marksAreRedBallsOnTheSurface();
  void aLargeMapCarriesAtMostTheMostBalls();
};

void TestZoneSurface::marksAreRedBallsOnTheSurface()
{
  SurfaceChart chart;
  chart.resize(500, 400);
  SurfaceLook look;
  look.colors = {0xFF0000u, 0xFF0000u, 0xFF0000u};  // blue, blue, blue
  chart.setLook(look);
  // A 4 x 3 map with a step up between columns 1 and 2.
  const QVector<double> values = {5, 5, 12, 12, 5, 5, 12, 12, 5, 5, 12, 12};
  chart.setMap(4, 3, values);
  chart.setValueRange(0, 14);
  chart.setBottomMaximum(3);
  chart.setDepthMaximum(2);
  chart.show();
  QVERIFY(QTest::qWaitForWindowExposed(&chart));
  QCOMPARE(redPixels(chart.picture()), 0);

  QVector<bool> marks(12, false);
  for (int z = 0; z < 3; ++z)
    marks[z * 4 + 1] = marks[z * 4 + 2] = true;
  chart.setMarks(marks);
  QCOMPARE(chart.markCount(), 6);
  QCOMPARE(chart.markedNodes(), (QVector<QPoint>{{1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}));
  QCOMPARE(chart.graph()->customItems().size(), 6);
  QVERIFY(redPixels(chart.picture()) > 30);

  chart.setMarks({});
  QCOMPARE(chart.graph()->customItems().size(), 0);
  QCOMPARE(redPixels(chart.picture()), 0);
}

void TestZoneSurface::aLargeMapCarriesAtMostTheMostBalls()
{
  SurfaceChart chart;
  const int columns = 1000;
  const int lines = 100;
  QVector<double> values(columns * lines);
  for (int i = 0; i < values.size(); ++i)
    values[i] = i % 2 ? 5.0 : 12.0;
  chart.setMap(columns, lines, values);
  values[7] = std::nan("");  // a hole is never marked
  chart.setMap(columns, lines, values);
  chart.setMarks(QVector<bool>(columns * lines, true));
  QCOMPARE(chart.markCount(), columns * lines - 1);
  QCOMPARE(chart.markedNodes().size(), SurfaceChart::MaxMarkers);
  QCOMPARE(chart.graph()->customItems().size(), SurfaceChart::MaxMarkers);
}

QTEST_MAIN(TestZoneSurface)
#include "test_zone_surface.moc"
