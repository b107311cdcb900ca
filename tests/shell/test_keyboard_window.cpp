// The main window by keyboard alone, as a user drives it: the menus' Alt
// letters and F10, the usual shortcuts, and the record navigator's typed
// number and Page Up / Page Down with the grid following the record shown.

#include "device/device_probe.h"
#include "device/instrument_protocol.h"
#include "serial_pty.h"
#include "shell/device_dialog.h"
#include "shell/grid_view.h"
#include "shell/panel.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/scripted_prompts.h"
#include "support/shown_text.h"
#include "support/test_files.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Three records of 40 counts each: rows 2..41, 43..82, 84..123.
QStringList threeLongRecords()
{
  // Builds the cells the grid shows, an empty string standing for the separator between records;
  // record r (from 0) cycles its counts through 5+5r, 6+5r and 7+5r, so record 1's fifth count (i
  // = 4) reads 11,00.
  QStringList cells;
  for (int record = 0; record < 3; ++record) {
    // Only records after the first get a separator, so the list holds 40 + 1 + 40 + 1 + 40 = 122
    // cells, which is why each record starts 41 rows after the one before.
    if (record > 0)
      cells << QString();
    for (int i = 0; i < 40; ++i)
      cells << QStringLiteral("%1,00").arg(5 + record * 5 + i % 3, 2, 10, QLatin1Char('0'));
  }
  return cells;
}

// The Alt letter of a menu text ("E&xit" → 'X'), or 0 for none.
QChar altLetter(const QString& text)
{
  // Stops one short of the end so the character after an '&' always exists; a lone '&' at the very
  // end yields no letter.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&')
      continue;
    // A doubled "&&" is a literal ampersand, not a mnemonic: the extra step skips its second half,
    // so "A && &B" gives 'B'.
    if (text[i + 1] != u'&')
      return text[i + 1].toUpper();
    ++i;
  }
  // A null QChar, which the callers test with isNull to report an item that has no letter.
  return QChar();
}

}  // namespace

// Stands in for the desktop's viewer: records what it was asked to open.
class KeyboardUrlRecorder : public QObject {
  Q_OBJECT
 public:
  // Every URL handed to the file handler, in order; cleanup clears it between tests.
  QList<QUrl> opened;
 public Q_SLOTS:
  // Registered by name in init, so the slot must keep the name open for QDesktopServices to reach
  // it.
  void open(const QUrl& url) { opened << url; }
};

class TestKeyboardWindow : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void cleanup();

  void altLetterOpensItsMenu_data();
  void altLetterOpensItsMenu();
  void everyMenuItemHasItsOwnAltLetter();
  void f10OpensTheMenuBar();
  void shortcutsRunTheirCommands_data();
  void shortcutsRunTheirCommands();
  void typedRecordNumber_data();
  void typedRecordNumber();
  void numberNotEnteredIsDropped();
  void pageKeysStepThroughRecords();
  void gridFollowsTheRecordShown_data();
  void gridFollowsTheRecordShown();

 private:
  // Loads the records, arranges by record and takes the keyboard to the record
  // field with Alt+R, as a user would.
  void toRecordField(bool downloaded = false);
  // The counts downloaded from an instrument, as a user downloads them.
  void download(const QStringList& cells);
  // Null when no popup is active or the active popup is not a QMenu, which the retrying checks
  // wait past.
  QMenu* shownMenu() const { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
  // One more than the index of the table row at the top of the viewport, the numbering the
  // expected rows use; with no row there rowAt gives -1 and this gives 0.
  int topGridRow() const { return m_form->StringGrid1->rowAt(0) + 1; }

  // The fixture owns the window, prompts and form; the members below are references into it, and
  // being declared after it they bind once it is built.
  MainWindowFixture m_window;
  ScriptedPrompts& m_prompts = m_window.prompts;
  // A reference to the fixture's pointer, not a copy of it, so it sees each form the fixture
  // starts.
  std::unique_ptr<WindowUnderTest>& m_form = m_window.form;
  KeyboardUrlRecorder m_viewer;
  // Only download creates one; cleanup resets it after the window has stopped.
  std::unique_ptr<PseudoTerminal> m_pty;  // the instrument's line of a download
};

