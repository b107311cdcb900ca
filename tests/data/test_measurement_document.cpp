#include "data/measurement_document.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(DocumentMode)

namespace {

// Counts as a loader leaves them: "" is a separator.
QVector<GridRow> counts(const QStringList& br)
{
  QVector<GridRow> rows(2);
  rows[0].cell = {TimeHeader, BrHeader};
  for (const QString& b : br) {
    GridRow row;
    if (!b.isEmpty())
      row.cell = {MeasurementGrid::countNumberCell(rows.size(), QStringLiteral("10:00:00")), b};
    rows.append(row);
  }
  return rows;
}

QStringList brColumn(const MeasurementGrid& g)
{
  QStringList br;
  for (int r = 2; r < g.RowCount(); ++r)
    br << g.cell(r, 1);
  return br;
}

const QStringList FiveCounts{"05,10", "05,20", "05,30", "05,40", "05,50"};

DataOrigin fileOrigin(const QString& name)
{
  return DataOrigin::fromFile(QStringLiteral("/data/") + name);
}

}  // namespace

class TestMeasurementDocument : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void loadStartsAFreshDocument();
  void changedFollowsEditsUndoAndSaves_data();
  void changedFollowsEditsUndoAndSaves();
  void optionsTellOnlyRealChanges_data();
  void optionsTellOnlyRealChanges();
  void customGridStaysInsideTheBars();
  void modesAndOrigin();
  void marksGoWithTheValuesTheyStandOn();
};

void TestMeasurementDocument::loadStartsAFreshDocument()
{
  MeasurementDocument doc;
  doc.loadMeasurements(counts(FiveCounts), fileOrigin("A.csv"));
  doc.deleteCounts(3, 4);
  doc.markRows(2, 2);
  QVERIFY(doc.changed());
  QVERIFY(doc.history().canUndo());

  QSignalSpy grid(&doc, &MeasurementDocument::gridChanged);
  QSignalSpy flag(&doc, &MeasurementDocument::changedFlagChanged);
  doc.loadMeasurements(counts({"07,00"}), fileOrigin("B.csv"));
  QCOMPARE(brColumn(doc.grid()), QStringList{"07,00"});
  QVERIFY(!doc.changed());
  QCOMPARE(flag.count(), 1);
  QCOMPARE(grid.count(), 1);
  // Nothing of the data before can be undone into the new ones.
  QVERIFY(!doc.history().canUndo());
  QVERIFY(doc.undo().changed == false);
  QCOMPARE(brColumn(doc.grid()), QStringList{"07,00"});
  QVERIFY(doc.markedRows().empty());
  QCOMPARE(doc.origin().fileName(), QStringLiteral("B.csv"));
}

void TestMeasurementDocument::changedFollowsEditsUndoAndSaves_data()
{
  // Steps: d = delete row 3, i = insert a separator at row 4, u = undo,
  // r = redo, s = saved whole, n = an edit that changes nothing (delete below the end).
  QTest::addColumn<QString>("steps");
  QTest::addColumn<bool>("changed");
  QTest::newRow("loaded") << "" << false;
  QTest::newRow("an edit") << "d" << true;
  QTest::newRow("an edit that changes nothing") << "n" << false;
  QTest::newRow("undone back to the loaded data") << "d u" << false;
  QTest::newRow("redone") << "d u r" << true;
  QTest::newRow("two edits, one undone") << "d i u" << true;
  QTest::newRow("saved") << "d s" << false;
  QTest::newRow("saved, undone") << "d s u" << true;
  QTest::newRow("saved, undone, redone") << "d s u r" << false;
  QTest::newRow("saved, undone, another edit") << "d s u i" << true;
  QTest::newRow("saved, undone, another edit, undone, redone") << "d s u i u r" << true;
  // The file holds the delete; the loaded data it undoes to are not saved.
  QTest::newRow("saved state replaced, all undone") << "d s u i u u" << true;
}

