// Charts with far more points than pixels: what is drawn with the envelope
// looks like the drawing of every point (on screen, in pictures, in vector
// output at the report's scale), keeps a lone extreme, and a PDF of many
// points stays small.

#include "charts/chart.h"
#include "charts/pixel_envelope.h"
#include "charts/report_pdf.h"
#include "charts/series_plot.h"

#include <qcustomplot.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

namespace {

constexpr int SpikeAt = 3;  // the lone extreme sits at this fraction of the points (in tenths)
constexpr double Spike = 19.5;

// Noisy counts around a slow wave with one lone extreme, a break every
// `recordLength` counts when given.
struct Counts {
  QVector<double> xs;
  QVector<double> ys;
  QVector<bool> nulls;
  int spike = 0;
};

Counts counts(int n, int recordLength = 0, double xSpan = 0.0)
{
  std::mt19937 random(11);
  std::uniform_real_distribution<double> noise(-0.8, 0.8);
  Counts c;
  c.xs.resize(n);
  c.ys.resize(n);
  c.nulls.resize(n);
  for (int i = 0; i < n; ++i) {
    c.xs[i] = xSpan > 0.0 ? xSpan * i / n : i;
    c.ys[i] = 10.0 + 4.0 * std::sin(i * 9.0 / n) + noise(random);
    c.nulls[i] = recordLength > 0 && i % recordLength == 0;
  }
  c.spike = n * SpikeAt / 10 + 1;
  c.ys[c.spike] = Spike;
  c.nulls[c.spike] = false;
  return c;
}

enum class Look { Line, Dots, LineAndDots, Polygon, PolygonAndPointers };

std::unique_ptr<Chart> makeChart(Look look, const Counts& c)
{
  if (look == Look::Polygon || look == Look::PolygonAndPointers) {
    auto chart = std::make_unique<PolarChart>();
    chart->resize(360, 360);
    ChartSeries* s = chart->addSeries(ChartSeries::Kind::Polar);
    s->setColor(QColor(0, 0, 127));
    s->setPointer(2, Qt::blue, QColor(0, 0, 127));
    s->setPointerVisible(look == Look::PolygonAndPointers);
    s->setPoints(c.xs, c.ys, c.nulls);
    chart->leftAxis().setRange(0, 20);
    return chart;
  }
  auto chart = std::make_unique<LinearChart>();
  chart->resize(640, 320);
  chart->setChartMargins(40, 28, 16, 16);
  chart->bottomAxis().setRange(0, c.xs.size());
  chart->leftAxis().setRange(0, 20);
  if (look != Look::Dots) {
    ChartSeries* line = chart->addSeries(ChartSeries::Kind::Line);
    line->setColor(QColor(0, 0, 127));
    line->setPoints(c.xs, c.ys, c.nulls);
  }
  if (look != Look::Line) {
    ChartSeries* dots = chart->addSeries(ChartSeries::Kind::Point);
    dots->setPointer(2, Qt::blue, QColor(0, 0, 127));
    dots->setPointerVisible(true);
    dots->setPoints(c.xs, c.ys, c.nulls);
  }
  return chart;
}

// The chart drawn as vectors (the PDF's and the report's drawing) into an
// image whose pixels stand for the device's, at a scale like the report's.
QImage vectorDrawing(Chart& chart, double scale, qreal pixelRatio = 1.0)
{
  const QSize size = chart.size();
  QImage image((QSizeF(size) * scale * pixelRatio).toSize(), QImage::Format_RGB32);
  image.setDevicePixelRatio(pixelRatio);
  image.fill(Qt::white);
  QCPPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(scale, scale);
  painter.setMode(QCPPainter::pmVectorized);
  chart.fitForPicture();
  chart.plot()->toPainter(&painter, size.width(), size.height());
  painter.end();
  return image;
}

// Raster drawing into an image of that device pixel ratio.
QImage rasterDrawing(Chart& chart, qreal pixelRatio)
{
  chart.fitForPicture();
  return chart.plot()
      ->toPixmap(chart.width(), chart.height(), pixelRatio)
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

int colourDistance(QRgb a, QRgb b)
{
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

// Pixels of `a` whose colour appears nowhere within one pixel of the same place
// in `b` (antialiasing and a point shifted by less than a pixel do not count).
int unmatchedPixels(const QImage& a, const QImage& b, int tolerance)
{
  int unmatched = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb c = a.pixel(x, y);
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy) {
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const QPoint q(x + dx, y + dy);
          found = b.rect().contains(q) && colourDistance(c, b.pixel(q)) <= tolerance;
        }
      }
      unmatched += found ? 0 : 1;
    }
  }
  return unmatched;
}

