// The map views' chart components without a 3D context: the contour plot's
// lines and level texts, and the surface's palette, proportions and zoom.

#include "analysis/map_grid.h"
#include "analysis/map_palette.h"
#include "charts/chart.h"
#include "charts/chart_export.h"
#include "charts/report_pdf.h"
#include "charts/surface_axis.h"
#include "common/formats.h"

#include <qcustomplot.h>

#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// One piece per level, each a short vertical line at x = level + 0.5 from line
// 0 to line 2 in three points, so each carries a text at (level + 0.5, 2).
ContourLines stairs(int levels)
{
  ContourLines l;
  for (int i = 0; i < levels; ++i) {
    l.pieces.push_back({i, static_cast<int>(l.points.size()), 3, false});
    for (int z = 0; z < 3; ++z)
      l.points.push_back({i + 0.5, static_cast<double>(z)});
  }
  return l;
}

QVector<ContourLabel> labelsOf(const ContourLines& l, const QStringList& texts = {})
{
  QVector<ContourLabel> out;
  const unsigned colors[] = {MapBlue,  MapBlue,  MapBlack, MapBlack, MapBlack,
                             MapBlack, MapBlack, MapBlack, MapRed,   MapRed};
  for (int i = 0; i < l.pieces.size(); ++i) {
    const ContourPiece& p = l.pieces[i];
    if (p.count < 3)
      continue;
    const QString text = texts.isEmpty() ? QStringLiteral("L%1").arg(p.level) : texts[p.level];
    out.push_back({p.level, l.point(p, 2), text, colors[p.level], i});
  }
  return out;
}

// A 6 x 12 map (closed: 13 x 7 values) of bumps and dips, so every level
// crosses it many times and pieces of neighbouring levels run side by side.
struct DenseMap {
  ContourLines lines;
  QVector<ContourLabel> labels;
};

DenseMap denseMap()
{
  const int columns = 13;
  const int lines = 7;
  QVector<double> values;
  for (int z = 0; z < lines; ++z)
    for (int x = 0; x < columns; ++x)
      values << 10.0 + 4.0 * std::sin(1.9 * x) * std::cos(1.7 * z) + 0.3 * x;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  QVector<double> levels;
  QStringList texts;
  for (int i = 0; i < ContourLevelCount; ++i) {
    levels << *lo + (*hi - *lo) * (2 * i + 1) / 20.0;
    texts << ContourLevelLabel(levels.back(), false);
  }
  DenseMap m;
  m.lines = TraceContours(values, columns, lines, levels);
  m.labels = labelsOf(m.lines, texts);
  return m;
}

// Every text inside the area and clear of every other one, side by side with
// a gap between them, so that two never read as one number.
void verifyApart(const QVector<ContourText>& texts, const QRectF& area)
{
  for (int i = 0; i < texts.size(); ++i) {
    QVERIFY2(area.contains(texts[i].rect), qPrintable(texts[i].text));
    for (int j = 0; j < i; ++j)
      QVERIFY2(!texts[i].rect.adjusted(-1, 0, 1, 0).intersects(texts[j].rect.adjusted(-1, 0, 1, 0)),
               qPrintable(texts[i].text + " over " + texts[j].text));
  }
}

QVector<QColor> levelColors()
{
  QVector<QColor> c(10, Qt::black);
  c[0] = c[1] = Qt::blue;
  c[8] = c[9] = Qt::red;
  return c;
}

int countPixels(const QImage& img, const QRect& area, const std::function<bool(QColor)>& match)
{
  int n = 0;
  for (int y = std::max(0, area.top()); y <= std::min(img.height() - 1, area.bottom()); ++y)
    for (int x = std::max(0, area.left()); x <= std::min(img.width() - 1, area.right()); ++x)
      n += match(img.pixelColor(x, y)) ? 1 : 0;
  return n;
}

bool isRed(QColor c)
{
  // Antialiased one-pixel lines blend with the white plot.
  return c.red() > 150 && c.red() - c.green() > 80 && c.red() - c.blue() > 80;
}