void TestMeasurementDocument::changedFollowsEditsUndoAndSaves()
{
  QFETCH(QString, steps);
  QFETCH(bool, changed);
  MeasurementDocument doc;
  doc.loadMeasurements(counts(FiveCounts), fileOrigin("A.csv"));
  QSignalSpy flag(&doc, &MeasurementDocument::changedFlagChanged);
  const QHash<QChar, std::function<void()>> step{
      {u'd', [&] { doc.deleteCounts(3, 3); }},
      {u'i', [&] { doc.insertSeparator(4); }},
      {u'u', [&] { doc.undo(); }},
      {u'r', [&] { doc.redo(); }},
      {u's', [&] { doc.markSaved(); }},
      {u'n', [&] { doc.deleteCounts(40, 50); }},
  };
  bool last = false;
  for (const QString& s : steps.split(u' ', Qt::SkipEmptyParts)) {
    step[s[0]]();
    // Every flip of the flag is told once, and only a flip.
    if (doc.changed() != last)
      QCOMPARE(flag.takeFirst().at(0).toBool(), doc.changed());
    QVERIFY2(flag.isEmpty(), qPrintable(s));
    last = doc.changed();
  }
  QCOMPARE(doc.changed(), changed);
}

void TestMeasurementDocument::optionsTellOnlyRealChanges_data()
{
  QTest::addColumn<int>("which");
  QTest::addColumn<bool>("dropsMarks");
  // Each setter, once to a new value and then to the same one again.
  QTest::newRow("remove the trend") << 0 << true;
  QTest::newRow("convert to stress") << 1 << true;
  QTest::newRow("stress law") << 2 << true;
  QTest::newRow("transpose") << 3 << false;
  QTest::newRow("arrange by record") << 4 << false;
  QTest::newRow("view") << 5 << false;
  QTest::newRow("custom grid") << 6 << false;
  QTest::newRow("all at once") << 7 << true;
  QTest::newRow("stress item renumbered") << 8 << false;
  QTest::newRow("lines by record") << 9 << false;
}

void TestMeasurementDocument::optionsTellOnlyRealChanges()
{
  QFETCH(int, which);
  QFETCH(bool, dropsMarks);
  MeasurementDocument doc;
  doc.loadMeasurements(counts(FiveCounts), fileOrigin("A.csv"));
  doc.markRows(2, 3);
  StressLaw law;
  law.AppliedStressItem = 4;
  law.StressSlope = 46.4;
  MeasurementOptions all;
  all.removeTrend = true;
  all.view = ViewKind::SurfaceCustom;
  const std::function<void()> set[] = {
      [&] { doc.setRemoveTrend(true); },
      [&] { doc.setStress(true); },
      [&] { doc.setStressLaw(law); },
      [&] { doc.setTranspose(true); },
      [&] { doc.setArrangeByRecord(true); },
      [&] { doc.setView(ViewKind::Contour6x12); },
      [&] {
        doc.setCustomGrid({20, 8, 2, 3});
      },
      [&] { doc.setOptions(all); },
      [&] {
        StressLaw renumbered;
        renumbered.AppliedStressItem = 2;
        doc.setStressLaw(renumbered);
      },
      [&] {
        MeasurementOptions o = doc.options();
        o.linesByRecord = true;
        doc.setOptions(o);
      },
  };
  QSignalSpy options(&doc, &MeasurementDocument::optionsChanged);
  QSignalSpy grid(&doc, &MeasurementDocument::gridChanged);
  set[which]();
  QCOMPARE(options.count(), 1);
  QCOMPARE(doc.markedRows().empty(), dropsMarks);
  set[which]();
  QCOMPARE(options.count(), 1);
  // Options never touch the data or their changed mark.
  QCOMPARE(grid.count(), 0);
  QVERIFY(!doc.changed());
  QCOMPARE(brColumn(doc.grid()), FiveCounts);

  const MeasurementOptions& o = doc.options();
  const bool values[] = {o.removeTrend,
                         o.stress,
                         o.law.AppliedStressItem == 4 && o.law.StressSlope == 46.4,
                         o.transpose,
                         o.arrangeByRecord,
                         o.view == ViewKind::Contour6x12,
                         o.grid == CustomGrid{20, 8, 2, 3},
                         o.removeTrend && o.view == ViewKind::SurfaceCustom,
                         o.law.AppliedStressItem == 2,
                         o.linesByRecord};
  QVERIFY(values[which]);
}

