// Prints what drawing costs when a chart has far more points than pixels: the
// linear chart (line and dots) and the circular chart (polygon and pointers)
// of 10^5 and 10^6 counts drawn to a picture and to a PDF, with the envelope
// and, alternately in the same run, with every point drawn. Also the PDF's
// size, and the report's two chart pages of 10^5 counts. Runs on the offscreen platform:
// bench_chart_envelope [COUNTS [quick]]

#include "charts/chart.h"
#include "charts/pixel_envelope.h"
#include "charts/report_pdf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

QVector<double> values(int n)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-0.6, 0.6);
  QVector<double> ys(n);
  for (int i = 0; i < n; ++i)
    ys[i] = 10.0 + 6.0 * std::sin(i * 12.0 / n) + noise(random);
  ys[n / 2] = 19.5;
  return ys;
}

void fillLinear(LinearChart& chart, const QVector<double>& ys)
{
  const int n = static_cast<int>(ys.size());
  QVector<double> xs(n);
  for (int i = 0; i < n; ++i)
    xs[i] = i;
  ChartSeries* line = chart.addSeries(ChartSeries::Kind::Line);
  ChartSeries* dots = chart.addSeries(ChartSeries::Kind::Point);
  dots->setPointer(2, Qt::blue, QColor(0, 0, 127));
  dots->setPointerVisible(true);
  line->setPoints(xs, ys);
  dots->setPoints(xs, ys);
  chart.bottomAxis().setRange(0, n);
  chart.leftAxis().setRange(0, 20);
}

void fillPolar(PolarChart& chart, const QVector<double>& ys)
{
  const int n = static_cast<int>(ys.size());
  QVector<double> angles(n);
  for (int i = 0; i < n; ++i)
    angles[i] = 360.0 * i / n;
  ChartSeries* s = chart.addSeries(ChartSeries::Kind::Polar);
  s->setPointer(2, Qt::blue, QColor(0, 0, 127));
  s->setPointerVisible(true);
  s->setPoints(angles, ys);
  chart.leftAxis().setRange(0, 20);
}

struct Figures {
  std::vector<double> imageMs;
  std::vector<double> pdfMs;
  qint64 pdfBytes = 0;
};

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void drawOnce(Chart& chart, const QString& pdf, Figures& f)
{
  QElapsedTimer t;
  t.start();
  const QImage image = chart.picture();
  f.imageMs.push_back(t.nsecsElapsed() / 1e6);
  t.restart();
  chart.savePdf(pdf);
  f.pdfMs.push_back(t.nsecsElapsed() / 1e6);
  f.pdfBytes = QFileInfo(pdf).size();
}

// Set by a second argument "quick": the envelope only, without the anchor.
bool g_quick = false;

void compare(const char* name, Chart& chart, const QTemporaryDir& dir, int passes)
{
  Figures on;
  Figures off;
  const QString pdf = dir.filePath(QStringLiteral("c.pdf"));
  for (int i = 0; i < passes; ++i) {
    envelope::setEnabled(true);
    drawOnce(chart, pdf, on);
    if (g_quick)
      continue;
    envelope::setEnabled(false);
    drawOnce(chart, pdf, off);
  }
  envelope::setEnabled(true);
  std::printf(
      "%-22s picture %7.1f ms (every point %7.1f)  PDF %7.1f ms %9lld bytes "
      "(every point %7.1f ms %9lld bytes)\n",
      name, median(on.imageMs), median(off.imageMs), median(on.pdfMs),
      static_cast<long long>(on.pdfBytes), median(off.pdfMs), static_cast<long long>(off.pdfBytes));
}

// The report's two chart pages (linear, circular) of these counts, as the
// report draws them: time and size with the envelope and with every point.
void reportPages(const char* name, const QVector<double>& ys, const QTemporaryDir& dir, int passes)
{
  LinearChart linear;
  linear.resize(863, 353);
  linear.setChartMargins(40, 28, 16, 16);
  fillLinear(linear, ys);
  PolarChart circular;
  circular.resize(353, 353);
  fillPolar(circular, ys);
  QVector<ReportFigure> figures(2);
  figures[0].caption = QStringLiteral("Linear chart");
  figures[0].chart = &linear;
  figures[1].caption = QStringLiteral("Circular chart");
  figures[1].chart = &circular;
  figures[1].square = true;
  figures[1].adjustMargins = true;
  const QString path = dir.filePath(QStringLiteral("r.pdf"));
  ReportText text;
  text.title = QStringLiteral("Bench");
  std::vector<double> on;
  std::vector<double> off;
  qint64 onBytes = 0;
  qint64 offBytes = 0;
  for (int i = 0; i < passes; ++i) {
    for (bool envelopeOn : {true, false}) {
      if (!envelopeOn && g_quick)
        continue;
      envelope::setEnabled(envelopeOn);
      QElapsedTimer t;
      t.start();
      WriteReportPdf(path, text, figures);
      (envelopeOn ? on : off).push_back(t.nsecsElapsed() / 1e6);
      (envelopeOn ? onBytes : offBytes) = QFileInfo(path).size();
    }
  }
  envelope::setEnabled(true);
  std::printf("%-22s report chart pages %7.1f ms %9lld bytes (every point %7.1f ms %9lld bytes)\n",
              name, median(on), static_cast<long long>(onBytes), off.empty() ? 0.0 : median(off),
              static_cast<long long>(offBytes));
}

// Counts spread over the whole scale: every pixel of the band is covered.
QVector<double> spread(int n)
{
  QVector<double> ys(n);
  for (int i = 0; i < n; ++i)
    ys[i] = (40 + (i * 37) % 1940) / 100.0;
  return ys;
}

}  // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  // One count given on the command line measures that size only.
  QVector<int> sizes{100000, 1000000};
  if (argc > 1)
    sizes = {QByteArray(argv[1]).toInt()};
  g_quick = argc > 2 && QByteArray(argv[2]) == "quick";
  for (int n : sizes) {
    const QVector<double> ys = values(n);
    const int passes = n > 100000 ? 3 : 5;
    {
      LinearChart chart;
      chart.resize(863, 353);
      chart.setChartMargins(40, 28, 16, 16);
      fillLinear(chart, ys);
      const QByteArray name = "linear " + QByteArray::number(n);
      compare(name.constData(), chart, dir, passes);
    }
    {
      PolarChart chart;
      chart.resize(353, 353);
      fillPolar(chart, ys);
      const QByteArray name = "circular " + QByteArray::number(n);
      compare(name.constData(), chart, dir, passes);
    }
  }
  reportPages("wave 100000", values(100000), dir, 3);
  reportPages("spread 100000", spread(100000), dir, 3);
  return 0;
}
