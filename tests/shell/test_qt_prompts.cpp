// The real Qt dialogs behind the Prompts seam: which answer each way out of a
// question gives, the order of its buttons, and where a box opens while the
// stay-on-top "Connect to device" window is up.

#include "common/clock.h"
#include "common/program_folder.h"
#include "data/measurement_file.h"
#include "device/com_port.h"
#include "device/file_exchange.h"
#include "device/instrument_session.h"
#include "device/port_enumeration.h"
#include "shell/device_dialog.h"
#include "shell/grid_view.h"
#include "shell/plain_tool_tip.h"
#include "shell/qt_prompts.h"
#include "support/main_window_ui.h"
#include "support/modal_watch.h"
#include "support/test_files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <functional>

using Answer = Prompts::Answer;
Q_DECLARE_METATYPE(Prompts::Answer)

namespace {

// The main window on screen with the real prompts, which open over it.
struct ShownWindow {
  QtPrompts prompts;
  FixedClock clock{QDateTime(QDate(2026, 12, 10), QTime(10, 0))};
  MeasurementDocument document;
  ProgramWindows windows{document, prompts, clock};
  WindowUnderTest form{windows};
  ShownWindow()
  {
    prompts.setOwner(&form.window());
    form.show();
  }
};

// The buttons of a message box from left to right, by caption.
QStringList buttonsLeftToRight(QMessageBox* box)
{
  QList<QAbstractButton*> buttons = box->buttons();
  std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
    return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
  });
  QStringList out;
  for (QAbstractButton* b : buttons)
    out << b->text().remove(u'&');
  return out;
}

QAbstractButton* buttonNamed(QMessageBox* box, const QString& caption)
{
  for (QAbstractButton* b : box->buttons())
    if (b->text().remove(u'&') == caption)
      return b;
  return nullptr;
}

}  // namespace

