#include "data/edit_history.h"
#include "data/grid_picture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Runs "i3" (insert at row 3), "d4-9" (delete rows 4..9), "u" (undo) and "r"
// (redo), separated by blanks, and checks after each step that the record
// count the step reports is the grid's own.
void run(EditHistory& history, MeasurementGrid& g, const QString& ops)
{
  for (const QString& op : ops.split(u' ', Qt::SkipEmptyParts)) {
    const int records = g.countRecords();
    const QStringList rows = op.mid(1).split(u'-');
    CountEdit edit;
    if (op[0] == u'i')
      edit = history.insertSeparator(rows[0].toInt());
    else if (op[0] == u'd')
      edit = history.deleteCounts(rows[0].toInt(), rows[1].toInt());
    else
      edit = op == u"u" ? history.undo() : history.redo();
    QVERIFY2(records + edit.recordsDelta == g.countRecords(), qPrintable(op));
    QVERIFY2(edit.changed || edit.recordsDelta == 0, qPrintable(op));
  }
}

// A grid whose column 0 is not all as a loader numbers it: a count numbered
// for another row, one with no number, one whose time is short, and a
// "Return" row. Renumbering changes all three counts.
void fillIrregular(MeasurementGrid& g)
{
  fill(g, QStringLiteral("abc-defgh"), ReturnText);
  g.setCell(3, 0, QStringLiteral("7) 10:42:01"));
  g.setCell(7, 0, QStringLiteral("10:42:04"));
  g.setCell(10, 0, QStringLiteral("9) 1:2:3"));
}

}  // namespace