void TestKeyboardWindow::init()
{
  // The file-URL handler goes in before the window starts, so any manual the window opens reaches
  // the recorder rather than the desktop.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_viewer, "open");
  m_window.startInNewFolder();
  // Key clicks are sent to the window, and Alt letters and shortcuts act only in the active
  // window, so the test waits until it really is active.
  m_form->window().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&m_form->window()));
}

void TestKeyboardWindow::cleanup()
{
  // A test may leave a menu and its submenus open; closing the active popup can make another one
  // active, so this loops until none is left.
  while (QWidget* popup = QApplication::activePopupWidget())
    popup->close();
  m_window.stop();
  m_pty.reset();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  m_viewer.opened.clear();
}

void TestKeyboardWindow::toRecordField(bool downloaded)
{
  WindowUnderTest& f = *m_form;
  // A download keeps the "Return" row visible in row 1, which changes where the grid's first row
  // sits.
  if (downloaded) {  // with the "Return" row above the counts
    download(threeLongRecords());
  } else {
    m_window.load(threeLongRecords());
  }
  f.StringGrid1->setEnabled(true);  // as opening the file does
  // N35 arranges the view by record, showing the record panel that holds the record field.
  f.N35->trigger();
  QVERIFY(f.Panel21->isVisible());
  // Focus starts on the grid so Alt+R has to move it into the field.
  f.StringGrid1->setFocus();
  QTest::keyClick(&f.window(), Qt::Key_R, Qt::AltModifier);
  // Focus moves through the event loop, so the check retries until the field has it.
  QTRY_VERIFY(f.RecordNumberEdit->hasFocus());
}

