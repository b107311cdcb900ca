// The packed grid gives back exactly the texts it was given, reads the same
// numbers as the texts do, writes the same file bytes, and keeps all of that
// through edits and their undo; the reader streams a file in pieces.

#include "common/formats.h"
#include "data/count_editing.h"
#include "data/edit_history.h"
#include "data/measurement_file.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// The file line the grid row had to be written as: the last 8 characters of
// the count cell, ";" and Br, or 14 blanks for an empty Br cell.
QByteArray lineOf(const QString& countCell, const QString& br)
{
  if (br.isEmpty())
    return SeparatorLine;
  return (countCell.right(8) + u';' + br).toLatin1();
}

// Every way of reading a row agrees with its texts.
void checkNumbersAgreeWithTexts(const MeasurementGrid& g)
{
  for (int r = 0; r < g.RowCount(); ++r) {
    const QString c0 = g.cell(r, 0);
    const QString c1 = g.cell(r, 1);
    const QByteArray at = QByteArray::number(r);
    QVERIFY2(g.hasBr(r) == !c1.isEmpty(), at);
    QVERIFY2(g.hasCountCell(r) == !c0.isEmpty(), at);
    double fromText = -1.0;
    double packed = -2.0;
    const bool textIsNumber = numfmt::readReal(c1, &fromText);
    QVERIFY2(g.brValue(r, &packed) == textIsNumber, at);
    if (textIsNumber)
      QVERIFY2(packed == fromText, at);  // the same double, not a near one
    if (r >= 2) {
      QVERIFY2(g.numberedAsRow(r) == (c0.isEmpty() || NumberedAsItsRow(r, c0)), at);
      QCOMPARE(measurementLines(g, r, r), lineOf(c0, c1) + "\r\n");
    }
  }
}

// The grid rows as "col0|col1", each cell as the old grid held it.
QStringList texts(const MeasurementGrid& g)
{
  QStringList out;
  for (int r = 0; r < g.RowCount(); ++r)
    out << g.cell(r, 0) + u'|' + g.cell(r, 1);
  return out;
}

// The grid before any packing: rows of two texts, renumbered by the rule of
// RenumberCounts, to hold the packed grid to.
struct TextGrid {
  QVector<GridRow> rows;

  void renumber(int from)
  {
    for (int r = std::max(from, 0); r < rows.size(); ++r) {
      QString& c = rows[r].cell[0];
      if (!c.isEmpty() && !NumberedAsItsRow(r, c))
        c = QString::number(r - 1) + QStringLiteral(") ") + c.right(8);
    }
  }
  QStringList texts() const
  {
    QStringList out;
    for (const GridRow& row : rows)
      out << row.cell[0] + u'|' + row.cell[1];
    return out;
  }
};

QByteArray bigFile(int lines, const QByteArray& eol)
{
  QByteArray out;
  out.reserve(qsizetype{lines} * 16);
  for (int i = 0; i < lines; ++i) {
    out += i % 50 == 49 ? SeparatorLine : QByteArray("10:42:05;0") + char('0' + i % 10) + ",43";
    out += eol;
  }
  return out;
}

