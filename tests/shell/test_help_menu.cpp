// The Help menu: the three manuals beside the program, and the About window,
// which holds the main window until it is closed, however it closes.

#include "common/clock.h"
#include "common/program_folder.h"
#include "shell/about_window.h"
#include "support/main_window_fixture.h"
#include "support/main_window_ui.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

// Stands in for the desktop's viewer: records what it was asked to open.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public Q_SLOTS:
  void open(const QUrl& url) { opened << url; }
};

class TestHelpMenu : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void cleanup();

  void manualOpensInTheViewer_data();
  void manualOpensInTheViewer();
  void noPdfViewerSaysWhereTheManualIs();
  void aboutGivesTheMainWindowBack_data();
  void aboutGivesTheMainWindowBack();

 private:
  MainWindowFixture m_window;
  ScriptedPrompts& m_prompts = m_window.prompts;
  WindowUnderTest& f() { return m_window.f(); }
  std::unique_ptr<QTemporaryDir>& m_dir = m_window.dir;
  UrlRecorder m_viewer;
};

void TestHelpMenu::init()
{
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_viewer, "open");
  m_window.startInNewFolder();
}

void TestHelpMenu::cleanup()
{
  m_window.stop();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  m_viewer.opened.clear();
}

void TestHelpMenu::manualOpensInTheViewer_data()
{
  QTest::addColumn<int>("item");
  QTest::addColumn<QString>("file");
  QTest::addColumn<bool>("present");
  const QStringList files = {"EN_Program_manual.pdf", "EN_RZ-37m_manual.pdf",
                             "EN_RZ-48_manual.pdf"};
  for (int i = 0; i < 3; ++i) {
    QTest::addRow("N4%d present", i + 1) << i << files[i] << true;
    QTest::addRow("N4%d missing", i + 1) << i << files[i] << false;
  }
}

void TestHelpMenu::manualOpensInTheViewer()
{
  QFETCH(int, item);
  QFETCH(QString, file);
  QFETCH(bool, present);
  const QString path = m_dir->filePath(file);
  if (present)
    putFile(path, "%PDF-1.4\n");
  QAction* items[] = {f().N41, f().N42, f().N43};
  items[item]->trigger();
  if (present) {
    QCOMPARE(m_viewer.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    QVERIFY(m_prompts.messages.isEmpty());
  } else {
    QVERIFY(m_viewer.opened.isEmpty());
    QCOMPARE(m_prompts.messages.size(), 1);
    QVERIFY2(m_prompts.messages[0].contains(path), qPrintable(m_prompts.messages[0]));
  }
  QVERIFY(f().window().isEnabled());
}

// The desktop itself is asked, with no program there to open a PDF file: the
// click must not end in nothing.
void TestHelpMenu::noPdfViewerSaysWhereTheManualIs()
{
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  const QByteArray path = qgetenv("PATH");
  QTemporaryDir nothing;
  qputenv("PATH", QFile::encodeName(nothing.path()));
  for (const char* name : {"BROWSER", "DEFAULT_BROWSER"})
    qunsetenv(name);
  const QString manual = m_dir->filePath(QStringLiteral("EN_RZ-37m_manual.pdf"));
  putFile(manual, "%PDF-1.4\n");
  f().N42->trigger();
  qputenv("PATH", path);
  QCOMPARE(m_prompts.messages.size(), 1);
  QVERIFY2(m_prompts.messages[0].startsWith(
               QStringLiteral("No program to open PDF files was found. The manual is ") + manual),
           qPrintable(m_prompts.messages[0]));
  QVERIFY(f().window().isEnabled());
}

void TestHelpMenu::aboutGivesTheMainWindowBack_data()
{
  QTest::addColumn<QString>("how");
  QTest::newRow("Escape") << "escape";
  QTest::newRow("close box") << "close";
  QTest::newRow("window manager") << "wm";
  QTest::newRow("hidden by the program") << "hide";
  // No minimise button, but the window manager may minimise it all the same.
  QTest::newRow("minimised") << "minimise";
}

void TestHelpMenu::aboutGivesTheMainWindowBack()
{
  QFETCH(QString, how);
  WindowUnderTest& f = this->f();
  TForm2& about = *f.About();
  about.restyleAsAbout();                    // as the start-up leaves its splash
  for (int round = 0; round < 2; ++round) {  // the window is kept and shown again
    f.N44->trigger();
    QVERIFY(about.isVisible());
    QVERIFY(!f.window().isEnabled());
    if (how == "escape") {
      QTest::keyClick(&about, Qt::Key_Escape);
    } else if (how == "close") {
      about.close();
    } else if (how == "wm") {
      QCloseEvent byTheWindowManager;
      QApplication::sendEvent(about.windowHandle(), &byTheWindowManager);
    } else if (how == "minimise") {
      about.showMinimized();
    } else {
      about.hide();
    }
    QTRY_VERIFY(!about.isVisible());
    QVERIFY(f.window().isEnabled());
  }
  // Shown again, it opens as it was first shown, not minimised.
  f.N44->trigger();
  QVERIFY(about.isVisible());
  QVERIFY(!about.isMinimized());
  about.close();
}

QTEST_MAIN(TestHelpMenu)
#include "test_help_menu.moc"