void TestKeyboardWindow::download(const QStringList& cells)
{
  // The instrument on a pseudo-terminal: Connect in the device dialog, then a
  // double-click on its one file.
  WindowUnderTest& f = *m_form;
  // A fresh pseudo-terminal for each download; open reports through error why it failed.
  m_pty = std::make_unique<PseudoTerminal>();
  QString error;
  QVERIFY2(m_pty->open(&error), qPrintable(error));
  TForm3& dialog = *f.Form3();
  // Lists the terminal as the one instrument; choosing row 0 and clicking Connect must make the
  // window send the single byte "4" within two seconds.
  f.listInstrument(m_pty->terminalPath());
  dialog.StringGrid1->setCurrentCell(0, 0);
  dialog.Button1->click();
  QCOMPARE(m_pty->readFor(1, 2000), QByteArray("4"));

  // Starts with one empty record; each empty cell opens the next, and every other cell becomes a
  // count timed from its index i in the list as 10:MM:SS with MM = i / 60 and SS = i % 60, so i =
  // 65 gives 10:01:05 and separators use up an index too.
  QVector<QVector<instrument::Count>> records(1);
  for (int i = 0; i < cells.size(); ++i) {
    if (cells[i].isEmpty())
      records.append(QVector<instrument::Count>());
    else
      records.last().append({QStringLiteral("10:%1:%2")
                                 .arg(i / 60, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0')),
                             QString(cells[i]).replace(u',', u'.')});
  }
  const QString name = instrument::padFileName(QStringLiteral("PIPE_3"), QStringLiteral("csv"));
  const QByteArray content = instrument::toWire(instrument::buildContentAnswer(name, records));
  // The listing announces the file with the size of its content as encoded for the wire, the same
  // bytes written after the request.
  QVERIFY(m_pty->writeAll(instrument::toWire(instrument::buildListingAnswer(
                              {{name, instrument::sizeText(int(content.size()))}})),
                          2000));
  // The listing puts the file's name in the grid's row 1 once it has arrived.
  QTRY_COMPARE(f.Grid.cell(1, 0), name);
  f.activateGridRow(1);
  // Activating the row must send 15 bytes: "5", the 13-character padded name and a carriage
  // return.
  QCOMPARE(m_pty->readFor(15, 2000), "5" + name.toLatin1() + "\r");
  QVERIFY(m_pty->writeAll(content, 2000));
  QTRY_VERIFY(f.document().hasMeasurements());
  // Row 1 now holds the "Return" row, and the grid has the header and that row besides the cells:
  // 122 + 2 = 124 rows for threeLongRecords.
  QCOMPARE(f.Grid.cell(1, 0), ReturnText);
  QCOMPARE(f.Grid.RowCount(), cells.size() + 2);
}

void TestKeyboardWindow::altLetterOpensItsMenu_data()
{
  // Keys go in as int because the columns hold plain values; titles are compared as shown text.
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("menu");
  QTest::newRow("Alt+F") << int(Qt::Key_F) << "File";
  QTest::newRow("Alt+V") << int(Qt::Key_V) << "View";
  QTest::newRow("Alt+L") << int(Qt::Key_L) << "Linear";
  QTest::newRow("Alt+3") << int(Qt::Key_3) << "3D";
  QTest::newRow("Alt+M") << int(Qt::Key_M) << "Math";
  QTest::newRow("Alt+H") << int(Qt::Key_H) << "Help";
}

void TestKeyboardWindow::altLetterOpensItsMenu()
{
  QFETCH(int, key);
  QFETCH(QString, menu);
  QTest::keyClick(&m_form->window(), static_cast<Qt::Key>(key), Qt::AltModifier);
  // The popup opens through the event loop, hence the retrying check.
  QTRY_VERIFY(shownMenu() != nullptr);
  QCOMPARE(shownText(shownMenu()->title()), menu);
  // The letters walk the open menu: File > Open file by O.
  if (menu == QStringLiteral("File")) {
    // A letter typed into the open File menu triggers its item, and Open file asks the scripted
    // prompts for a file once.
    QTest::keyClick(shownMenu(), Qt::Key_O);
    QCOMPARE(m_prompts.openRequests.size(), 1);
  }
}

// In each menu no two items share a letter, and every item has one; the menu
// bar keeps E free for an Edit menu.
void TestKeyboardWindow::everyMenuItemHasItsOwnAltLetter()
{
  WindowUnderTest& f = *m_form;
  // The menu bar and both popups start the list; their submenus are appended as they are found.
  QList<QPair<QString, QList<QAction*>>> menus = {
      {QStringLiteral("menu bar"), f.window().menuBar()->actions()},
      {QStringLiteral("counts popup"), f.PopupMenu1->actions()},
      {QStringLiteral("file list popup"), f.PopupMenu2->actions()}};
  // Reading menus.size() anew on each pass lets appended submenus be walked too, so nested menus
  // at any depth get checked; a range-for could not safely grow the list it walks.
  for (int m = 0; m < menus.size(); ++m)
    for (QAction* a : menus[m].second)
      if (a->menu() != nullptr)
        menus.append({shownText(a->text()), a->menu()->actions()});
  // The three starting lists and their submenus make at least 11, so a walk that found too few
  // menus fails here instead of checking little.
  QVERIFY(menus.size() >= 11);
  for (const auto& [name, actions] : menus) {
    QString letters;
    for (QAction* a : actions) {
      // Separators carry no text and need no letter.
      if (a->isSeparator())
        continue;
      const QChar letter = altLetter(a->text());
      QVERIFY2(!letter.isNull(), qPrintable(name + QStringLiteral(": ") + a->text()));
      // The message names the list and the item whose letter is missing or repeated.
      QVERIFY2(!letters.contains(letter), qPrintable(name + QStringLiteral(": ") + a->text()));
      letters += letter;
    }
    if (name == QStringLiteral("menu bar"))
      QVERIFY(letters.contains(u'E'));  // the Edit menu's
  }
}

void TestKeyboardWindow::f10OpensTheMenuBar()
{
  WindowUnderTest& f = *m_form;
  // F10 pressed from the grid, where the keyboard usually is.
  f.StringGrid1->setFocus();
  QTest::keyClick(&f.window(), Qt::Key_F10);
  QTRY_VERIFY(shownMenu() != nullptr);
  // F10 opens the first menu on the bar, File, as a popup and makes its action the bar's active
  // one.
  QCOMPARE(shownMenu(), f.MainFile);
  QCOMPARE(f.window().menuBar()->activeAction(), f.MainFile->menuAction());
  // The arrow keys walk the bar from there.
  QTest::keyClick(shownMenu(), Qt::Key_Right);
  QTRY_COMPARE(shownText(f.window().menuBar()->activeAction()->text()), QStringLiteral("Edit"));
}

void TestKeyboardWindow::shortcutsRunTheirCommands_data()
{
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("withData");
  // Names the single effect expected; "nothing" means no effect at all, as Ctrl+S with nothing
  // loaded.
  QTest::addColumn<QString>("done");
  QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << false << "open";
  QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << true << "save";
  QTest::newRow("Ctrl+S, nothing loaded")
      << int(Qt::Key_S) << int(Qt::ControlModifier) << false << "nothing";
  QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << true << "exit";
  QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier) << false << "manual";
}

