// Edit > Undo and Redo in the main window as a user reaches them: the menu bar,
// the keys, after the popup's "Insert separator" and "Delete count(s)", and
// what a new file or the instrument's list does to them.

#include "charts/chart.h"
#include "device/device_probe.h"
#include "device/file_exchange.h"
#include "device/instrument_protocol.h"
#include "serial_pty.h"
#include "shell/device_dialog.h"
#include "shell/grid_view.h"
#include "shell/panel.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/shown_text.h"
#include "support/test_files.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// Record 1: rows 2..6; separator in row 7; record 2: rows 8..10; separator in
// row 11; record 3: row 12.
QStringList threeRecords()
{
  return {"04,00", "05,00", "06,00", "07,00", "08,00", "", "10,00", "11,00", "12,00", "", "05,43"};
}

QStringList allCells(const MeasurementGrid& grid)
{
  QStringList out;
  for (const GridRow& row : grid.rows())
    out << row.cell[0] + u'|' + row.cell[1];
  return out;
}

// What the window shows of the data beside the grid, all rebuilt by an edit.
struct Shown {
  QStringList cells;
  int records = 0;
  QString navigator;
  int navigatorMax = 0;
  int linearPoints = 0;
  QString status;

  static Shown of(WindowUnderTest& f)
  {
    return {allCells(f.Grid),        f.Analysis().records,       f.Panel21->caption(),
            f.ScrollBar7->maximum(), f.LinearSeries(0)->count(), f.StatusBar1->currentMessage()};
  }
  bool operator==(const Shown&) const = default;
};

}  // namespace

namespace QTest {
template <>
char* toString(const Shown& s)
{
  return qstrdup(qPrintable(QStringLiteral("records %1, \"%2\" max %3, %4 points, \"%5\", %6")
                                .arg(s.records)
                                .arg(s.navigator)
                                .arg(s.navigatorMax)
                                .arg(s.linearPoints)
                                .arg(s.status, s.cells.join(u' '))));
}
}  // namespace QTest

class TestUndoWindow : public QObject {
  Q_OBJECT

  MainWindowFixture m_window;
  std::unique_ptr<PseudoTerminal> m_pty;  // an instrument's line, once connected
  WindowUnderTest& f() { return m_window.f(); }

  void load()
  {
    f().StringGrid1->setEnabled(true);
    m_window.load(threeRecords());
  }

  void edit(bool insert, int top, int bottom)
  {
    f().StringGrid1->selectGridRows(top, bottom);
    (insert ? f().MenuItem16 : f().MenuItem17)->trigger();
  }

  // Connect in the device dialog to an instrument on a pseudo-terminal, the
  // edits discarded when asked: its file list takes the place of the data.
  void connectToInstrumentList()
  {
    m_pty = std::make_unique<PseudoTerminal>();
    QString error;
    QVERIFY2(m_pty->open(&error), qPrintable(error));
    TForm3& dialog = *f().Form3();
    f().listInstrument(m_pty->terminalPath());
    dialog.StringGrid1->setCurrentCell(0, 0);
    QCOMPARE(dialog.Button1->text(), QStringLiteral("Connect"));
    m_window.prompts.questionAnswers << Prompts::Answer::Discard;
    dialog.Button1->click();
    QCOMPARE(m_window.prompts.questions.size(), 1);
    QCOMPARE(m_pty->readFor(1, 2000), QByteArray("4"));
    const QString name = instrument::padFileName(QStringLiteral("PIPE_3"), QStringLiteral("csv"));
    QVERIFY(m_pty->writeAll(
        instrument::toWire(instrument::buildListingAnswer({{name, QStringLiteral("572")}})), 2000));
    QTRY_COMPARE(f().Grid.cell(1, 0), name);
    QVERIFY(!f().document().hasMeasurements());
  }

  void verifyMenu(const QString& undo, const QString& redo)
  {
    QCOMPARE(shownText(f().Undo1->text()), undo);
    QCOMPARE(f().Undo1->isEnabled(), undo != u"Undo");
    QCOMPARE(shownText(f().Redo1->text()), redo);
    QCOMPARE(f().Redo1->isEnabled(), redo != u"Redo");
  }

