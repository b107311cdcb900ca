// 3D > "Lines by record" as the window runs it: the map rebuilt from the menu
// with record j on map line j - 1, the status bar telling the counts the map
// has no room for, the check mark kept in Config.ini across a restart, and
// rz37m-tool's map of the same file.

#include "charts/chart.h"
#include "charts/surface_chart.h"
#include "common/profile.h"
#include "common/profile_settings.h"
#include "common/program_folder.h"
#include "support/main_window_fixture.h"
#include "support/test_files.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QStatusBar>
#include <QTest>

#include <cmath>

namespace {

// Records of the given lengths with separators between them; count i of
// record j (from 1) reads j,i hundredths: 01,00 01,01 ... 02,00 ...
QStringList records(const QList<int>& lengths)
{
  QStringList cells;
  for (int j = 0; j < lengths.size(); ++j) {
    if (j > 0)
      cells << QString();
    for (int i = 0; i < lengths[j]; ++i)
      cells << QStringLiteral("%1,%2")
                   .arg(j + 1, 2, 10, QLatin1Char('0'))
                   .arg(i, 2, 10, QLatin1Char('0'));
  }
  return cells;
}

double valueOf(int record, int place)
{
  return record + place / 100.0;
}

// The closed grid as the tool prints it: lines of values, empty for a hole.
QStringList closedLines(const MapSeries& map)
{
  QStringList lines;
  for (int z = 0; z < map.closedLines(); ++z) {
    QStringList fields;
    for (int x = 0; x < map.closedColumns(); ++x)
      fields << (map.hasValue(x, z) ? QString::number(map.at(x, z)).replace(u'.', u',')
                                    : QString());
    lines << fields.join(u';');
  }
  return lines;
}

}  // namespace

class TestMapByRecord : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { m_fx.startInNewFolder(); }
  void cleanup() { m_fx.stop(); }

  void menuItemPutsEachRecordOnItsLine();
  void statusBarTellsTheCountsLeftOut();
  void checkMarkKeptAcrossARestart();
  void toolMapIsTheWindowsMap();

 private:
  // A new start in the same program folder, applying the settings just written.
  void restart()
  {
    m_fx.start();
    m_fx.windows->applySettings();
  }
  MainWindowFixture m_fx;
};

void TestMapByRecord::menuItemPutsEachRecordOnItsLine()
{
  WindowUnderTest& f = m_fx.f();
  QVERIFY(!f.Linesbyrecord1->isChecked());  // off by default: the plain pattern
  m_fx.load(records({12, 12, 12}));
  f.N34->trigger();  // transposed: runs along the lines
  f.N23->trigger();  // "Contour plot 3x12"
  // The plain pattern: each separator shifts the next record by one place.
  QVERIFY(std::isnan(f.Chart3->surface()->valueAt(0, 1)));
  QCOMPARE(f.Chart3->surface()->valueAt(1, 1), valueOf(2, 0));

  f.Linesbyrecord1->trigger();
  QVERIFY(f.document().options().linesByRecord);
  for (int j = 1; j <= 3; ++j)
    for (int i = 0; i <= 12; ++i)
      QCOMPARE(f.Chart3->surface()->valueAt(i, j - 1), valueOf(j, i % 12));
  // Not transposed, record j goes down column j - 1 of a custom map of 12 lines.
  f.N34->trigger();
  f.ScrollBar6->setValue(3);
  f.ScrollBar5->setValue(101 - 12);
  f.N27->trigger();
  for (int j = 1; j <= 3; ++j)
    for (int i = 0; i < 12; ++i)
      QCOMPARE(f.Chart3->surface()->valueAt(j - 1, i), valueOf(j, i));
  QVERIFY(f.MapNotShownLabel->isHidden());

  // Unchecked, the plain pattern comes back.
  f.Linesbyrecord1->trigger();
  QVERIFY(!f.document().options().linesByRecord);
  QCOMPARE(f.Chart3->surface()->valueAt(0, 0), valueOf(1, 0));
  QVERIFY(std::isnan(f.Chart3->surface()->valueAt(1, 0)));  // count 12 is the separator
}