QString writeFile(const QTemporaryDir& dir, const QByteArray& content)
{
  const QString path = dir.filePath(QStringLiteral("counts.csv"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
    return {};
  return path;
}

}  // namespace

class TestPackedRows : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void unusualLinesKeepTheirTextsAndBytes_data()
  {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("countCell");
    QTest::addColumn<QString>("brCell");
    QTest::addColumn<QByteArray>("saved");
    // The line is the second of three: its count cell is numbered 2.
    QTest::newRow("plain") << QByteArray("10:42:05;05,43") << "2) 10:42:05"
                           << "05,43" << QByteArray("10:42:05;05,43");
    QTest::newRow("largest") << QByteArray("99:59:59;99,99") << "2) 99:59:59"
                             << "99,99" << QByteArray("99:59:59;99,99");
    QTest::newRow("odd time, short parts") << QByteArray("1:2:3   ;05,43") << "2) 1:2:3   "
                                           << "05,43" << QByteArray("1:2:3   ;05,43");
    QTest::newRow("odd time, 61 minutes") << QByteArray("10:61:05;05,43") << "2) 10:61:05"
                                          << "05,43" << QByteArray("10:61:05;05,43");
    QTest::newRow("odd time, other separators") << QByteArray("10-42-05;05,43") << "2) 10-42-05"
                                                << "05,43" << QByteArray("10-42-05;05,43");
    QTest::newRow("odd time, 8-bit byte")
        << QByteArray("10:42:0\xE9;05,43") << QString::fromLatin1("2) 10:42:0\xE9") << "05,43"
        << QByteArray("10:42:0\xE9;05,43");
    QTest::newRow("negative") << QByteArray("10:42:05;-5,43") << "2) 10:42:05"
                              << "-5,43" << QByteArray("10:42:05;-5,43");
    QTest::newRow("negative zero") << QByteArray("10:42:05;-0,00") << "2) 10:42:05"
                                   << "-0,00" << QByteArray("10:42:05;-0,00");
    QTest::newRow("decimal point") << QByteArray("10:42:05;05.43") << "2) 10:42:05"
                                   << "05,43" << QByteArray("10:42:05;05,43");
    QTest::newRow("other list separator") << QByteArray("10:42:05 05x43") << "2) 10:42:05"
                                          << "05,43" << QByteArray("10:42:05;05,43");
    QTest::newRow("dated") << QByteArray("07.12.2026;10:42:05;05,43") << "2) 10:42:05"
                           << "05,43" << QByteArray("10:42:05;05,43");
    QTest::newRow("long line") << QByteArray("10:42:05;05,43, with a note") << "2) 10:42:05"
                               << "05,43" << QByteArray("10:42:05;05,43");
    QTest::newRow("14 blanks") << SeparatorLine << ""
                               << "" << SeparatorLine;
    QTest::newRow("empty") << QByteArray() << ""
                           << "" << SeparatorLine;
  }

  void unusualLinesKeepTheirTextsAndBytes()
  {
    QFETCH(QByteArray, line);
    QFETCH(QString, countCell);
    QFETCH(QString, brCell);
    QFETCH(QByteArray, saved);
    // Behind a byte-order mark, as an editor saves; first and last line regular.
    const QByteArray content = Bom + "09:00:00;01,00\r\n" + line + "\r\n09:00:02;01,50\r\n";
    MeasurementFileError err;
    auto rows = parseMeasurementFile(content, &err);
    QVERIFY2(rows.has_value(), qPrintable(err.message()));
    MeasurementGrid g;
    g.replaceRows(std::move(*rows));
    QCOMPARE(texts(g), (QStringList{TimeHeader + u'|' + BrHeader, "|", "1) 09:00:00|01,00",
                                    countCell + u'|' + brCell, "3) 09:00:02|01,50"}));
    QCOMPARE(measurementLines(g, 2, 4), "09:00:00;01,00\r\n" + saved + "\r\n09:00:02;01,50\r\n");
    checkNumbersAgreeWithTexts(g);
  }

  void typedTextsAreKeptAsTyped_data()
  {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::newRow("short Br") << 1 << "5,4";
    QTest::newRow("Br with blanks") << 1 << " 05,43";
    QTest::newRow("Br with point") << 1 << "05.43";
    QTest::newRow("Br three digits") << 1 << "105,43";
    QTest::newRow("Br plus") << 1 << "+5,43";
    QTest::newRow("Br word") << 1 << "abc";
    QTest::newRow("regular Br") << 1 << "07,25";
    QTest::newRow("number with zero") << 0 << "004) 10:42:05";
    QTest::newRow("another row's number") << 0 << "9) 10:42:05";
    QTest::newRow("no number") << 0 << "10:42:05";
    QTest::newRow("minus number") << 0 << "-4) 10:42:05";
    QTest::newRow("regular count cell") << 0 << "4) 11:00:00";
    QTest::newRow("Return") << 0 << ReturnText;
    QTest::newRow("empty count cell") << 0 << "";
    QTest::newRow("empty Br") << 1 << "";
  }

  void typedTextsAreKeptAsTyped()
  {
    QFETCH(int, col);
    QFETCH(QString, text);
    MeasurementGrid g;
    g.replaceRows(QVector<GridRow>{{{TimeHeader, BrHeader}},
                                   {},
                                   {{"1) 10:42:01", "05,41"}},
                                   {{"2) 10:42:02", "05,42"}},
                                   {{"3) 10:42:03", "05,43"}},
                                   {{"4) 10:42:04", "05,44"}}});
    g.setCell(5, col, text);
    QCOMPARE(g.cell(5, col), text);
    QCOMPARE(g.cell(5, 1 - col),
             col == 0 ? QStringLiteral("05,44") : QStringLiteral("4) 10:42:04"));
    checkNumbersAgreeWithTexts(g);
    // Texts typed into a grid row also survive renumbering and the copy an undo keeps.
    TextGrid ref{g.rows()};
    g.insertGridRow(3);
    ref.rows.insert(3, GridRow{});
    RenumberCounts(g, 3);
    ref.renumber(3);
    QCOMPARE(texts(g), ref.texts());
    checkNumbersAgreeWithTexts(g);
  }

  void everyBrNumberReadsAsItsText()
  {
    // Each number a loader packs prints the text it came from, and reads the
    // very double that text reads as.
    MeasurementGrid g;
    QVector<GridRow> rows{{{TimeHeader, BrHeader}}, {}};
    for (int h = PackedRows::MinBr; h <= PackedRows::MaxBr; ++h) {
      const int a = std::abs(h);
      const QString br =
          h < 0 ? QStringLiteral("-%1,%2").arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'))
                : QStringLiteral("%1,%2")
                      .arg(a / 100, 2, 10, QLatin1Char('0'))
                      .arg(a % 100, 2, 10, QLatin1Char('0'));
      rows.append(GridRow{{MeasurementGrid::countNumberCell(rows.size(), "10:42:05"), br}});
    }
    g.replaceRows(rows);
    for (int r = 2; r < g.RowCount(); ++r) {
      QCOMPARE(g.cell(r, 1), rows[r].cell[1]);
      QCOMPARE(g.packedRows().brHundredths(r), PackedRows::MinBr + r - 2);
    }
    checkNumbersAgreeWithTexts(g);
  }

  void editsAndUndoKeepTheOldTexts()
  {
    // Regular counts among texts kept as typed, through a long run of edits:
    // after each the grid reads as a grid of plain texts would, and each undo
    // gives back the texts from before its edit.
    QVector<GridRow> start{{{TimeHeader, BrHeader}}, {{ReturnText, QString()}}};
    for (int i = 0; i < 60; ++i) {
      const int r = static_cast<int>(start.size());
      const QString time = QStringLiteral("10:42:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
      GridRow row{{MeasurementGrid::countNumberCell(r, time),
                   QStringLiteral("0%1,%2").arg(i % 10).arg(i % 90 + 10)}};
      if (i % 11 == 3)
        row = GridRow{};
      else if (i % 13 == 5)
        row.cell[0] = QStringLiteral("7) 1:2:3");
      else if (i % 17 == 7)
        row.cell[1] = QStringLiteral("5,4");
      start.append(row);
    }
    MeasurementGrid g;
    g.replaceRows(start);
    EditHistory history(g);
    TextGrid ref{start};
    QVector<QStringList> before;  // the texts before each edit still undoable
    QRandomGenerator rng(19);
    for (int step = 0; step < 300; ++step) {
      const int op = rng.bounded(4);
      if (op < 2) {
        const int top = rng.bounded(0, g.RowCount() + 1);
        const int bottom = top + rng.bounded(4);
        const QStringList was = texts(g);
        const CountEdit edit =
            op == 0 ? history.insertSeparator(top) : history.deleteCounts(top, bottom);
        if (!edit.changed)
          continue;
        before.append(was);
        const int at = std::max(top, 2);
        if (op == 0)
          ref.rows.insert(at, GridRow{});
        else
          ref.rows.remove(at, std::min<qsizetype>(bottom, ref.rows.size() - 1) - at + 1);
        ref.renumber(at);
      } else if (op == 2 && history.canUndo()) {
        history.undo();
        ref.rows = QVector<GridRow>();
        for (const QString& t : before.takeLast()) {
          const QStringList c = t.split(u'|');
          ref.rows.append(GridRow{{c[0], c[1]}});
        }
      } else {
        continue;  // redo is covered by the edit history's own tests
      }
      QCOMPARE(texts(g), ref.texts());
      QCOMPARE(g.countRecords(),
               1 + int(std::count_if(ref.rows.begin() + 2, ref.rows.end(),
                                     [](const GridRow& r) { return r.cell[1].isEmpty(); })));
    }
    checkNumbersAgreeWithTexts(g);
  }

  void readsInPiecesAsAWhole_data()
  {
    QTest::addColumn<QByteArray>("eol");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR") << QByteArray("\r");
  }

  void readsInPiecesAsAWhole()
  {
    // Three and a half megabytes, so lines and CR LF pairs are cut by the ends
    // of the pieces the reader takes; the last line has no end.
    QFETCH(QByteArray, eol);
    QTemporaryDir dir;
    QByteArray content = bigFile(230'000, eol);
    content += "10:42:06;07,00";
    const QString path = writeFile(dir, content);
    QVERIFY(!path.isEmpty());
    MeasurementFileError err;
    auto whole = parseMeasurementFile(content, &err);
    QVERIFY(whole.has_value());
    auto read = readMeasurementFile(path, &err);
    QVERIFY2(read.has_value(), qPrintable(err.message()));
    QCOMPARE(read->size(), 230'000 + 3);
    MeasurementGrid a;
    MeasurementGrid b;
    a.replaceRows(std::move(*whole));
    b.replaceRows(std::move(*read));
    QCOMPARE(measurementLines(b, 2, b.RowCount() - 1), measurementLines(a, 2, a.RowCount() - 1));
    QCOMPARE(b.cell(b.RowCount() - 1, 0), QStringLiteral("230001) 10:42:06"));
  }

  void crLfCutByAPieceEndIsOneLineEnd()
  {
    // The first piece ends between CR and LF: one line end, not an empty line
    // (which would be a separator).
    QTemporaryDir dir;
    const qsizetype mb = qsizetype{1} << 20;
    QByteArray content;
    while (content.size() < mb - 16)
      content += "10:42:05;05,43\r\n";
    content += QByteArray(mb - 1 - content.size() - 14, ' ').prepend("10:42:05;05,43");
    content += "\r\n10:42:06;06,00\r\n";
    QCOMPARE(content.indexOf("\r\n10:42:06"), mb - 1);
    MeasurementFileError err;
    auto read = readMeasurementFile(writeFile(dir, content), &err);
    QVERIFY2(read.has_value(), qPrintable(err.message()));
    QCOMPARE(read->size(), parseMeasurementFile(content, &err)->size());
    QCOMPARE(read->cell(read->size() - 1, 1), QStringLiteral("06,00"));
    QVERIFY(read->hasBr(read->size() - 2));
  }

  void progressAndCancel_data()
  {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("stopAtCall");  // 0: never
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("calls");
    QTest::newRow("small file, told once at the end") << 10 << 0 << true << 1;
    QTest::newRow("3.3 MB, told each megabyte and at the end") << 220'000 << 0 << true << 4;
    QTest::newRow("stopped at the first megabyte") << 220'000 << 1 << false << 1;
    QTest::newRow("stopped at the end") << 220'000 << 4 << false << 4;
    QTest::newRow("empty file, told at the end") << 0 << 0 << true << 1;
  }

  void progressAndCancel()
  {
    QFETCH(int, lines);
    QFETCH(int, stopAtCall);
    QFETCH(bool, read);
    QFETCH(int, calls);
    QTemporaryDir dir;
    const QByteArray content = bigFile(lines, "\r\n");
    const QString path = writeFile(dir, content);
    QVector<QPair<qint64, qint64>> told;
    MeasurementFileError err;
    auto rows = readMeasurementFile(path, &err, [&](qint64 done, qint64 total) {
      told.append({done, total});
      return told.size() != stopAtCall;
    });
    QCOMPARE(rows.has_value(), read);
    QCOMPARE(told.size(), calls);
    QCOMPARE(told.last().second, qint64{content.size()});
    if (read || stopAtCall > 1)  // the last call was the one at the end
      QCOMPARE(told.last().first, qint64{content.size()});
    for (int i = 1; i < told.size(); ++i)
      QVERIFY(told[i].first > told[i - 1].first);
    if (!read) {
      QCOMPARE(err.kind, MeasurementFileError::Kind::Cancelled);
      QCOMPARE(err.message(), QString());
    } else {
      QCOMPARE(rows->size(), lines + 2);
    }
  }

  void badLineInALaterPieceLeavesTheGridAndNamesTheLine()
  {
    QTemporaryDir dir;
    QByteArray content = bigFile(150'000, "\r\n");
    content += "10:42:05;5,43\r\n";  // line 150 001: Br digits out of place
    content += bigFile(10, "\r\n");
    MeasurementGrid g;
    g.replaceRows(QVector<GridRow>{{{TimeHeader, BrHeader}}, {}, {{"1) 08:00:00", "03,00"}}});
    const QStringList was = texts(g);
    MeasurementFileError err;
    auto rows = readMeasurementFile(writeFile(dir, content), &err);
    QVERIFY(!rows.has_value());
    if (rows)
      g.replaceRows(std::move(*rows));
    QCOMPARE(err.kind, MeasurementFileError::Kind::BadLine);
    QCOMPARE(err.line, 150'001);
    QCOMPARE(err.lineText, QStringLiteral("10:42:05;5,43"));
    QCOMPARE(texts(g), was);
  }
};

QTEST_GUILESS_MAIN(TestPackedRows)
#include "test_packed_rows.moc"