// The same picture within antialiasing: at most a few stray pixels either way.
void verifyLooksAlike(const QImage& envelope, const QImage& every)
{
  QCOMPARE(envelope.size(), every.size());
  const int limit = envelope.width() * envelope.height() / 2000;
  const int missing = unmatchedPixels(every, envelope, 100);
  const int extra = unmatchedPixels(envelope, every, 100);
  QVERIFY2(missing <= limit && extra <= limit,
           qPrintable(QStringLiteral("%1 pixels of every point's drawing missing, %2 extra "
                                     "(allowed %3)")
                          .arg(missing)
                          .arg(extra)
                          .arg(limit)));
}

QImage drawn(const std::function<QImage()>& draw, bool withEnvelope)
{
  envelope::setEnabled(withEnvelope);
  QImage image = draw();
  envelope::setEnabled(true);
  return image;
}

// True when some pixel within `reach` of `at` has the series' blue (the
// background and the grid are grey or white).
bool blueNear(const QImage& image, const QPointF& at, int reach)
{
  const QPoint c = at.toPoint();
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const QPoint q = c + QPoint(dx, dy);
      if (image.rect().contains(q) && qBlue(image.pixel(q)) - qRed(image.pixel(q)) > 40)
        return true;
    }
  }
  return false;
}

double xSpanOf(Look look)
{
  return look == Look::Polygon || look == Look::PolygonAndPointers ? 360.0 : 0.0;
}

}  // namespace

Q_DECLARE_METATYPE(Look)

class TestChartEnvelope : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { envelope::setEnabled(true); }
  void reduceKeepsFirstExtremesAndLast();
  void pointersHiddenWholeAreLeftOut();
  void hiddenPointersChangeNoPixel_data();
  void hiddenPointersChangeNoPixel();
  void envelopeLooksLikeEveryPoint_data();
  void envelopeLooksLikeEveryPoint();
  void shownChartLooksLikeEveryPoint_data();
  void shownChartLooksLikeEveryPoint();
  void loneExtremeIsDrawn_data();
  void loneExtremeIsDrawn();
  void manyPointsMakeASmallPdf_data();
  void manyPointsMakeASmallPdf();
  void reportOfManyPointsStaysSmall();
};

void TestChartEnvelope::reduceKeepsFirstExtremesAndLast()
{
  // Columns 0 0 0 0 0 | break | 1 1 | 2: the run of column 0 keeps its first,
  // its highest (1), its lowest (3) and its last; a break is kept as it is.
  const std::vector<std::int64_t> column{0, 0, 0, 0, 0, envelope::Break, 1, 1, 2};
  const std::vector<double> value{5, 9, 4, 1, 6, 0, 3, 3, 7};
  const std::vector<envelope::Kept> kept = envelope::reduce(
      static_cast<int>(column.size()), [&](int i) { return column[size_t(i)]; },
      [&](int i) { return value[size_t(i)]; });
  const std::vector<envelope::Kept> expected{
      {0, 0, false}, {1, 0, true},  {3, 0, true}, {4, 0, false}, {5, envelope::Break, false},
      {6, 1, false}, {7, 1, false}, {8, 2, false}};
  QCOMPARE(kept, expected);
}

void TestChartEnvelope::pointersHiddenWholeAreLeftOut()
{
  // Three diamonds of width 5 on one spot, then one two pixels aside, then one
  // far away: of the spot only the last drawn shows; the one aside still shows
  // an edge beyond the later ones; the far one shows.
  const QVector<QPointF> centres{
      {20.5, 20.5}, {20.5, 20.5}, {20.5, 20.5}, {22.5, 20.5}, {60.5, 60.5}};
  const std::vector<int> kept =
      envelope::visiblePointers(centres, QTransform(), QRectF(0, 0, 100, 100), 5.0, true);
  QCOMPARE(kept, (std::vector<int>{2, 3, 4}));
  // A diamond surrounded by later ones on every side is hidden whole.
  QVector<QPointF> cloud{{50.5, 50.5}};
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      if (dx != 0 || dy != 0)
        cloud.append(QPointF(50.5 + dx, 50.5 + dy));
  const std::vector<int> shown =
      envelope::visiblePointers(cloud, QTransform(), QRectF(0, 0, 100, 100), 5.0, true);
  QVERIFY(shown.front() != 0);
  // Colours that let the ones below show through keep every pointer.
  QCOMPARE(
      envelope::visiblePointers(cloud, QTransform(), QRectF(0, 0, 100, 100), 5.0, false).size(),
      size_t(cloud.size()));
}

