// The map set's pictures of the 3D surface and the report's map pages, which
// need OpenGL (run under xvfb-run).

#include "charts/chart_export.h"
#include "charts/contour_chart.h"
#include "charts/map_chart.h"
#include "charts/surface_chart.h"
#include "common/clock.h"
#include "common/program_folder.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/pdf_reader.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

#include <QImageReader>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestExportSurface : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init();
  void cleanup();
  void surfacePictures_data();
  void surfacePictures();
  void reportOfAMapViewHasItsPages_data();
  void reportOfAMapViewHasItsPages();
  void surfaceInAPdfIsPrinted_data();
  void surfaceInAPdfIsPrinted();
  void contourTextsApartInPictures_data();
  void contourTextsApartInPictures();

 private:
  QString output(const QString& name) const { return m_dir->filePath("Output/" + name); }
  MainWindowFixture m_window{QDateTime(QDate(2026, 12, 7), QTime(10, 0))};
  ScriptedPrompts* const m_prompts = &m_window.prompts;
  WindowUnderTest& f() { return m_window.f(); }
  std::unique_ptr<QTemporaryDir>& m_dir = m_window.dir;
};

void TestExportSurface::init()
{
  m_window.startInNewFolder();
  QVERIFY(QTest::qWaitForWindowExposed(&f().window()));
  QByteArray lines;
  for (int i = 0; i < 72; ++i)
    lines += countLine(i, "0" + QByteArray::number(4 + i % 5) + ",10");
  putFile(m_dir->filePath("pipe.csv"), lines);
  f().openFile(m_dir->filePath("pipe.csv"));
}

void TestExportSurface::cleanup()
{
  m_window.stop();
}

void TestExportSurface::surfacePictures_data()
{
  QTest::addColumn<int>("button");
  QTest::addColumn<QString>("name");
  QTest::newRow("BMP") << 10 << "s.bmp";
  QTest::newRow("JPEG") << 11 << "s.jpg";
  QTest::newRow("PDF") << 12 << "s.pdf";
}

void TestExportSurface::surfacePictures()
{
  QFETCH(int, button);
  QFETCH(QString, name);
  WindowUnderTest& f = this->f();
  f.N26->trigger();  // 3D surface 6 x 12
  QVERIFY(waitUntilDrawable(f.Chart3->surface()));
  m_prompts->saveAnswers << output(name);
  QPushButton* buttons[] = {f.BitBtn10, f.BitBtn11, f.BitBtn12};
  buttons[button - 10]->click();
  QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));
  if (name.endsWith(".pdf")) {
    QVERIFY(fileBytes(output(name)).startsWith("%PDF-1.4"));
    return;
  }
  const QImage image(output(name));
  QCOMPARE(image.size(), f.Chart3->surface()->size());
  QVERIFY(!image.isGrayscale());  // the palette's colours are in it
}

void TestExportSurface::reportOfAMapViewHasItsPages_data()
{
  QTest::addColumn<int>("view");  // 24: contour 6 x 12, 26: surface 6 x 12
  QTest::addColumn<bool>("byRecord");
  QTest::newRow("from the contour view") << 24 << false;
  QTest::newRow("from the surface view") << 26 << false;
  QTest::newRow("lines by record") << 24 << true;
}

void TestExportSurface::reportOfAMapViewHasItsPages()
{
  QFETCH(int, view);
  QFETCH(bool, byRecord);
  WindowUnderTest& f = this->f();
  QAction* item = view == 24 ? f.N24 : f.N26;
  item->trigger();  // each map page is drawn in its own view
  if (byRecord)
    f.Linesbyrecord1->trigger();
  m_prompts->reportPeopleAnswer = [](const ReportPeople&) { return ReportPeople{"T", "O", "P"}; };
  m_prompts->saveAnswers << output("r.pdf");
  f.Inspectionreport1->trigger();
  QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));
  const auto m = QRegularExpression(QStringLiteral("/Type /Pages[^>]*/Count (\\d+)"))
                     .match(QString::fromLatin1(fileBytes(output("r.pdf"))));
  QCOMPARE(m.captured(1), QStringLiteral("5"));
  // The map pages' captions say how the map was laid out.
  const QString caption = byRecord ? "Contour plot 6 x 12, lines by record" : "Contour plot 6 x 12";
  QString text;
  for (int page = 1; page <= 5; ++page)
    text += pdfText(output("r.pdf"), page);
  QVERIFY2(text.contains(caption), qPrintable(text));
  QCOMPARE(text.contains("lines by record"), byRecord);
  // Back in the view the user was in, and its chart on screen.
  QCOMPARE(f.checkedView(), view == 24 ? ViewKind::Contour6x12 : ViewKind::Surface6x12);
  QVERIFY(item->isChecked());
  QCOMPARE(f.Chart3->view3D(), view == 26);
  QVERIFY(f.Chart3->isVisible());
  QCOMPARE(f.Chart3->surface()->isVisible(), view == 26);
  QCOMPARE(f.Chart3->contour()->isVisible(), view == 24);
  QCOMPARE(f.Panel3->isVisible(), view == 26);  // the 3D bars
}