class TestQtPrompts : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cleanup()
  {
    // A failed check must not leave a box that blocks the next test.
    if (QWidget* modal = QApplication::activeModalWidget())
      modal->close();
  }

  // Yes appends, No rewrites, Retry asks again; every other way out of the
  // "Saving..." question writes nothing, so it must not read as one of them.
  void savingQuestionAnswers_data()
  {
    QTest::addColumn<QString>("way");
    QTest::addColumn<Answer>("expected");
    QTest::newRow("Yes") << "Yes" << Answer::Yes;
    QTest::newRow("No") << "No" << Answer::No;
    QTest::newRow("Retry") << "Retry" << Answer::Retry;
    QTest::newRow("Escape") << "Escape" << Answer::Closed;
    QTest::newRow("close box") << "close" << Answer::Closed;
    QTest::newRow("Return takes the default") << "Return" << Answer::Yes;
  }
  void savingQuestionAnswers()
  {
    QFETCH(QString, way);
    QFETCH(Answer, expected);
    QtPrompts prompts;
    QStringList order;
    QString title;
    whenModalOpens([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box);
      order = buttonsLeftToRight(box);
      title = box->windowTitle();
      if (way == QLatin1String("Escape"))
        QTest::keyClick(box, Qt::Key_Escape);
      else if (way == QLatin1String("Return"))
        QTest::keyClick(box, Qt::Key_Return);
      else if (way == QLatin1String("close"))
        box->close();  // what the title bar's close box sends
      else
        buttonNamed(box, way)->click();
    });
    const Answer a = prompts.question(SavingCaption, appendQuestionText(QStringLiteral("a.csv")),
                                      {Answer::Yes, Answer::No, Answer::Retry}, Answer::Yes,
                                      Prompts::Icon::Warning, SavingQuestionHeight);
    QCOMPARE(a, expected);
    QCOMPARE(order, (QStringList{"Yes", "No", "Retry"}));
    QCOMPARE(title, QStringLiteral("Saving..."));
  }

  // "Delete all" through the real box: No is the default, Escape deletes nothing.
  void deleteAllAsksFirst_data()
  {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
  }
  void deleteAllAsksFirst()
  {
    QFETCH(int, key);
    ShownWindow shown;
    WindowUnderTest& form = shown.form;
    form.Grid.replaceRows({{{FileNameHeader, SizeHeader}},
                           {{"A        .DAT", "0,309"}},
                           {{"B        .DAT", "0,245"}},
                           {{"C        .DAT", "1,000"}}});
    form.StringGrid1->setEnabled(true);
    QString text;
    QStringList order;
    whenModalOpens([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box);
      text = box->text();
      order = buttonsLeftToRight(box);
      QTest::keyClick(box, Qt::Key(key));
    });
    form.MenuItem23->trigger();
    QCOMPARE(text,
             QStringLiteral("Delete all 3 files on the instrument? They cannot be recovered."));
    QCOMPARE(order, (QStringList{"Yes", "No"}));
    QVERIFY(!form.session().exchange().underWay());
    QCOMPARE(int(form.session().dialogueState()), 2);
    QVERIFY(form.StringGrid1->isEnabled());
    QVERIFY(!form.session().port().Connected());
  }

  // While "Connect to device" is up, a box or a file dialog opens above it,
  // modal to it, not underneath it with the main window as parent.
  void dialogsOpenAboveTheDeviceDialog_data()
  {
    QTest::addColumn<QString>("kind");
    QTest::newRow("message") << "message";
    QTest::newRow("question") << "question";
    QTest::newRow("open dialog") << "open";
    QTest::newRow("save dialog") << "save";
    QTest::newRow("port error after Refresh list") << "refresh";
  }
  void dialogsOpenAboveTheDeviceDialog()
  {
    QFETCH(QString, kind);
    ShownWindow shown;
    QtPrompts& prompts = shown.prompts;
    WindowUnderTest& form = shown.form;
    TForm3& dialog = *form.Form3();
    dialog.setPortEnumeration(std::make_unique<FakePortEnumeration>());
    dialog.showAtMainWindowCentre();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    QPointer<QWidget> parent;
    bool modal = false;
    whenModalOpens([&](QWidget* w) {
      parent = w->parentWidget();
      modal = w->isModal();
      if (auto* files = qobject_cast<QFileDialog*>(w))
        files->reject();
      else
        w->close();
    });
    const Prompts::FileRequest request{"Open file", QDir::tempPath(), QString(), CsvFilter};
    if (kind == QLatin1String("message")) {
      prompts.message(QStringLiteral("COM Port Error: Unable to open com port on /dev/ttyUSB0"),
                      QStringLiteral("Connect to device"), Prompts::Icon::Error);
    } else if (kind == QLatin1String("question")) {
      prompts.question(SavingCaption, QStringLiteral("?"), {Answer::Yes, Answer::No}, Answer::No,
                       Prompts::Icon::Question, 0);
    } else if (kind == QLatin1String("open")) {
      QVERIFY(!prompts.openFile(request));
    } else if (kind == QLatin1String("save")) {
      QVERIFY(!prompts.saveFile(request));
    } else {
      form.session().adopt(QStringLiteral("/nonexistent/ttyUSB7"));
      dialog.Button3Click();
    }
    QCOMPARE(parent.data(), static_cast<QWidget*>(&dialog));
    QVERIFY(modal);
  }

  // A name is shown as it is written: a file called "<h1>BIG.csv" is named in
  // full, not drawn as a heading, in the message of the real window and in the
  // saving question alike.
  void namesAreShownAsPlainText_data()
  {
    QTest::addColumn<QString>("kind");
    QTest::newRow("bad file opened in the window") << "open";
    QTest::newRow("saving question") << "question";
  }
  void namesAreShownAsPlainText()
  {
    QFETCH(QString, kind);
    ShownWindow shown;
    QtPrompts& prompts = shown.prompts;
    WindowUnderTest& form = shown.form;
    QTemporaryDir dir;
    const QString name = QStringLiteral("<h1>BIG.csv");
    Qt::TextFormat boxFormat = Qt::AutoText;
    Qt::TextFormat labelFormat = Qt::AutoText;
    QString text;
    whenModalOpens([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box);
      boxFormat = box->textFormat();
      text = box->text();
      if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        labelFormat = label->textFormat();
      box->close();
    });
    if (kind == QLatin1String("open")) {
      putFile(dir.filePath(name), "10:42:05;05,43\r\nthis is no count\r\n");
      form.openFile(dir.filePath(name));
      QVERIFY(!form.document().hasMeasurements());
    } else {
      prompts.question(SavingCaption, appendQuestionText(name),
                       {Answer::Yes, Answer::No, Answer::Retry}, Answer::Yes,
                       Prompts::Icon::Warning, SavingQuestionHeight);
    }
    QVERIFY2(text.contains(name), qPrintable(text));
    QCOMPARE(boxFormat, Qt::PlainText);
    QCOMPARE(labelFormat, Qt::PlainText);
  }

  // Tool tips guess markup as message boxes do: what a tip shows is the text
  // as written, whether or not it looks like markup.
  void toolTipsShowNamesAsWritten_data()
  {
    QTest::addColumn<QString>("text");
    QTest::newRow("heading") << "<h1>BIG.csv";
    QTest::newRow("two lines with a tag") << "Port in use by <b>x</b>\nClose it";
    QTest::newRow("ampersand entity") << "<i>&amp;</i> fine";
    QTest::newRow("plain") << "Port in use by cat, process 12";
  }
  void toolTipsShowNamesAsWritten()
  {
    QFETCH(QString, text);
    const QString tip = plainToolTip(text);
    QTextDocument shown;
    if (Qt::mightBeRichText(tip))
      shown.setHtml(tip);
    else
      shown.setPlainText(tip);
    QCOMPARE(shown.toPlainText().replace(QChar::LineSeparator, u'\n'), text);
  }

  // Closing the window with edited counts, through the real box: Escape and
  // the close box are Cancel and keep the window and the file as they were;
  // Discard closes without writing; Save writes through the real save dialog.
  void unsavedEditsQuestion_data()
  {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saves");
    QTest::newRow("Escape") << "Escape" << false << false;
    QTest::newRow("close box") << "close" << false << false;
    QTest::newRow("Cancel") << "Cancel" << false << false;
    QTest::newRow("Discard") << "Discard" << true << false;
    QTest::newRow("Save") << "Save" << true << true;
    QTest::newRow("Return takes Save") << "Return" << true << true;
  }
  void unsavedEditsQuestion()
  {
    QFETCH(QString, way);
    QFETCH(bool, closes);
    QFETCH(bool, saves);
    ShownWindow shown;
    WindowUnderTest& form = shown.form;
    QTemporaryDir dir;
    ProgramFolder::setOverride(dir.path());  // closing writes the settings there
    const QString path = dir.filePath("PIPE_3.csv");
    const QByteArray original = "10:00:01;05,43\r\n10:00:02;05,90\r\n10:00:03;06,10\r\n";
    putFile(path, original);
    form.openFile(path);
    form.StringGrid1->selectGridRows(3, 3);
    form.MenuItem17->trigger();
    QCOMPARE(form.window().windowTitle(), QStringLiteral("RZ-37m connect - PIPE_3.csv *"));

    const QString savedPath = dir.filePath("saved.csv");
    QString text;
    QString title;
    QStringList order;
    bool plainText = false;
    whenModalOpens([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box);
      text = box->text();
      title = box->windowTitle();
      order = buttonsLeftToRight(box);
      plainText = box->textFormat() == Qt::PlainText;
      if (saves)
        whenModalOpens([&](QWidget* d) {
          auto* files = qobject_cast<QFileDialog*>(d);
          QVERIFY(files);
          files->selectFile(savedPath);
          static_cast<QDialog*>(files)->accept();  // as the Save button does
        });
      if (way == QLatin1String("Escape"))
        QTest::keyClick(box, Qt::Key_Escape);
      else if (way == QLatin1String("Return"))
        QTest::keyClick(box, Qt::Key_Return);
      else if (way == QLatin1String("close"))
        box->close();
      else
        buttonNamed(box, way)->click();
    });
    form.close();
    QCOMPARE(text, QStringLiteral("Save the changes to PIPE_3.csv?"));
    QCOMPARE(title, QStringLiteral("RZ-37m connect"));
    QCOMPARE(order, (QStringList{"Save", "Discard", "Cancel"}));
    QVERIFY(plainText);
    QCOMPARE(form.window().isVisible(), !closes);
    QCOMPARE(fileBytes(path), original);
    QCOMPARE(fileBytes(savedPath), saves ? QByteArray("10:00:01;05,43\r\n10:00:03;06,10\r\n")
                                         : QByteArray("<unreadable>"));
    if (!closes) {
      QCOMPARE(form.Grid.RowCount(), 4);
      QCOMPARE(form.window().windowTitle(), QStringLiteral("RZ-37m connect - PIPE_3.csv *"));
    }
    ProgramFolder::setOverride({});
  }

  // With no window on top, the main window is the parent as before.
  void dialogsOpenOverTheOwnerOtherwise()
  {
    QtPrompts prompts;
    QWidget owner;
    prompts.setOwner(&owner);
    owner.show();
    QPointer<QWidget> parent;
    whenModalOpens([&](QWidget* w) {
      parent = w->parentWidget();
      w->close();
    });
    prompts.message(QStringLiteral("x"), QStringLiteral("Open file"), Prompts::Icon::Error);
    QCOMPARE(parent.data(), &owner);
  }
};

QTEST_MAIN(TestQtPrompts)
#include "test_qt_prompts.moc"