// Diamonds as the charts draw them (width 5, outline 1), those listed, on white.
QImage diamonds(const QVector<QPointF>& centres, const std::vector<int>& which, double scale)
{
  QImage image(QSize(80, 80) * scale, QImage::Format_RGB32);
  image.fill(Qt::white);
  QCPPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(scale, scale);
  const QCPScatterStyle style(QCPScatterStyle::ssDiamond, QPen(QColor(0, 0, 127), 1),
                              QBrush(Qt::blue), 5.0);
  style.applyTo(&p, QPen());
  for (int i : which)
    style.drawShape(&p, centres[i]);
  return image;
}

void TestChartEnvelope::hiddenPointersChangeNoPixel_data()
{
  QTest::addColumn<bool>("wholePixels");
  QTest::addColumn<double>("scale");
  QTest::newRow("anywhere") << false << 1.0;
  QTest::newRow("on whole pixels") << true << 1.0;
  QTest::newRow("anywhere, twice the pixels") << false << 2.0;
  QTest::newRow("on whole pixels, twice the pixels") << true << 2.0;
}

void TestChartEnvelope::hiddenPointersChangeNoPixel()
{
  QFETCH(bool, wholePixels);
  QFETCH(double, scale);
  // A dense cloud with a ragged edge: most pointers lie under later ones.
  std::mt19937 random(5);
  std::normal_distribution<double> spread(40.0, 9.0);
  QVector<QPointF> centres;
  for (int i = 0; i < 4000; ++i) {
    const QPointF c(spread(random), spread(random));
    centres.append(wholePixels ? QPointF(c.toPoint()) : c);
  }
  // One per device pixel either way; the opaque ones also leave out those
  // hidden whole, which must change no pixel.
  const QTransform device = QTransform::fromScale(scale, scale);
  const QRectF clip(0, 0, 80, 80);
  const std::vector<int> perPixel = envelope::visiblePointers(centres, device, clip, 5.0, false);
  const std::vector<int> shown = envelope::visiblePointers(centres, device, clip, 5.0, true);
  QVERIFY2(shown.size() < perPixel.size() * 9 / 10,
           qPrintable(QStringLiteral("%1 of %2").arg(shown.size()).arg(perPixel.size())));
  const QImage every = diamonds(centres, perPixel, scale);
  const QImage some = diamonds(centres, shown, scale);
  int worst = 0;
  for (int y = 0; y < every.height(); ++y)
    for (int x = 0; x < every.width(); ++x)
      worst = std::max(worst, colourDistance(every.pixel(x, y), some.pixel(x, y)));
  // A pixel left out is covered by an eighth at most: a faint tint.
  QVERIFY2(worst <= 40, qPrintable(QString::number(worst)));
}

void TestChartEnvelope::envelopeLooksLikeEveryPoint_data()
{
  QTest::addColumn<Look>("look");
  QTest::addColumn<int>("recordLength");
  QTest::addColumn<QString>("device");
  QTest::addColumn<double>("scale");
  QTest::newRow("line, image") << Look::Line << 0 << "raster" << 1.0;
  QTest::newRow("line in records, image x2") << Look::Line << 50 << "raster" << 2.0;
  QTest::newRow("dots, image") << Look::Dots << 0 << "raster" << 1.0;
  QTest::newRow("line and dots, image x2") << Look::LineAndDots << 50 << "raster" << 2.0;
  QTest::newRow("line and dots, vector") << Look::LineAndDots << 0 << "vector" << 1.0;
  QTest::newRow("line and dots, vector at report scale")
      << Look::LineAndDots << 50 << "vector" << 0.57;
  QTest::newRow("polygon, image") << Look::Polygon << 0 << "raster" << 1.0;
  QTest::newRow("polygon and pointers, image") << Look::PolygonAndPointers << 0 << "raster" << 1.0;
  QTest::newRow("polygon and pointers, image x2")
      << Look::PolygonAndPointers << 0 << "raster" << 2.0;
  QTest::newRow("polygon and pointers, vector at report scale")
      << Look::PolygonAndPointers << 0 << "vector" << 0.57;
  QTest::newRow("polygon with nulls, vector x2") << Look::Polygon << 50 << "vector" << 2.0;
}