void TestKeyboardWindow::shortcutsRunTheirCommands()
{
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, withData);
  QFETCH(QString, done);
  WindowUnderTest& f = *m_form;
  // The program manual sits in the folder so F1 has a file to open.
  const QString manual = m_window.dir->filePath(QStringLiteral("EN_Program_manual.pdf"));
  putFile(manual, "%PDF-1.4\n");
  const QString saved = m_window.dir->filePath(QStringLiteral("saved.csv"));
  // A queued answer for the save dialog, so Ctrl+S writes saved.csv without a dialog shown.
  m_prompts.saveAnswers << saved;
  if (withData) {
    m_window.load(threeLongRecords());
    f.StringGrid1->setEnabled(true);
  }
  f.StringGrid1->setFocus();  // where the keyboard usually is

  QTest::keyClick(&f.window(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));

  // Every check compares against done, so each row also proves that the other commands did not
  // run.
  QCOMPARE(m_prompts.openRequests.size(), done == QStringLiteral("open") ? 1 : 0);
  if (done == QStringLiteral("open"))
    QCOMPARE(m_prompts.openRequests[0].caption, QStringLiteral("Open file"));
  QCOMPARE(m_prompts.saveRequests.size(), done == QStringLiteral("save") ? 1 : 0);
  QCOMPARE(QFile::exists(saved), done == QStringLiteral("save"));
  QCOMPARE(m_viewer.opened, done == QStringLiteral("manual")
                                ? QList<QUrl>{QUrl::fromLocalFile(manual)}
                                : QList<QUrl>{});
  // Only Ctrl+Q hides the main window.
  QCOMPARE(f.window().isVisible(), done != QStringLiteral("exit"));
}

void TestKeyboardWindow::typedRecordNumber_data()
{
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("record");
  QTest::addColumn<QString>("range");
  QTest::addColumn<int>("beeps");
  // Record k's range starts at (k - 1) * 41 + 1 because each record of 40 counts is followed by a
  // separator: 1, 42 and 83, each ending 39 later. Zero, a number past the last record, text and
  // an empty field all leave record 1 with one beep; blanks around a number are accepted.
  QTest::newRow("3") << "3" << 3 << "Range [83..122]  L=40" << 0;
  QTest::newRow("2, blanks around") << " 2 " << 2 << "Range [42..81]  L=40" << 0;
  QTest::newRow("the record shown") << "1" << 1 << "Range [1..40]  L=40" << 0;
  QTest::newRow("0") << "0" << 1 << "Range [1..40]  L=40" << 1;
  QTest::newRow("past the last") << "4" << 1 << "Range [1..40]  L=40" << 1;
  QTest::newRow("not a number") << "x2" << 1 << "Range [1..40]  L=40" << 1;
  QTest::newRow("nothing") << "" << 1 << "Range [1..40]  L=40" << 1;
}

void TestKeyboardWindow::typedRecordNumber()
{
  QFETCH(QString, typed);
  QFETCH(int, record);
  QFETCH(QString, range);
  QFETCH(int, beeps);
  WindowUnderTest& f = *m_form;
  toRecordField();
  QCOMPARE(f.RecordNumberEdit->text(), QStringLiteral("1"));

  // Select all and Backspace empty the field first, so typed replaces the 1 entirely.
  f.RecordNumberEdit->selectAll();
  QTest::keyClick(f.RecordNumberEdit, Qt::Key_Backspace);
  QTest::keyClicks(f.RecordNumberEdit, typed);
  QTest::keyClick(f.RecordNumberEdit, Qt::Key_Return);

  // ScrollBar7 is the record navigator; its value is the record shown.
  QCOMPARE(f.ScrollBar7->value(), record);
  QCOMPARE(f.Panel23->caption(), range);
  QCOMPARE(m_prompts.beeps, beeps);
  // The field shows the record on display, ready to be typed over.
  QCOMPARE(f.RecordNumberEdit->text(), QString::number(record));
  QCOMPARE(f.RecordNumberEdit->selectedText(), QString::number(record));
  QVERIFY(f.RecordNumberEdit->hasFocus());
}