void TestMeasurementDocument::customGridStaysInsideTheBars()
{
  MeasurementDocument doc;
  doc.setCustomGrid({5000, -3, 0, 1000});
  QCOMPARE(doc.options().grid, (CustomGrid{999, 2, 1, 99}));
  MeasurementOptions o;
  o.grid = {1, 100, 100, 0};
  doc.setOptions(o);
  QCOMPARE(doc.options().grid, (CustomGrid{2, 99, 99, 1}));
}

void TestMeasurementDocument::modesAndOrigin()
{
  MeasurementDocument doc;
  QCOMPARE(doc.mode(), DocumentMode::Empty);
  QVERIFY(doc.origin().empty());
  QSignalSpy mode(&doc, &MeasurementDocument::modeChanged);

  const DataOrigin download =
      DataOrigin::fromInstrument(QStringLiteral(" RZ-37m  SN00417"), QStringLiteral("PIPE_3  .csv"),
                                 QDateTime(QDate(2026, 12, 10), QTime(10, 0)));
  doc.loadMeasurements(counts(FiveCounts), download);
  QCOMPARE(doc.mode(), DocumentMode::Measurements);
  QVERIFY(doc.hasMeasurements());
  QCOMPARE(doc.origin().instrumentText(), download.instrumentText());
  QCOMPARE(doc.origin().fileName(), QStringLiteral("PIPE_3.csv"));

  // An edit keeps where the data came from; a new load brings its own.
  doc.deleteCounts(2, 2);
  QCOMPARE(doc.origin().fileName(), QStringLiteral("PIPE_3.csv"));
  doc.loadMeasurements(counts(FiveCounts), fileOrigin("B.csv"));
  QCOMPARE(doc.origin().path, QStringLiteral("/data/B.csv"));
  QCOMPARE(mode.count(), 1);  // measurements to measurements is no change of mode

  doc.deleteCounts(2, 2);
  doc.showFileList();
  QCOMPARE(doc.mode(), DocumentMode::FileList);
  QVERIFY(!doc.hasMeasurements());
  QVERIFY(doc.origin().empty());
  QVERIFY(!doc.changed());
  QVERIFY(!doc.history().canUndo());
  QVERIFY(doc.grid().isFileListHeader());
  QVERIFY(!doc.grid().rangeSelect());
  doc.clear();
  QCOMPARE(doc.mode(), DocumentMode::Empty);
  const QList<DocumentMode> told{mode[0].at(0).value<DocumentMode>(),
                                 mode[1].at(0).value<DocumentMode>(),
                                 mode[2].at(0).value<DocumentMode>()};
  QCOMPARE(told, (QList<DocumentMode>{DocumentMode::Measurements, DocumentMode::FileList,
                                      DocumentMode::Empty}));
}

void TestMeasurementDocument::marksGoWithTheValuesTheyStandOn()
{
  MeasurementDocument doc;
  doc.loadMeasurements(counts({"05,10", "", "05,30", "05,40", "05,50"}), fileOrigin("A.csv"));
  QSignalSpy marks(&doc, &MeasurementDocument::marksChanged);
  // A separator, the header rows and rows past the end are never marked.
  doc.markRows(0, 40);
  QCOMPARE(doc.markedRows(), (std::set<int>{2, 4, 5, 6}));
  doc.markRows(2, 6);
  QCOMPARE(marks.count(), 1);
  doc.unmarkRows(4, 5);
  QCOMPARE(doc.markedRows(), (std::set<int>{2, 6}));
  doc.unmarkRows(3, 3);
  QCOMPARE(marks.count(), 2);
  // The record display shows them on its records; leaving it draws the file anew.
  doc.setArrangeByRecord(true);
  QCOMPARE(doc.markedRows(), (std::set<int>{2, 6}));
  doc.setArrangeByRecord(false);
  QVERIFY(doc.markedRows().empty());
  doc.markRows(2, 2);
  QCOMPARE(marks.count(), 4);
  // An edit moves the rows under the marks: they go, as does an undo's.
  doc.deleteCounts(3, 3);
  QVERIFY(doc.markedRows().empty());
  doc.markRows(2, 2);
  doc.undo();
  QVERIFY(doc.markedRows().empty());
  QCOMPARE(marks.count(), 7);
}

QTEST_GUILESS_MAIN(TestMeasurementDocument)
#include "test_measurement_document.moc"
