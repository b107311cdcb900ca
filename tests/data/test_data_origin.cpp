#include "data/data_origin.h"

#include <QDir>
#include <QTest>

class TestDataOrigin : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The instrument as the device list names it, and the file as it is listed.
  void fromInstrument_data()
  {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<QString>("file");
    QTest::newRow("RZ-37m") << " RZ-37m  SN00417"
                            << "PIPE_3X12.DAT"
                            << "RZ-37m"
                            << "00417"
                            << "RZ-37m  SN00417"
                            << "PIPE_3X12.DAT";
    QTest::newRow("RZ-48, padded name") << " RZ-48  SN12345"
                                        << "SPOTS    .DAT"
                                        << "RZ-48"
                                        << "12345"
                                        << "RZ-48  SN12345"
                                        << "SPOTS.DAT";
    QTest::newRow("unknown instrument, padded extension") << " Unknown"
                                                          << "A        .c  "
                                                          << "Unknown"
                                                          << ""
                                                          << "Unknown"
                                                          << "A.c";
    QTest::newRow("no extension") << " RZ-37m  SN00001"
                                  << "NOTES    .   "
                                  << "RZ-37m"
                                  << "00001"
                                  << "RZ-37m  SN00001"
                                  << "NOTES";
  }
  void fromInstrument()
  {
    QFETCH(QString, device);
    QFETCH(QString, listed);
    QFETCH(QString, model);
    QFETCH(QString, serial);
    QFETCH(QString, instrument);
    QFETCH(QString, file);
    const QDateTime at(QDate(2024, 3, 3), QTime(9, 5, 7));
    const DataOrigin o = DataOrigin::fromInstrument(device, listed, at);
    QCOMPARE(o.model, model);
    QCOMPARE(o.serialNumber, serial);
    QCOMPARE(o.instrumentText(), instrument);
    QCOMPARE(o.fileName(), file);
    QCOMPARE(o.fileText(),
             file + QStringLiteral(", received from the instrument 03.03.2024 9:05:07"));
    QVERIFY(!o.empty());
  }

  // A file from disk names its whole path and no instrument; nothing loaded
  // names nothing.
  void fromFileAndEmpty()
  {
    const QString path = QDir::temp().filePath(QStringLiteral("pipe 7.csv"));
    const DataOrigin o = DataOrigin::fromFile(path);
    QCOMPARE(o.fileText(), QDir::toNativeSeparators(path));
    QCOMPARE(o.fileName(), QStringLiteral("pipe 7.csv"));
    QVERIFY(o.instrumentText().isEmpty());
    QVERIFY(!o.empty());

    const DataOrigin none;
    QVERIFY(none.empty());
    QVERIFY(none.fileText().isEmpty());
    QVERIFY(none.instrumentText().isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestDataOrigin)
#include "test_data_origin.moc"