void TestChartEnvelope::envelopeLooksLikeEveryPoint()
{
  QFETCH(Look, look);
  QFETCH(int, recordLength);
  QFETCH(QString, device);
  QFETCH(double, scale);
  const Counts c = counts(40000, recordLength, xSpanOf(look));
  const std::unique_ptr<Chart> chart = makeChart(look, c);
  // Scale 2 of a raster is a device pixel ratio of 2; of a vector drawing, an
  // image of twice the resolution.
  const std::function<QImage()> draw = [&] {
    return device == QLatin1String("raster") ? rasterDrawing(*chart, scale)
           : scale == 2.0                    ? vectorDrawing(*chart, 1.0, 2.0)
                                             : vectorDrawing(*chart, scale);
  };
  verifyLooksAlike(drawn(draw, true), drawn(draw, false));
}

void TestChartEnvelope::shownChartLooksLikeEveryPoint_data()
{
  QTest::addColumn<Look>("look");
  QTest::newRow("linear") << Look::LineAndDots;
  QTest::newRow("circular") << Look::PolygonAndPointers;
}

void TestChartEnvelope::shownChartLooksLikeEveryPoint()
{
  QFETCH(Look, look);
  const Counts c = counts(40000, 25, xSpanOf(look));
  const std::unique_ptr<Chart> chart = makeChart(look, c);
  chart->show();
  QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
  auto onScreen = [&] {
    chart->replot();
    return chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  const QImage every = drawn(onScreen, false);
  const QImage withEnvelope = drawn(onScreen, true);
  verifyLooksAlike(withEnvelope, every);
}

void TestChartEnvelope::loneExtremeIsDrawn_data()
{
  QTest::addColumn<Look>("look");
  QTest::addColumn<bool>("vector");
  QTest::newRow("line, image") << Look::Line << false;
  QTest::newRow("line, vector") << Look::Line << true;
  QTest::newRow("dots, vector") << Look::Dots << true;
  QTest::newRow("polygon, image") << Look::Polygon << false;
  QTest::newRow("pointers, vector") << Look::PolygonAndPointers << true;
}

void TestChartEnvelope::loneExtremeIsDrawn()
{
  QFETCH(Look, look);
  QFETCH(bool, vector);
  const Counts c = counts(100000, 0, xSpanOf(look));
  const std::unique_ptr<Chart> chart = makeChart(look, c);
  const double scale = vector ? 0.57 : 1.0;
  const QImage image = vector ? vectorDrawing(*chart, scale) : rasterDrawing(*chart, 1.0);
  // The spike reaches far beyond the rest of the counts (at most 14.8).
  const QPointF at = chart->series(chart->seriesCount() - 1)->plot()->toPixel(c.xs[c.spike], Spike);
  QVERIFY2(blueNear(image, at * scale, 1),
           qPrintable(QStringLiteral("nothing drawn at the spike (%1, %2)")
                          .arg(at.x() * scale)
                          .arg(at.y() * scale)));
}

void TestChartEnvelope::manyPointsMakeASmallPdf_data()
{
  QTest::addColumn<Look>("look");
  QTest::newRow("linear") << Look::LineAndDots;
  QTest::newRow("circular") << Look::PolygonAndPointers;
}

void TestChartEnvelope::manyPointsMakeASmallPdf()
{
  QFETCH(Look, look);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("c.pdf"));
  const std::unique_ptr<Chart> chart = makeChart(look, counts(100000, 50, xSpanOf(look)));
  QString error;
  QVERIFY2(chart->savePdf(path, &error), qPrintable(error));
  // Every point drawn makes megabytes; what a device of the PDF's resolution
  // can show is a few thousand pointers and line joins.
  QVERIFY2(QFileInfo(path).size() < 600 * 1024,
           qPrintable(QString::number(QFileInfo(path).size())));
}

void TestChartEnvelope::reportOfManyPointsStaysSmall()
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("report.pdf"));
  const std::unique_ptr<Chart> linear = makeChart(Look::LineAndDots, counts(100000, 50));
  const std::unique_ptr<Chart> circular =
      makeChart(Look::PolygonAndPointers, counts(100000, 50, 360.0));
  ReportText text;
  text.title = QStringLiteral("Report");
  QVector<ReportFigure> figures(2);
  figures[0].caption = QStringLiteral("Linear");
  figures[0].chart = linear.get();
  figures[1].caption = QStringLiteral("Circular");
  figures[1].chart = circular.get();
  figures[1].square = true;
  figures[1].adjustMargins = true;
  QString error;
  QVERIFY2(WriteReportPdf(path, text, figures, &error), qPrintable(error));
  QVERIFY2(QFileInfo(path).size() < 1024 * 1024,
           qPrintable(QString::number(QFileInfo(path).size())));
}

QTEST_MAIN(TestChartEnvelope)
#include "test_chart_envelope.moc"