void TestMapByRecord::statusBarTellsTheCountsLeftOut()
{
  WindowUnderTest& f = m_fx.f();
  // Five records of 12 and a long sixth on a map of 3 lines.
  m_fx.load(records({12, 12, 12, 12, 12, 14}));
  f.N34->trigger();
  f.N23->trigger();
  QVERIFY(f.MapNotShownLabel->isHidden());  // the plain pattern tells nothing
  f.Linesbyrecord1->trigger();
  QVERIFY(f.MapNotShownLabel->isVisible());
  QCOMPARE(f.MapNotShownLabel->text(),
           QStringLiteral("38 counts are not shown: the map has 3 lines for 6 records"));
  QCOMPARE(f.MapNotShownLabel->parentWidget(), f.StatusBar1);
  // A map of 6 lines holds every record but cuts the long one.
  f.N24->trigger();
  QCOMPARE(f.MapNotShownLabel->text(),
           QStringLiteral("2 counts are not shown: a line holds 12 counts"));
  // The linear views leave nothing out.
  f.N21->trigger();
  QVERIFY(f.MapNotShownLabel->isHidden());
  f.N24->trigger();
  QVERIFY(f.MapNotShownLabel->isVisible());
  // A file whose counts all find a place clears the text; one without brings it back.
  m_fx.load(records({12, 12}));
  QVERIFY(f.MapNotShownLabel->isHidden());
  m_fx.load(records({12, 12, 12, 12, 12, 14}));
  QVERIFY(f.MapNotShownLabel->isVisible());
  f.Linesbyrecord1->trigger();
  QVERIFY(f.MapNotShownLabel->isHidden());
}

void TestMapByRecord::checkMarkKeptAcrossARestart()
{
  const QString config = ProgramFolder::file(SettingsFileName);
  m_fx.f().Linesbyrecord1->trigger();
  QVERIFY(m_fx.f().close());
  QCOMPARE(Profile::read(config).value(QStringLiteral("View"), QStringLiteral("ByRecord")),
           std::optional<QString>(QStringLiteral("1")));

  restart();
  WindowUnderTest& f = m_fx.f();
  QVERIFY(f.Linesbyrecord1->isChecked());
  QVERIFY(f.document().options().linesByRecord);
  m_fx.load(records({12, 12, 12}));
  f.N34->trigger();
  f.N23->trigger();
  QCOMPARE(f.Chart3->surface()->valueAt(0, 1), valueOf(2, 0));

  f.Linesbyrecord1->trigger();
  QVERIFY(f.close());
  QCOMPARE(Profile::read(config).value(QStringLiteral("View"), QStringLiteral("ByRecord")),
           std::optional<QString>(QStringLiteral("0")));
  restart();
  QVERIFY(!m_fx.f().Linesbyrecord1->isChecked());
}

void TestMapByRecord::toolMapIsTheWindowsMap()
{
  // One file with a long record and one past the last line, opened as the
  // user opens it and given to the tool.
  QByteArray csv;
  int n = 0;
  for (const QString& cell : records({12, 14, 5, 12})) {
    csv += cell.isEmpty() ? QByteArray("              \r\n") : countLine(n, cell.toLatin1());
    ++n;
  }
  const QString file = ProgramFolder::file(QStringLiteral("pipe.csv"));
  putFile(file, csv);
  WindowUnderTest& f = m_fx.f();
  f.openFile(file);
  QVERIFY(f.document().hasMeasurements());
  f.N34->trigger();
  f.Linesbyrecord1->trigger();
  f.N23->trigger();

  QProcess tool;
  tool.start(QStringLiteral(RZ37M_BIN_DIR "/rz37m-tool"),
             {"map", file, "--grid", "3x12", "--transpose", "--by-record"});
  QVERIFY(tool.waitForFinished(30000));
  QCOMPARE(tool.exitCode(), 0);
  const QStringList out = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n');
  QCOMPARE(out.mid(3, 4), closedLines(f.Analysis().map));
  QCOMPARE(QString::fromUtf8(tool.readAllStandardError()).trimmed(),
           file + QStringLiteral(": ") + f.MapNotShownLabel->text());
}

QTEST_MAIN(TestMapByRecord)
#include "test_map_by_record.moc"
