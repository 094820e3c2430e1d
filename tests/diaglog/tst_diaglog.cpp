#include "veldiaglog.h"
#include "velmaskaddress.h"
#include "veltestdrives.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cstdlib>
#include <sys/stat.h>

namespace
{

QByteArray readAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString logName()
{
#if defined(VEL_FORM_VIMBREL)
    return QStringLiteral("vimbrel.log");
#else
    return QStringLiteral("tessaro.log");
#endif
}

// Child mode of messageAfterStaticDestruction: the drive D to log into.
const char kLateEnv[] = "VEL_TEST_LATE_MESSAGE_DRIVE";

void lateMessage()
{
    velDiagLogHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("late"));
}

// Constructed before the library's statics, so that the exit handler it
// registers runs after their destructors, as a message from a library's
// destructor at exit would.
struct LateMessageAtExit {
    LateMessageAtExit()
    {
        if (qEnvironmentVariableIsSet(kLateEnv))
            std::atexit(lateMessage);
    }
};
__attribute__((init_priority(101))) LateMessageAtExit s_lateMessageAtExit;

} // namespace

class TstDiagLog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void markerSwitch();
    void blockFormat();
    void contentPrefixes_data();
    void contentPrefixes();
    void nonLatinBecomesQuestionMarks();
    void appendsAcrossMessages();
    void missingDriveLosesMessagesSilently();
    void uninstallRestoresDefault();
    void messageAfterStaticDestruction();
    void passwordsMasked_data();
    void passwordsMasked();
    void logFileIsPrivate_data();
    void logFileIsPrivate();
    void longMessageCut();
    void diagnosticLinesOnlyInDiagnosticMode();

private:
    VelTestDrives* m_pDrives = nullptr;
};

void TstDiagLog::init()
{
    m_pDrives = new VelTestDrives;
}

void TstDiagLog::cleanup()
{
    velUninstallDiagLog();
    delete m_pDrives;
}

void TstDiagLog::markerSwitch()
{
    QCOMPARE(velLogFilePath(), "d:/" + logName());
    QVERIFY(!velCheckLogMarker());
    QVERIFY(!debugMode);
    QFile marker(m_pDrives->c("beginLog.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    QVERIFY(velCheckLogMarker());
    QVERIFY(debugMode);
}

void TstDiagLog::blockFormat()
{
    const QMessageLogContext context("panel/corvane.cpp", 42, "void f()", "default");
    const QDateTime before = QDateTime::currentDateTime();
    velDiagLogHandler(QtDebugMsg, context, QStringLiteral("open"));
    const QDateTime after = QDateTime::currentDateTime();

    const QByteArray log = readAll(m_pDrives->d(logName()));
    const QList<QByteArray> lines = log.split('\n');
    // Nine lines, each ending CR LF, and nothing after the last.
    QCOMPARE(lines.size(), 10);
    QVERIFY(lines.last().isEmpty());
    for (int i = 0; i < 9; ++i)
        QVERIFY2(lines.at(i).endsWith('\r'), lines.at(i).constData());
    const QByteArray stars(113, '*');
    QCOMPARE(lines.at(0).chopped(1), stars);
    const QByteArray data = lines.at(1).chopped(1);
    const QString fmt = QStringLiteral("yyyy.MM.dd  h:m:s");
    QVERIFY2(data == "Data: " + before.toString(fmt).toLatin1() ||
                 data == "Data: " + after.toString(fmt).toLatin1(),
             data.constData());
    QCOMPARE(lines.at(2).chopped(1), QByteArray("File: panel/corvane.cpp"));
    QCOMPARE(lines.at(3).chopped(1), QByteArray("Line: 42"));
    QCOMPARE(lines.at(4).chopped(1), QByteArray("Function: void f()"));
    QCOMPARE(lines.at(5).chopped(1), QByteArray());
    QCOMPARE(lines.at(6).chopped(1), QByteArray("DebugContent: open"));
    QCOMPARE(lines.at(7).chopped(1), QByteArray());
    QCOMPARE(lines.at(8).chopped(1), stars);
}

void TstDiagLog::contentPrefixes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("debug") << int(QtDebugMsg) << QByteArray("DebugContent: m");
    QTest::newRow("warning") << int(QtWarningMsg) << QByteArray("WarningContent: m");
    QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray("CriticalContent: m");
    QTest::newRow("info has no prefix") << int(QtInfoMsg) << QByteArray();
}

void TstDiagLog::contentPrefixes()
{
    QFETCH(int, type);
    QFETCH(QByteArray, line);
    velDiagLogHandler(QtMsgType(type), QMessageLogContext(), QStringLiteral("m"));
    const QList<QByteArray> lines = readAll(m_pDrives->d(logName())).split('\n');
    QCOMPARE(lines.at(2), QByteArray("File: \r")); // no context
    QCOMPARE(lines.at(3), QByteArray("Line: 0\r"));
    QCOMPARE(lines.at(6).chopped(1), line);
}

void TstDiagLog::nonLatinBecomesQuestionMarks()
{
    velDiagLogHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("电影 café"));
    const QByteArray log = readAll(m_pDrives->d(logName()));
    QVERIFY2(log.contains("WarningContent: ?? caf\xe9\r\n"), log.constData());
}