SurfaceLook lookOf(bool smooth, int transparency)
{
  SurfaceLook look;
  look.colors = PaletteColors{};
  look.steps = SurfacePalette({0.0, 64.0}, look.colors);
  look.smooth = smooth;
  look.transparencyPercent = transparency;
  return look;
}

QColor colorOf(unsigned bgr)
{
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The gradient's colour just inside its stops at t (the stop at or below t).
QColor gradientAt(const QLinearGradient& g, double t)
{
  QColor c;
  for (const QGradientStop& s : g.stops())
    if (s.first <= t)
      c = s.second;
  return c;
}

}  // namespace

class TestMapCharts : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init()
  {
    m_contour = std::make_unique<ContourChart>();
    m_contour->resize(600, 300);
    m_contour->setChartMargins(32, 24, 32, 8);
    m_contour->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_contour.get()));
  }
  void cleanup() { m_contour.reset(); }

  void levelTextsSitAtTheThirdPointInTheirColours()
  {
    const ContourLines lines = stairs(10);
    m_contour->setContours(lines, levelColors(), labelsOf(lines));
    const QVector<ContourText> texts = m_contour->texts();
    QCOMPARE(texts.size(), 10);
    for (const ContourText& t : texts) {
      QCOMPARE(t.text, QStringLiteral("L%1").arg(t.level));
      QCOMPARE(t.pixel.x(), m_contour->bottomAxis().valueToPixel(t.level + 0.5));
      QCOMPARE(t.pixel.y(), m_contour->leftAxis().valueToPixel(2.0));
      const QColor expected = t.level <= 1 ? Qt::blue : t.level <= 7 ? Qt::black : Qt::red;
      QCOMPARE(t.color, expected);
      QCOMPARE(t.font.family(), QStringLiteral("Times New Roman"));
      QVERIFY(t.font.bold());
    }
  }

  void levelTextsGrowForZoomAndPlainBackground()
  {
    // Two pieces in the middle of the plot, so their texts stay in the zoom
    // below (a text whose piece is outside the plot is not drawn).
    ContourLines lines = stairs(2);
    for (ContourPoint& p : lines.points)
      p = {p.x + 2.0, p.z + 2.5};
    m_contour->setContours(lines, levelColors(), labelsOf(lines));
    QCOMPARE(m_contour->texts().first().font.pointSize(), ContourChart::LabelPointSize);
    m_contour->setGradient(false);
    QCOMPARE(m_contour->texts().first().font.pointSize(), ContourChart::LabelPointSizeLarge);
    m_contour->setGradient(true);
    // A user's rectangle over the middle of the plot, then its undo.
    const QRect plot = m_contour->plotRect();
    QTest::mousePress(m_contour->plot(), Qt::LeftButton, {}, plot.topLeft() + QPoint(20, 20));
    QTest::mouseMove(m_contour->plot(), plot.center());
    QTest::mouseRelease(m_contour->plot(), Qt::LeftButton, {}, plot.center());
    QVERIFY(m_contour->isZoomed());
    QCOMPARE(m_contour->texts().first().font.pointSize(), ContourChart::LabelPointSizeLarge);
    m_contour->undoZoom();
    QCOMPARE(m_contour->texts().first().font.pointSize(), ContourChart::LabelPointSize);
  }

  void hiddenContoursDrawNothing()
  {
    const ContourLines lines = stairs(10);
    m_contour->setContours(lines, levelColors(), labelsOf(lines));
    const QRect redLines(static_cast<int>(m_contour->bottomAxis().valueToPixel(8.0)),
                         static_cast<int>(m_contour->leftAxis().valueToPixel(2.0)), 40, 40);
    QVERIFY(countPixels(m_contour->picture(), redLines, isRed) > 10);
    m_contour->setContoursVisible(false);
    QVERIFY(m_contour->texts().isEmpty());
    QCOMPARE(countPixels(m_contour->picture(), redLines, isRed), 0);
  }

  void pictureCarriesLevelLinesAndTexts()
  {
    // The level 9 line alone, then with its text: the text adds red pixels
    // beside the line, inside the picture the exports write.
    ContourLines lines = stairs(10);
    m_contour->setContours(lines, levelColors(), {});
    const QPointF at(m_contour->bottomAxis().valueToPixel(9.5),
                     m_contour->leftAxis().valueToPixel(2.0));
    const QRect textArea(at.toPoint() + QPoint(2, -14), QSize(24, 14));
    const int without = countPixels(m_contour->picture(), textArea, isRed);
    m_contour->setContours(lines, levelColors(), labelsOf(lines));
    QVERIFY(countPixels(m_contour->picture(), textArea, isRed) > without + 5);
  }

  void levelTextsNeverOverlapNorLeaveThePlot_data()
  {
    QTest::addColumn<QString>("drawing");
    QTest::newRow("screen") << "screen";
    QTest::newRow("picture") << "picture";  // larger texts, as BMP and JPEG are written
    QTest::newRow("PDF") << "PDF";
    QTest::newRow("report") << "report";  // the page's resolution, scaled to the page
  }
  void levelTextsNeverOverlapNorLeaveThePlot()
  {
    QFETCH(QString, drawing);
    const DenseMap map = denseMap();
    m_contour->setContours(map.lines, levelColors(), map.labels);
    if (drawing == "screen") {
      // Each text at its third point would run into another or over the edge.
      const QFontMetricsF fm(m_contour->labelFont(), m_contour.get());
      const QRectF plot = m_contour->plotRect();
      int clashes = 0;
      QVector<QRectF> naive;
      for (const ContourLabel& l : map.labels) {
        const QRectF r =
            fm.boundingRect(l.text).translated(m_contour->bottomAxis().valueToPixel(l.at.x),
                                               m_contour->leftAxis().valueToPixel(l.at.z));
        clashes += plot.contains(r) ? 0 : 1;
        for (const QRectF& other : naive)
          clashes += other.intersects(r) ? 1 : 0;
        naive << r;
      }
      QVERIFY2(clashes > 3, "the map is dense enough to show the fault");
      m_contour->replot();
    } else {
      QTemporaryDir dir;
      const ExportLook look(*m_contour, false, false);
      if (drawing == "picture")
        QVERIFY(!m_contour->picture().isNull());
      else if (drawing == "PDF")
        QVERIFY(m_contour->savePdf(dir.filePath("c.pdf")));
      else
        QVERIFY(WriteReportPdf(dir.filePath("r.pdf"), ReportText{},
                               {ReportFigure{"Contour", m_contour.get(), false, false, {}, true}}));
    }
    const QVector<ContourText> drawn = m_contour->drawnTexts();
    QVERIFY2(drawn.size() >= 10, qPrintable(QString::number(drawn.size())));
    QCOMPARE(drawn.first().font.pointSize(), drawing == "screen"
                                                 ? ContourChart::LabelPointSize
                                                 : ContourChart::LabelPointSizeLarge);
    verifyApart(drawn, m_contour->drawnArea());
    if (drawing == "screen") {
      QCOMPARE(m_contour->texts().size(), drawn.size());  // as the screen was drawn
      QCOMPARE(m_contour->texts().last().rect, drawn.last().rect);
    }
  }

  void levelTextPlacement_data()
  {
    // Pieces in axis units (bottom 0..12, left 0..6), and where each text is
    // expected: {piece, point}, point -1 for "moved inwards from its third point".
    using Pieces = QVector<QVector<QPointF>>;
    using Spots = QVector<QPoint>;
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<Spots>("spots");
    QTest::newRow("apart: each at its third point")
        << Pieces{{{2, 1}, {2, 2}, {2, 3}}, {{8, 1}, {8, 2}, {8, 3}}} << Spots{{0, 2}, {1, 2}};
    QTest::newRow("at the right edge: moved in, whole")
        << Pieces{{{11.8, 1}, {11.9, 2}, {12, 3}}} << Spots{{0, -1}};
    QTest::newRow("at the top edge: moved in, whole")
        << Pieces{{{4, 5.8}, {4, 5.9}, {4, 6}}} << Spots{{0, -1}};
    QTest::newRow("over an earlier text: moves along its piece")
        << Pieces{{{5, 1}, {5, 2}, {5, 3}}, {{1, 3}, {3, 3}, {5, 3}, {7, 3}, {9, 3}}}
        << Spots{{0, 2}, {1, 3}};
    QTest::newRow("no room on its piece: left out")
        << Pieces{{{5, 3}, {5.01, 3}, {5.02, 3}}, {{5, 3}, {5.01, 3}, {5.02, 3}}} << Spots{{0, 2}};
  }
  void levelTextPlacement()
  {
    QFETCH(QVector<QVector<QPointF>>, pieces);
    QFETCH(QVector<QPoint>, spots);
    ContourLines lines;
    for (const QVector<QPointF>& piece : pieces) {
      lines.pieces.push_back(
          {0, static_cast<int>(lines.points.size()), static_cast<int>(piece.size()), false});
      for (const QPointF& p : piece)
        lines.points.push_back({p.x(), p.y()});
    }
    m_contour->setContours(lines, levelColors(), labelsOf(lines, QStringList(10, "11,09")));
    const QVector<ContourText> texts = m_contour->texts();
    QCOMPARE(texts.size(), spots.size());
    const auto pixelOf = [&](const ContourPoint& p) {
      return QPointF(m_contour->bottomAxis().valueToPixel(p.x),
                     m_contour->leftAxis().valueToPixel(p.z));
    };
    for (int i = 0; i < spots.size(); ++i) {
      const ContourPiece& piece = lines.pieces[spots[i].x()];
      if (spots[i].y() >= 0) {
        QCOMPARE(texts[i].pixel, pixelOf(lines.point(piece, spots[i].y())));
        continue;
      }
      const QPointF third = pixelOf(lines.point(piece, 2));
      QVERIFY(texts[i].pixel != third);
      // Moved by no more than its own size (and the pixel it keeps off the frame).
      QVERIFY(std::abs(texts[i].pixel.x() - third.x()) <= texts[i].rect.width() + 2);
      QVERIFY(std::abs(texts[i].pixel.y() - third.y()) <= texts[i].rect.height() + 2);
    }
    verifyApart(texts, m_contour->plotRect());
  }

  void surfaceAxisTicks_data()
  {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("finest");
    QTest::addColumn<QString>("texts");
    QTest::newRow("3x12 columns") << 0.0 << 12.0 << 1.0 << "0 1 2 3 4 5 6 7 8 9 10 11 12";
    QTest::newRow("100 columns") << 0.0 << 100.0 << 1.0 << "0 10 20 30 40 50 60 70 80 90 100";
    QTest::newRow("999 columns") << 0.0 << 999.0 << 1.0 << "0 100 200 300 400 500 600 700 800 900";
    QTest::newRow("13 columns") << 0.0 << 13.0 << 1.0 << "0 2 4 6 8 10 12";
    QTest::newRow("3 lines") << 0.0 << 3.0 << 1.0 << "0 1 2 3";
    QTest::newRow("design value axis") << 0.0 << 20.0 << 0.1 << "0 2 4 6 8 10 12 14 16 18 20";
    QTest::newRow("half the span beyond")
        << -3.0 << 21.0 << 0.1 << "-2 0 2 4 6 8 10 12 14 16 18 20";
    QTest::newRow("halves") << 13.0 << 16.0 << 0.1 << "13 13,5 14 14,5 15 15,5 16";
    QTest::newRow("tenths") << 14.0 << 15.0 << 0.1
                            << "14 14,1 14,2 14,3 14,4 14,5 14,6 14,7 14,8 14,9 15";
    QTest::newRow("MPa") << 1266.0 << 2737.0 << 0.1 << "1400 1600 1800 2000 2200 2400 2600";
    QTest::newRow("flat") << 5.0 << 5.0 << 0.1 << "5";
  }
  void surfaceAxisTicks()
  {
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, finest);
    QFETCH(QString, texts);
    const SurfaceAxisTicks ticks = SurfaceTicks(min, max, finest, 12);
    QCOMPARE(ticks.texts.join(' '), texts);
    for (int i = 0; i < ticks.values.size(); ++i) {
      double read = 0.0;
      QVERIFY(numfmt::readReal(ticks.texts[i], &read));
      QCOMPARE(read, ticks.values[i]);  // each text names its own tick
    }
  }

  void bandedPaletteHasHardEdgesBetween64Steps()
  {
    const SurfaceLook look = lookOf(false, 0);
    const QLinearGradient g = SurfaceChart::lookGradient(look, 0.0, 64.0);
    QCOMPARE(g.stops().size(), 2 * SurfacePaletteSteps);
    for (int s = 0; s < SurfacePaletteSteps; ++s) {
      const double mid = (s + 0.5) / SurfacePaletteSteps;
      QCOMPARE(gradientAt(g, mid), colorOf(look.steps[s].color));
    }
    QCOMPARE(g.stops().first().second, QColor(Qt::blue));   // lowest: minimum colour
    QCOMPARE(g.stops().last().second, QColor(Qt::yellow));  // highest: maximum colour
  }

  void paletteCoversTheMapNotTheWholeAxis_data()
  {
    QTest::addColumn<bool>("smooth");
    QTest::newRow("banded") << false;
    QTest::newRow("smooth") << true;
  }
  void paletteCoversTheMapNotTheWholeAxis()
  {
    // Map values 0..64 on an axis of -32..96 (half the span beyond either way):
    // blue from the axis' foot to the lowest count, yellow from the highest up.
    QFETCH(bool, smooth);
    const QLinearGradient g = SurfaceChart::lookGradient(lookOf(smooth, 0), -32.0, 96.0);
    QCOMPARE(gradientAt(g, 0.0), QColor(Qt::blue));
    QCOMPARE(gradientAt(g, 0.25), QColor(Qt::blue));
    const QColor middle = gradientAt(g, 0.5);  // the band just below the middle when banded
    QVERIFY2(middle.red() > 240 && middle.green() < 16 && middle.blue() < 16,
             qPrintable(middle.name()));
    QCOMPARE(gradientAt(g, 0.75), QColor(Qt::yellow));
    QCOMPARE(gradientAt(g, 1.0), QColor(Qt::yellow));
  }

  void smoothPaletteRunsThroughTheMiddleColour()
  {
    const QLinearGradient g = SurfaceChart::lookGradient(lookOf(true, 0), 0.0, 64.0);
    QVERIFY(g.stops().size() > 2 * 3);
    QCOMPARE(g.stops().first().second, QColor(Qt::blue));
    QCOMPARE(gradientAt(g, 0.5), QColor(Qt::red));
    QCOMPARE(g.stops().last().second, QColor(Qt::yellow));
    // No two neighbouring stops share a colour: the run has no bands.
    for (int i = 1; i < g.stops().size(); ++i)
      QVERIFY(g.stops()[i].second != g.stops()[i - 1].second);
  }

  void flatMapTakesOneColour()
  {
    SurfaceLook look = lookOf(false, 0);
    look.steps = SurfacePalette({5.0, 5.0}, look.colors);
    const QLinearGradient g = SurfaceChart::lookGradient(look, 5.0, 6.0);
    QCOMPARE(g.stops().size(), 2);
    QCOMPARE(g.stops().first().second, g.stops().last().second);
  }

  void transparencyIsTwentyPercent_data()
  {
    QTest::addColumn<bool>("smooth");
    QTest::newRow("banded") << false;
    QTest::newRow("smooth") << true;
  }
  void transparencyIsTwentyPercent()
  {
    QFETCH(bool, smooth);
    for (const QGradientStop& s : SurfaceChart::lookGradient(lookOf(smooth, 20), 0.0, 64.0).stops())
      QCOMPARE(s.second.alpha(), 204);
    for (const QGradientStop& s : SurfaceChart::lookGradient(lookOf(smooth, 0), 0.0, 64.0).stops())
      QCOMPARE(s.second.alpha(), 255);
  }

  void zoomNeverBelowFivePercent()
  {
    SurfaceChart s;
    QCOMPARE(s.zoomPercent(), 70);
    for (int i = 0; i < 20; ++i)
      s.setZoomPercent(s.zoomPercent() - 5);
    QCOMPARE(s.zoomPercent(), SurfaceChart::MinimumZoomPercent);
    QVERIFY(!s.hasGraph());  // nothing here needed a 3D context
  }

  void boxProportionsFollowDepthPercentAndFactor_data()
  {
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("factor");
    QTest::addColumn<double>("widthToDepth");
    QTest::newRow("3x12") << 25 << 3 << 4.0;
    QTest::newRow("6x12") << 50 << 3 << 2.0;
    QTest::newRow("lines twice as far apart") << 50 << 4 << 1.5;
  }
  void boxProportionsFollowDepthPercentAndFactor()
  {
    QFETCH(int, percent);
    QFETCH(int, factor);
    QFETCH(double, widthToDepth);
    SurfaceChart s;
    s.setDepthPercent(percent);
    s.setDepthFactor(factor);
    QCOMPARE(s.horizontalAspect(), widthToDepth);
  }

  void drawnGridLeavesOutLinesAndColumnsPastTheData()
  {
    // 4 columns x 3 lines; only columns 1..2 of lines 0..1 hold values, with a
    // hole at (2, 1).
    SurfaceChart s;
    const double n = std::nan("");
    s.setMap(4, 3,
             {n, 1.0, 3.0, n,  //
              n, 5.0, n, n,    //
              n, n, n, n});
    const QSurfaceDataProxy* proxy = s.series()->dataProxy();
    QCOMPARE(proxy->rowCount(), 2);
    QCOMPARE(proxy->columnCount(), 2);
    QCOMPARE(proxy->itemAt(0, 0)->x(), 1.0f);  // drawn at its own column and line
    QCOMPARE(proxy->itemAt(1, 1)->z(), 1.0f);
    QCOMPARE(proxy->itemAt(1, 1)->y(), 4.0f);  // (3 + 5) / 2
    QVERIFY(std::isnan(s.valueAt(2, 1)));
  }

  void mapKeepsItsHolesAndTipsNameTheBand()
  {
    SurfaceChart s;
    const double nan = std::nan("");
    s.setMap(3, 2, {0.0, nan, 32.0, 64.0, 16.0, nan});
    QCOMPARE(s.valueAt(2, 0), 32.0);
    QCOMPARE(s.valueAt(0, 1), 64.0);
    QVERIFY(std::isnan(s.valueAt(1, 0)));
    QVERIFY(std::isnan(s.valueAt(3, 0)));  // outside
    QCOMPARE(s.series()->dataProxy()->rowCount(), 2);
    QCOMPARE(s.series()->dataProxy()->columnCount(), 3);
    // The drawing bridges a hole with its neighbours' mean: no NaN reaches the graph.
    QCOMPARE(s.series()->dataProxy()->itemAt(0, 1)->y(), float((0.0 + 32.0 + 16.0) / 3));
    const SurfaceLook look = lookOf(false, 0);
    s.setLook(look);
    QCOMPARE(s.tipText(32.0), PaletteStepText(look.steps[PaletteStepOf(look.steps, 32.0)]));
    QVERIFY(s.tipText(nan).isEmpty());
  }

 private:
  std::unique_ptr<ContourChart> m_contour;
};

QTEST_MAIN(TestMapCharts)
#include "test_map_charts.moc"