void TestExportSurface::surfaceInAPdfIsPrinted_data()
{
  QTest::addColumn<bool>("report");
  QTest::addColumn<int>("page");
  QTest::newRow("PDF button") << false << 1;
  QTest::newRow("report") << true << 5;
}

void TestExportSurface::surfaceInAPdfIsPrinted()
{
  QFETCH(bool, report);
  QFETCH(int, page);
  WindowUnderTest& f = this->f();
  f.N26->trigger();  // 3D surface 6 x 12
  QVERIFY(waitUntilDrawable(f.Chart3->surface()));
  m_prompts->saveAnswers << output("s.pdf");
  if (report) {
    m_prompts->reportPeopleAnswer = [](const ReportPeople&) { return ReportPeople{"T", "O", "P"}; };
    f.Inspectionreport1->trigger();
  } else {
    f.BitBtn12->click();
  }
  QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));
  const QVector<PdfImage> images = pdfImages(output("s.pdf"));
  QCOMPARE(images.size(), 1);
  const PdfImage& image = images[0];
  QCOMPARE(image.page, page);
  // Print resolution over the size it is placed at, and stored without loss.
  QVERIFY2(image.xPpi >= 200 && image.yPpi >= 200,
           qPrintable(QStringLiteral("%1 x %2 ppi").arg(image.xPpi).arg(image.yPpi)));
  QCOMPARE(image.encoding, QStringLiteral("image"));
  const QByteArray bytes = fileBytes(output("s.pdf"));
  QVERIFY(!bytes.contains("/DCTDecode"));
  QVERIFY(bytes.contains("/FlateDecode"));
  const auto width = QRegularExpression(QStringLiteral("/Subtype /Image\\s*/Width (\\d+)"))
                         .match(QString::fromLatin1(bytes));
  QVERIFY(width.hasMatch());
  QCOMPARE(width.captured(1).toInt(), image.width);
  if (!report) {
    // The page keeps the picture's on-screen size, one point per pixel.
    const QSize shown = f.Chart3->surface()->size();
    QVERIFY(image.width >= shown.width() * 200 / 72);
    const auto box = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                         .match(QString::fromLatin1(bytes));
    QCOMPARE(box.captured(1).toDouble(), double(shown.width()));
    QCOMPARE(box.captured(2).toDouble(), double(shown.height()));
  }
}

void TestExportSurface::contourTextsApartInPictures_data()
{
  QTest::addColumn<QString>("name");
  QTest::newRow("BMP") << "c.bmp";
  QTest::newRow("PDF") << "c.pdf";
  QTest::newRow("report") << "r.pdf";
}

// The stripes of the loaded counts cross the 6 x 12 map many times: the
// pictures write the level texts larger than the screen, and at their own
// resolution, yet none covers another or crosses the plot's edge.
void TestExportSurface::contourTextsApartInPictures()
{
  QFETCH(QString, name);
  WindowUnderTest& f = this->f();
  f.N24->trigger();  // contour 6 x 12
  ContourChart* contour = f.Chart3->contour();
  contour->replot();
  const int onScreen = int(contour->drawnTexts().size());
  m_prompts->saveAnswers << output(name);
  if (name == "r.pdf") {
    m_prompts->reportPeopleAnswer = [](const ReportPeople&) { return ReportPeople{"T", "O", "P"}; };
    f.Inspectionreport1->trigger();
  } else {
    (name.endsWith(".bmp") ? f.BitBtn10 : f.BitBtn12)->click();
  }
  QVERIFY2(m_prompts->messages.isEmpty(), qPrintable(m_prompts->messages.join('\n')));
  const QVector<ContourText> drawn = contour->drawnTexts();
  QCOMPARE(drawn.first().font.pointSize(), ContourChart::LabelPointSizeLarge);
  QVERIFY2(drawn.size() >= 8 && onScreen >= 8,
           qPrintable(QStringLiteral("%1 drawn, %2 on screen").arg(drawn.size()).arg(onScreen)));
  for (int i = 0; i < drawn.size(); ++i) {
    QVERIFY2(contour->drawnArea().contains(drawn[i].rect), qPrintable(drawn[i].text));
    for (int j = 0; j < i; ++j)
      QVERIFY2(!drawn[i].rect.adjusted(-1, 0, 1, 0).intersects(drawn[j].rect.adjusted(-1, 0, 1, 0)),
               qPrintable(drawn[i].text));
  }
}

QTEST_MAIN(TestExportSurface)
#include "test_export_surface.moc"