void TstDiagLog::appendsAcrossMessages()
{
    velInstallDiagLog();
    qWarning("one");
    qDebug("two");
    velUninstallDiagLog();
    const QByteArray log = readAll(m_pDrives->d(logName()));
    QCOMPARE(log.count(QByteArray(113, '*') + "\r\n"), 4);
    QVERIFY(log.indexOf("WarningContent: one") < log.indexOf("DebugContent: two"));
}

void TstDiagLog::missingDriveLosesMessagesSilently()
{
    qputenv("VEL_DRIVE_D", "/nonexistent/drive/d");
    velDiagLogHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("lost"));
    QVERIFY(!QFile::exists("/nonexistent/drive/d/" + logName()));
}

void TstDiagLog::uninstallRestoresDefault()
{
    velInstallDiagLog();
    velUninstallDiagLog();
    qWarning("to stderr");
    QVERIFY(!QFile::exists(m_pDrives->d(logName())));
}

void TstDiagLog::messageAfterStaticDestruction()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kLateEnv, m_pDrives->d(QString()));
    env.insert("VEL_DRIVE_D", m_pDrives->d(QString()));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60000));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAllStandardError().constData());
    const QByteArray log = readAll(m_pDrives->d(logName()));
    const QByteArray stars = QByteArray(113, '*') + "\r\n";
    QVERIFY2(log.endsWith("WarningContent: late\r\n\r\n" + stars), log.constData());
    QCOMPARE(log.count(stars), 4); // the early block and the late one, whole
}

void TstDiagLog::passwordsMasked_data()
{
    QTest::addColumn<bool>("bWholeUrl"); // velMaskUrl, else text through the log
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QString>("strShown");
    QTest::newRow("engine line") << false
                                 << "open source: rtsp://teacher:S3cretPW@127.0.0.1:554/cam720"
                                 << "open source: rtsp://teacher:***@127.0.0.1:554/cam720";
    QTest::newRow("no path, in brackets")
        << false << "The return code of source <<rtsp://teacher:S3cretPW@10.0.0.1>> is: 0"
        << "The return code of source <<rtsp://teacher:***@10.0.0.1>> is: 0";
    QTest::newRow("two addresses in one command")
        << false << R"({"name":"rtsp://a:pw1@h1/x","source":"rtmp://b:pw2@h2"})"
        << R"({"name":"rtsp://a:***@h1/x","source":"rtmp://b:***@h2"})";
    QTest::newRow("'@' inside the password") << false << "rtsp://u:p@ss@h/x"
                                             << "rtsp://u:***@h/x";
    QTest::newRow("address in a query") << false << "http://h/p?u=rtsp://a:b@c/"
                                        << "http://h/p?u=rtsp://a:***@c/";
    QTest::newRow("user without password kept") << false << "rtsp://token@h/x"
                                                << "rtsp://token@h/x";
    QTest::newRow("port is no password") << false << "rtsp://h:554/a@b"
                                         << "rtsp://h:554/a@b";
    QTest::newRow("whole address: a blank in the password") << true << "rtsp://u:my pw@h:554/x"
                                                            << "rtsp://u:***@h:554/x";
    QTest::newRow("whole address: no scheme") << true << "u:pw@h"
                                              << "u:pw@h";
}