class TestEditHistory : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void sequences_data()
  {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("ops");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<QString>("redoText");

    QTest::newRow("insert, undo") << "abcd"
                                  << "i3 u"
                                  << "abcd"
                                  << "Undo"
                                  << "Redo insert separator";
    QTest::newRow("insert, undo, redo") << "abcd"
                                        << "i3 u r"
                                        << "a-bcd"
                                        << "Undo insert separator"
                                        << "Redo";
    QTest::newRow("insert after the last row, undo, redo") << "abc"
                                                           << "i5 u r"
                                                           << "abc-"
                                                           << "Undo insert separator"
                                                           << "Redo";
    QTest::newRow("delete across a separator, undo") << "abc-defgh"
                                                     << "d4-9 u"
                                                     << "abc-defgh"
                                                     << "Undo"
                                                     << "Redo delete 6 counts";
    QTest::newRow("delete across a separator, undo, redo") << "abc-defgh"
                                                           << "d4-9 u r"
                                                           << "abh"
                                                           << "Undo delete 6 counts"
                                                           << "Redo";
    QTest::newRow("delete to beyond the end: the rows there, undo") << "ab-cd"
                                                                    << "d4-500 u"
                                                                    << "ab-cd"
                                                                    << "Undo"
                                                                    << "Redo delete 3 counts";
    QTest::newRow("delete one count") << "abcd"
                                      << "d3-3"
                                      << "acd"
                                      << "Undo delete 1 count"
                                      << "Redo";
    QTest::newRow("delete everything, undo") << "a-b"
                                             << "d1-4 u"
                                             << "a-b"
                                             << "Undo"
                                             << "Redo delete 3 counts";
    QTest::newRow("two edits undone in reverse order") << "abcdef"
                                                       << "i3 d5-6 u u"
                                                       << "abcdef"
                                                       << "Undo"
                                                       << "Redo insert separator";
    QTest::newRow("undo one of two") << "abcdef"
                                     << "i3 d5-6 u"
                                     << "a-bcdef"
                                     << "Undo insert separator"
                                     << "Redo delete 2 counts";
    QTest::newRow("two undone, two redone") << "abcdef"
                                            << "i3 d5-6 u u r r"
                                            << "a-bef"
                                            << "Undo delete 2 counts"
                                            << "Redo";
    QTest::newRow("undo with nothing to undo") << "abc"
                                               << "u"
                                               << "abc"
                                               << "Undo"
                                               << "Redo";
    QTest::newRow("undo past the first edit") << "abc"
                                              << "i3 u u"
                                              << "abc"
                                              << "Undo"
                                              << "Redo insert separator";
    QTest::newRow("redo with nothing to redo") << "abc"
                                               << "i3 r"
                                               << "a-bc"
                                               << "Undo insert separator"
                                               << "Redo";
    QTest::newRow("an insert that changes nothing keeps the redo list") << "abc"
                                                                        << "i3 u i9"
                                                                        << "abc"
                                                                        << "Undo"
                                                                        << "Redo insert separator";
    QTest::newRow("a delete that changes nothing keeps the redo list") << "abc"
                                                                       << "d3-3 u d9-9 d1-1"
                                                                       << "abc"
                                                                       << "Undo"
                                                                       << "Redo delete 1 count";
    QTest::newRow("a new edit empties the redo list") << "abc"
                                                      << "d3-3 u i2"
                                                      << "-abc"
                                                      << "Undo insert separator"
                                                      << "Redo";
    QTest::newRow("a new edit after two undos: the older edit stays") << "abcdef"
                                                                      << "i3 d5-6 d2-2 u u i7"
                                                                      << "a-bcd-ef"
                                                                      << "Undo insert separator"
                                                                      << "Redo";
  }

  void sequences()
  {
    QFETCH(QString, before);
    QFETCH(QString, ops);
    MeasurementGrid g;
    fill(g, before);
    EditHistory history(g);
    run(history, g, ops);
    QTEST(picture(g), "after");
    QTEST(history.undoText(), "undoText");
    QTEST(history.redoText(), "redoText");
    QCOMPARE(history.canUndo(), history.undoText() != u"Undo");
    QCOMPARE(history.canRedo(), history.redoText() != u"Redo");
  }

  // Undo gives back every cell as it was, the ones renumbering would change
  // included, and redo gives back every cell the edit made.
  void undoRestoresEveryCell_data()
  {
    QTest::addColumn<QString>("op");
    QTest::newRow("insert at the first count") << "i2";
    QTest::newRow("insert in the middle") << "i6";
    QTest::newRow("insert after the last row") << "i11";
    QTest::newRow("delete across the separator") << "d4-9";
    QTest::newRow("delete the irregular counts") << "d3-10";
    QTest::newRow("delete to the end") << "d8-99";
    QTest::newRow("delete everything") << "d0-10";
  }

  void undoRestoresEveryCell()
  {
    QFETCH(QString, op);
    MeasurementGrid g;
    fillIrregular(g);
    const QStringList before = allCells(g);
    EditHistory history(g);
    run(history, g, op);
    const QStringList edited = allCells(g);
    QVERIFY(edited != before);
    for (int round = 0; round < 2; ++round) {
      run(history, g, QStringLiteral("u"));
      QCOMPARE(allCells(g), before);
      run(history, g, QStringLiteral("r"));
      QCOMPARE(allCells(g), edited);
    }
  }

  // The window updates its Edit menu on the signal: one per change of the
  // history, none for what leaves it as it was.
  void signalsWhatCanBeUndone()
  {
    MeasurementGrid g;
    fill(g, QStringLiteral("abc"));
    EditHistory history(g);
    QSignalSpy changed(&history, &EditHistory::changed);
    history.insertSeparator(99);
    history.undo();
    history.redo();
    history.clear();
    QCOMPARE(changed.count(), 0);
    history.deleteCounts(2, 2);
    history.undo();
    history.redo();
    QCOMPARE(changed.count(), 3);
    history.clear();
    QCOMPARE(changed.count(), 4);
    QVERIFY(!history.canUndo());
    QVERIFY(!history.canRedo());
    QCOMPARE(history.undoText(), QStringLiteral("Undo"));
    QCOMPARE(history.undo().changed, false);
    QCOMPARE(picture(g), QStringLiteral("bc"));
  }

  // As the delete, its undo is one insertion and one renumbering, so that a
  // view of 100 000 counts is not updated row by row.
  void undoOfADeleteIsOneModelChange()
  {
    MeasurementGrid g;
    fill(g, QStringLiteral("abc-defghijklmnop"));
    EditHistory history(g);
    history.deleteCounts(3, 7);
    QSignalSpy inserted(&g, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&g, &QAbstractItemModel::dataChanged);
    const CountEdit edit = history.undo();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][1].toInt(), 3);
    QCOMPARE(inserted[0][2].toInt(), 7);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(picture(g), QStringLiteral("abc-defghijklmnop"));
    QCOMPARE(edit.row, 3);
    QCOMPARE(edit.recordsDelta, 1);
  }
};

QTEST_GUILESS_MAIN(TestEditHistory)
#include "test_edit_history.moc"