  // Opens Edit on the menu bar with the mouse and clicks `item` in it.
  void clickInEditMenu(QAction* item)
  {
    QMenuBar* bar = f().window().menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(f().MainEdit->menuAction()).center());
    QTRY_VERIFY(f().MainEdit->isVisible());
    QVERIFY(item->isEnabled());
    QTest::mouseClick(f().MainEdit, Qt::LeftButton, {},
                      f().MainEdit->actionGeometry(item).center());
    QTRY_VERIFY(!f().MainEdit->isVisible());
  }

 private Q_SLOTS:
  void init() { m_window.startInNewFolder(); }
  void cleanup()
  {
    m_window.stop();
    m_pty.reset();
  }

  void undoAndRedoRebuildTheViews_data()
  {
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<bool>("arranged");  // "Arrange by record"
    QTest::addColumn<QString>("name");

    QTest::newRow("insert separator") << true << 3 << 3 << false << "insert separator";
    QTest::newRow("delete across a separator") << false << 4 << 9 << false << "delete 6 counts";
    QTest::newRow("delete at the end") << false << 11 << 12 << false << "delete 2 counts";
    QTest::newRow("delete one count, arranged by record")
        << false << 9 << 9 << true << "delete 1 count";
    QTest::newRow("delete the last record, arranged by record")
        << false << 10 << 12 << true << "delete 3 counts";
  }

  void undoAndRedoRebuildTheViews()
  {
    QFETCH(bool, insert);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(bool, arranged);
    QFETCH(QString, name);
    load();
    if (arranged) {
      f().N35->trigger();
      f().ScrollBar7->setValue(3);
    }
    verifyMenu("Undo", "Redo");
    const Shown before = Shown::of(f());
    const QString range = f().Panel23->caption();

    edit(insert, top, bottom);
    const Shown edited = Shown::of(f());
    QVERIFY(edited.cells != before.cells);
    QCOMPARE(edited.records, f().Grid.countRecords());
    verifyMenu("Undo " + name, "Redo");

    f().Undo1->trigger();
    QCOMPARE(Shown::of(f()), before);
    verifyMenu("Undo", "Redo " + name);
    if (arranged) {
      f().ScrollBar7->setValue(3);
      QCOMPARE(f().Panel23->caption(), range);
    }

    f().Redo1->trigger();
    QCOMPARE(Shown::of(f()), edited);
    verifyMenu("Undo " + name, "Redo");
  }

  // The user's way: Edit on the menu bar, then Undo or Redo in it.
  void realEditMenu()
  {
    load();
    const QStringList before = allCells(f().Grid);
    edit(false, 4, 9);
    const QStringList edited = allCells(f().Grid);
    clickInEditMenu(f().Undo1);
    QCOMPARE(allCells(f().Grid), before);
    clickInEditMenu(f().Redo1);
    QCOMPARE(allCells(f().Grid), edited);
    QCOMPARE(f().Analysis().records, 2);
  }

  void keyboardShortcuts_data()
  {
    QTest::addColumn<Qt::KeyboardModifiers>("redo");
    QTest::newRow("Ctrl+Shift+Z") << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+Y") << Qt::KeyboardModifiers(Qt::ControlModifier);
  }

  void keyboardShortcuts()
  {
    QFETCH(Qt::KeyboardModifiers, redo);
    const Qt::Key redoKey = redo & Qt::ShiftModifier ? Qt::Key_Z : Qt::Key_Y;
    load();
    f().window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f().window()));
    const QStringList before = allCells(f().Grid);
    edit(true, 3, 3);
    edit(false, 9, 12);
    const QStringList edited = allCells(f().Grid);
    f().StringGrid1->setFocus();

    QTest::keyClick(&f().window(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&f().window(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(allCells(f().Grid), before);
    verifyMenu("Undo", "Redo insert separator");
    QTest::keyClick(f().StringGrid1, redoKey, redo);  // wherever the focus is
    QTest::keyClick(&f().window(), redoKey, redo);
    QCOMPARE(allCells(f().Grid), edited);
    QCOMPARE(f().Analysis().records, 3);
    verifyMenu("Undo delete 4 counts", "Redo");
  }

  // A file opened, or the instrument's list in place of the data, starts anew:
  // nothing of the data before can be undone or redone.
  void newDataStartANewHistory_data()
  {
    QTest::addColumn<QString>("then");
    QTest::newRow("open a file after an edit") << "open";
    QTest::newRow("open a file after an undo") << "undo, open";
    QTest::newRow("the file list in place of the data") << "leave";
  }

  void newDataStartANewHistory()
  {
    QFETCH(QString, then);
    const QString path = m_window.dir->filePath(QStringLiteral("other.csv"));
    putFile(path, countLine(1, "05,43") + countLine(2, "06,00"));
    load();
    edit(false, 2, 3);
    edit(true, 3, 3);
    if (then.startsWith(u"undo"))
      f().Undo1->trigger();
    if (then == u"leave")
      connectToInstrumentList();
    else
      f().openFile(path);
    verifyMenu("Undo", "Redo");
    f().Undo1->trigger();
    f().Redo1->trigger();
    if (then != u"leave")
      QCOMPARE(f().Grid.RowCount(), 4);
  }

  // As the edits, undo and redo leave the instrument's directory alone while a
  // download is awaited; the Edit menu shows them off then.
  void nothingWhileADownloadIsAwaited()
  {
    load();
    edit(false, 4, 9);
    f().Undo1->trigger();
    verifyMenu("Undo", "Redo delete 6 counts");
    f().Grid.setCell(0, 0, FileNameHeader);
    f().session().exchange().begin(FileExchange::Request::Content, [] {});
    const QStringList listing = allCells(f().Grid);
    f().Redo1->trigger();
    QCOMPARE(allCells(f().Grid), listing);
    f().MainEdit->popup(f().window().mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(f().MainEdit->isVisible());
    QVERIFY(!f().Redo1->isEnabled());
    f().MainEdit->hide();
  }
};

QTEST_MAIN(TestUndoWindow)
#include "test_undo_window.moc"