void TstDiagLog::passwordsMasked()
{
    QFETCH(bool, bWholeUrl);
    QFETCH(QString, strText);
    QFETCH(QString, strShown);
    if (bWholeUrl) {
        QCOMPARE(velMaskUrl(strText), strShown);
        return;
    }
    QCOMPARE(velMaskAddresses(strText), strShown);
    velDiagLogHandler(QtDebugMsg, QMessageLogContext(), strText);
    const QList<QByteArray> lines = readAll(m_pDrives->d(logName())).split('\n');
    QCOMPARE(lines.at(6).chopped(1), "DebugContent: " + strShown.toLatin1());
}

// The log was 0644: other users of a classroom PC could read what the page
// sent. A log left by an earlier run is narrowed, its content kept.
void TstDiagLog::logFileIsPrivate_data()
{
    QTest::addColumn<bool>("bOldFile");
    QTest::newRow("created by the handler") << false;
    QTest::newRow("left readable by an earlier run") << true;
}

void TstDiagLog::logFileIsPrivate()
{
    QFETCH(bool, bOldFile);
    const QString strLog = m_pDrives->d(logName());
    if (bOldFile) {
        QFile old(strLog);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier\r\n");
        old.close();
        QVERIFY(::chmod(QFile::encodeName(strLog).constData(), 0644) == 0);
    }
    velDiagLogHandler(QtDebugMsg, QMessageLogContext(), QStringLiteral("m"));
    struct stat info = {};
    QVERIFY(::stat(QFile::encodeName(strLog).constData(), &info) == 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
    QCOMPARE(readAll(strLog).startsWith("earlier\r\n"), bOldFile);
    QVERIFY(readAll(strLog).contains("DebugContent: m\r\n"));
}

// 2,000 cameras with a 4 MiB name wrote 22 GB of warnings in 90 s.
void TstDiagLog::longMessageCut()
{
    const QString strName(4 * 1024 * 1024, QLatin1Char('x'));
    velDiagLogHandler(QtWarningMsg, QMessageLogContext(),
                      "setMinimumSize: (" + strName + ") Negative sizes");
    const QByteArray log = readAll(m_pDrives->d(logName()));
    QVERIFY2(log.size() < 8 * 1024, qPrintable(QString::number(log.size())));
    QVERIFY(log.contains("WarningContent: setMinimumSize: (xxxx"));
    QVERIFY2(log.contains(" [... cut, the message had 4194337 characters]\r\n"), log.right(300));
}

// The engine's "open source" and "return code" lines reached the console of
// every start; they belong to the diagnostic mode (and then to its log).
void TstDiagLog::diagnosticLinesOnlyInDiagnosticMode()
{
    velInstallDiagLog();
    QVERIFY(!velCheckLogMarker());
    velDiagnostic(QStringLiteral("open source: rtsp://teacher:S3cretPW@10.0.0.1/a"));
    QVERIFY(!QFile::exists(m_pDrives->d(logName())));

    QFile marker(m_pDrives->c("beginLog.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    QVERIFY(velCheckLogMarker());
    velDiagnostic(QStringLiteral("open source: rtsp://teacher:S3cretPW@10.0.0.1/a"));
    const QByteArray log = readAll(m_pDrives->d(logName()));
    QVERIFY2(log.contains("DebugContent: open source: rtsp://teacher:***@10.0.0.1/a\r\n"),
             log.constData());
    QVERIFY(!log.contains("S3cretPW"));
    QFile::remove(m_pDrives->c("beginLog.txt"));
    velCheckLogMarker();
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(kLateEnv)) {
        // The child: one message in the ordinary way, one after static destruction.
        velDiagLogHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("early"));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TstDiagLog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_diaglog.moc"