void TestKeyboardWindow::numberNotEnteredIsDropped()
{
  WindowUnderTest& f = *m_form;
  toRecordField();
  f.RecordNumberEdit->selectAll();
  QTest::keyClicks(f.RecordNumberEdit, QStringLiteral("3"));
  // Leaving the field without Return drops the typed 3: the record stays 1, the field shows 1
  // again, and nothing beeps.
  f.StringGrid1->setFocus();  // left without Enter
  QCOMPARE(f.ScrollBar7->value(), 1);
  QCOMPARE(f.RecordNumberEdit->text(), QStringLiteral("1"));
  QCOMPARE(m_prompts.beeps, 0);
}

void TestKeyboardWindow::pageKeysStepThroughRecords()
{
  WindowUnderTest& f = *m_form;
  toRecordField();
  // Page Down at the last record and Page Up at the first leave the record as it is, without a
  // beep.
  const QList<QPair<Qt::Key, int>> steps = {{Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3},
                                            {Qt::Key_PageDown, 3}, {Qt::Key_PageUp, 2},
                                            {Qt::Key_PageUp, 1},   {Qt::Key_PageUp, 1}};
  for (const auto& [key, record] : steps) {
    QTest::keyClick(f.RecordNumberEdit, key);
    QCOMPARE(f.ScrollBar7->value(), record);
    QCOMPARE(f.RecordNumberEdit->text(), QString::number(record));
    // The chart starts at the record's first count, (record - 1) * 41 + 1: 42 for record 2, 83 for
    // record 3.
    QCOMPARE(f.Chart1->bottomAxis().minimum(), (record - 1) * 41.0 + 1);
  }
  QCOMPARE(m_prompts.beeps, 0);

  // In the grid the keys page through the rows, not the records.
  f.StringGrid1->setFocus();
  // With the grid focused the same key scrolls its rows while the navigator stays at record 1.
  const int top = f.StringGrid1->verticalScrollBar()->value();
  QTest::keyClick(f.StringGrid1, Qt::Key_PageDown);
  QVERIFY(f.StringGrid1->verticalScrollBar()->value() > top);
  QCOMPARE(f.ScrollBar7->value(), 1);
}

void TestKeyboardWindow::gridFollowsTheRecordShown_data()
{
  QTest::addColumn<bool>("downloaded");
  QTest::addColumn<int>("firstRow");  // the grid's top row with record 1 shown
  // With an opened file row 1 is hidden, so the top row is 2; a download shows its Return row in
  // row 1.
  QTest::newRow("opened file") << false << 2;
  QTest::newRow("download, its Return row in view") << true << 1;
}

void TestKeyboardWindow::gridFollowsTheRecordShown()
{
  QFETCH(bool, downloaded);
  QFETCH(int, firstRow);
  WindowUnderTest& f = *m_form;
  toRecordField(downloaded);
  QCOMPARE(topGridRow(), firstRow);
  QTest::keyClick(f.RecordNumberEdit, Qt::Key_PageDown);
  // Each record's first row comes to the top: 43 for record 2 and 84 for record 3, as
  // threeLongRecords lays them out.
  QCOMPARE(topGridRow(), 43);
  f.ScrollBar7->setValue(3);  // the bar's arrows
  QCOMPARE(topGridRow(), 84);
  f.RecordNumberEdit->selectAll();
  QTest::keyClicks(f.RecordNumberEdit, QStringLiteral("1"));
  QTest::keyClick(f.RecordNumberEdit, Qt::Key_Return);
  // Back at record 1 the grid returns to the first row for that source.
  QCOMPARE(topGridRow(), firstRow);

  // A record redrawn in place (an option switched) leaves the grid where the
  // user has scrolled it.
  f.StringGrid1->verticalScrollBar()->setValue(30);
  const int scrolled = topGridRow();
  // N33 is the item captionAndMenus reads as "Remove the trend".
  f.N33->trigger();
  QCOMPARE(topGridRow(), scrolled);
}

QTEST_MAIN(TestKeyboardWindow)
#include "test_keyboard_window.moc"
