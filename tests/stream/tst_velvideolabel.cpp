// The video label's painting, snapshot file, click retry and (tessaro) the
// player manager. Built once per form.
#include "crtspplayer.h"
#include "veldiaglog.h"
#include "veltestdrives.h"
#include "velvideolabel.h"
#if defined(VEL_FORM_TESSARO)
#include "velvlcplayermanger.h"
#endif

#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <sys/stat.h>
#include <thread>

namespace
{

const int kRect[4] = {0, 0, 1920, 1080};

#if defined(VEL_FORM_TESSARO)
const int kPlaying = VideoPlaying;
const int kConnecting = VideoConnecting;
const int kNoSignal = VideoNoSignal;
#else
const int kPlaying = VideoStatePlaying;
const int kConnecting = VideoStateConnecting;
const int kNoSignal = VideoStateNoSignal;
#endif

// Left quarter red, middle half green, right quarter blue.
QPixmap bands(int nWidth = 160, int nHeight = 90)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, nWidth / 4, nHeight, Qt::red);
    painter.fillRect(nWidth / 4, 0, nWidth / 2, nHeight, Qt::green);
    painter.fillRect(nWidth * 3 / 4, 0, nWidth - nWidth * 3 / 4, nHeight, Qt::blue);
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap solid(QColor colour)
{
    QPixmap pixmap(160, 90);
    pixmap.fill(colour);
    return pixmap;
}

QString colourName(QRgb rgb)
{
    if (qRed(rgb) > 200 && qGreen(rgb) < 60 && qBlue(rgb) < 60)
        return "red";
    if (qGreen(rgb) > 200 && qRed(rgb) < 60 && qBlue(rgb) < 60)
        return "green";
    if (qBlue(rgb) > 200 && qRed(rgb) < 60 && qGreen(rgb) < 60)
        return "blue";
    if (qGray(rgb) < 20)
        return "black";
    return "other";
}

// The label's own player, in the form's way.
CRTSPPlayer* attachPlayer(VelVideoLabel& label, const QString& strUrl)
{
#if defined(VEL_FORM_TESSARO)
    VelVlcPlayerManger::Instance()->RemovePlayer(&label);
    VelVlcPlayerManger::Instance()->AddPlayer(&label, strUrl, false);
    return VelVlcPlayerManger::Instance()->FindPlayer(&label);
#else
    auto* pPlayer = new CRTSPPlayer(&label, kRect);
    label.SetPlayer(pPlayer);
    pPlayer->SetUrl(strUrl);
    pPlayer->StartPlay();
    return pPlayer;
#endif
}

// Gives the label a source without playing it.
void pointAt(VelVideoLabel& label, const QString& strUrl)
{
#if defined(VEL_FORM_TESSARO)
    label.setSnapshotSource(strUrl);
#else
    auto* pPlayer = new CRTSPPlayer(&label, kRect);
    label.SetPlayer(pPlayer);
    pPlayer->SetUrl(strUrl);
#endif
}

void setLabelState(VelVideoLabel& label, int nState)
{
#if defined(VEL_FORM_TESSARO)
    label.setState(nState);
#else
    label.sltSetState(VideoState(nState));
#endif
}

class PaintThreads : public QObject
{
public:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint) {
            ++nPaints;
            if (QThread::currentThread() != qApp->thread())
                ++nOffThread;
        }
        return QObject::eventFilter(pObject, pEvent);
    }
    int nPaints = 0;
    int nOffThread = 0;
};

} // namespace

class TstVelVideoLabel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initialState();
    void snapshotFileName_data();
    void snapshotFileName();
    void posterIsPrivate();
    void publicPostersMoveIn();
    void pictureBox_data();
    void pictureBox();
    void posterAndNoSignal_data();
    void posterAndNoSignal();
    void picturesFromAnotherThread();
    void clickRetry_data();
    void clickRetry();
#if defined(VEL_FORM_TESSARO)
    void managerMapAndLifetime();
#else
    void logSwitch();
    void labelOwnsItsPlayer();
#endif

private:
    QTemporaryDir m_tempDir;    // the user's runtime directory
    QTemporaryDir m_publicTemp; // what everyone's /tmp stands for
    std::unique_ptr<VelTestDrives> m_pDrives;
    QString posterDir() const
    {
        return m_tempDir.path() + "/vel-controls";
    }
};

void TstVelVideoLabel::initTestCase()
{
    QVERIFY(m_tempDir.isValid());
    qputenv("XDG_RUNTIME_DIR", m_tempDir.path().toUtf8());
    qputenv("TMPDIR", m_publicTemp.path().toUtf8());
}

void TstVelVideoLabel::init()
{
    m_pDrives = std::make_unique<VelTestDrives>();
}

void TstVelVideoLabel::cleanup()
{
#if defined(VEL_FORM_TESSARO)
    VelVlcPlayerManger::DeleteInstance();
#endif
    m_pDrives.reset();
}

void TstVelVideoLabel::initialState()
{
    VelVideoLabel label;
#if defined(VEL_FORM_TESSARO)
    QCOMPARE(label.state(), int(VideoConnecting));
#else
    QCOMPARE(label.state(), 3);
#endif
    QCOMPARE(label.picturesReceived(), quint64(0));
    QCOMPARE(label.picturesDropped(), quint64(0));
}

void TstVelVideoLabel::snapshotFileName_data()
{
    QTest::addColumn<QString>("strUrl");
    QTest::addColumn<QString>("strName");
    QTest::newRow("the documented example") << "rtsp://10.1.2.3/live"
                                            << "rtsp_--10+1+2+3-live.png";
    QTest::newRow("port, path and query") << "rtsp://cam.local:554/a/b.sdp?x=1"
                                          << "rtsp_--cam+local_554-a-b+sdp?x=1.png";
    QTest::newRow("no address") << ""
                                << ".png";
    QTest::newRow("user and password stay in the name")
        << "rtsp://teacher:S3cretPW@127.0.0.1/cam"
        << "rtsp_--teacher_S3cretPW@127+0+0+1-cam.png";
}

void TstVelVideoLabel::snapshotFileName()
{
    QFETCH(QString, strUrl);
    QFETCH(QString, strName);
    const QString strExpected = posterDir() + "/" + strName;
    QCOMPARE(VelVideoLabel::snapshotPathFor(strUrl), strExpected);
    VelVideoLabel label;
    QCOMPARE(label.snapshotPath(), posterDir() + "/.png"); // no player yet
    pointAt(label, strUrl);
    QCOMPARE(label.snapshotPath(), strExpected);
}

// The poster of rtsp://teacher:S3cretPW@... was written 0644 into /tmp, where
// every user can list the password in its name and look at the classroom.
void TstVelVideoLabel::posterIsPrivate()
{
    const QString strUrl = "rtsp://teacher:S3cretPW@127.0.0.1:8554/cam720";
    const QString strPoster = VelVideoLabel::snapshotPathFor(strUrl);
    QFile::remove(strPoster);
    VelVideoLabel label;
    pointAt(label, strUrl);
    label.sltSetPixmap(solid(Qt::red));
    QVERIFY(!label.wantsSnapshot()); // saved

    struct stat info = {};
    QVERIFY(::stat(QFile::encodeName(strPoster).constData(), &info) == 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
    QVERIFY(::stat(QFile::encodeName(posterDir()).constData(), &info) == 0);
    QCOMPARE(int(info.st_mode & 0777), 0700);
    // (The test's drives live there too.)
    QCOMPARE(QDir(m_publicTemp.path()).entryList({"*.png"}, QDir::Files), QStringList());
    QCOMPARE(colourName(QImage(strPoster).pixel(10, 10)), QString("red"));
}

// 66 posters of earlier runs sat in /tmp, 0644, passwords in their names.
void TstVelVideoLabel::publicPostersMoveIn()
{
    QTemporaryDir oldTemp; // a public directory not looked at yet
    qputenv("TMPDIR", oldTemp.path().toUtf8());
    const auto putPoster = [](const QString& strPath, QColor colour) {
        return solid(colour).save(strPath) &&
               ::chmod(QFile::encodeName(strPath).constData(), 0644) == 0;
    };
    const QString strMoved = "rtsp_--teacher_pw@10+0+0+7-old.png";
    const QString strKnown = "rtsp_--10+0+0+8-known.png";
    QVERIFY(putPoster(oldTemp.filePath(strMoved), Qt::red));
    QVERIFY(putPoster(oldTemp.filePath(strKnown), Qt::red));
    QVERIFY(putPoster(posterDir() + "/" + strKnown, Qt::green));
    QVERIFY(putPoster(oldTemp.filePath("holiday.png"), Qt::blue)); // not a poster
    QVERIFY(QFile::link(oldTemp.filePath("holiday.png"), oldTemp.filePath("rtsp_--link.png")));

    const QString strPath = VelVideoLabel::snapshotPathFor("rtsp://teacher:pw@10.0.0.7/old");
    qputenv("TMPDIR", m_publicTemp.path().toUtf8());

    QCOMPARE(strPath, posterDir() + "/" + strMoved);
    struct stat info = {};
    QVERIFY(::stat(QFile::encodeName(strPath).constData(), &info) == 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
    QCOMPARE(colourName(QImage(strPath).pixel(5, 5)), QString("red"));
    // The private copy of a known source wins; the public one goes.
    QCOMPARE(colourName(QImage(posterDir() + "/" + strKnown).pixel(5, 5)), QString("green"));
    QCOMPARE(QDir(oldTemp.path()).entryList(QDir::Files | QDir::System),
             QStringList({"holiday.png", "rtsp_--link.png"}));
}

void TstVelVideoLabel::pictureBox_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("xs");
    QTest::addColumn<QStringList>("colours");
    QTest::newRow("16:9 label: the whole picture")
        << QSize(640, 360) << QList<int>{2, 320, 637} << QStringList{"red", "green", "blue"};
    QTest::newRow("narrower than 16:9: the middle, cut at both sides")
        << QSize(320, 360) << QList<int>{2, 160, 317} << QStringList{"green", "green", "green"};
    QTest::newRow("wider than 16:9: bars at both sides")
        << QSize(800, 360) << QList<int>{40, 100, 400, 700, 760}
        << QStringList{"other", "red", "green", "blue", "other"};
}

void TstVelVideoLabel::pictureBox()
{
    QFETCH(QSize, size);
    QFETCH(QList<int>, xs);
    QFETCH(QStringList, colours);
    VelVideoLabel label;
    label.resize(size);
    setLabelState(label, kPlaying);
    label.sltSetPixmap(bands());
    const QImage shown = label.grab().toImage();
    QCOMPARE(shown.size(), size);
    for (int i = 0; i < xs.size(); ++i) {
        for (int y : {2, size.height() / 2, size.height() - 3})
            QCOMPARE(colourName(shown.pixel(xs.at(i), y)), colours.at(i));
    }
}

void TstVelVideoLabel::posterAndNoSignal_data()
{
    QTest::addColumn<bool>("bPosterFile");
    QTest::addColumn<bool>("bLivePicture");
    QTest::addColumn<int>("nState");
    QTest::addColumn<QString>("strColour"); // inside the box, away from the centre
    QTest::newRow("connecting, never played here: the saved picture")
        << true << false << kConnecting << "red";
    QTest::newRow("no signal, never played here: the saved picture")
        << true << false << kNoSignal << "red";
    QTest::newRow("connecting without a saved picture: black")
        << false << false << kConnecting << "black";
    QTest::newRow("no signal after a live picture: not the saved picture")
        << true << true << kNoSignal << "other";
    QTest::newRow("connecting after a live picture: black")
        << true << true << kConnecting << "black";
}

void TstVelVideoLabel::posterAndNoSignal()
{
    QFETCH(bool, bPosterFile);
    QFETCH(bool, bLivePicture);
    QFETCH(int, nState);
    QFETCH(QString, strColour);
    const QString strUrl = "rtsp://10.0.0.9/poster";
    const QString strPoster = VelVideoLabel::snapshotPathFor(strUrl);
    QFile::remove(strPoster);
    if (bPosterFile)
        QVERIFY(solid(Qt::red).save(strPoster));

    VelVideoLabel label;
    label.resize(640, 360);
    pointAt(label, strUrl);
    if (bLivePicture) {
        setLabelState(label, kPlaying);
        label.sltSetPixmap(solid(Qt::green));
        QCOMPARE(colourName(label.grab().toImage().pixel(100, 100)), QString("green"));
        // The first picture was saved over the old one.
        QFile::remove(strPoster);
        QVERIFY(solid(Qt::red).save(strPoster));
    }
    setLabelState(label, nState);
    const QImage shown = label.grab().toImage();
    QCOMPARE(colourName(shown.pixel(100, 100)), strColour);
    QCOMPARE(colourName(shown.pixel(540, 300)), strColour);
}

void TstVelVideoLabel::picturesFromAnotherThread()
{
    VelVideoLabel label;
    label.resize(320, 180);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    PaintThreads paints;
    label.installEventFilter(&paints);
    setLabelState(label, kPlaying);

    const int nPictures = 150;
    std::atomic<bool> bDone{false};
    std::thread worker([&label, &bDone] {
        for (int i = 0; i < nPictures; ++i) {
            label.sltSetPixmap(solid(Qt::red));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A picture that meets a paint is dropped by design; the last one is
        // sent until it is taken. Only this thread sends, so the drop count
        // moves only for its own pictures.
        quint64 nDropped = 0;
        do {
            nDropped = label.picturesDropped();
            label.sltSetPixmap(solid(Qt::blue));
        } while (label.picturesDropped() != nDropped);
        bDone = true;
    });
    while (!bDone)
        QTest::qWait(5);
    worker.join();
    QTRY_VERIFY(paints.nPaints > 0);
    QCOMPARE(paints.nOffThread, 0);
    QVERIFY(label.picturesReceived() > quint64(nPictures));
    QVERIFY(label.picturesDropped() < label.picturesReceived());
    // The last picture taken is the one on screen once the queue has run.
    QTRY_COMPARE(colourName(label.grab().toImage().pixel(160, 90)), QString("blue"));
}

void TstVelVideoLabel::clickRetry_data()
{
    QTest::addColumn<bool>("bPlayer");
    QTest::addColumn<int>("nState");
    QTest::addColumn<bool>("bRetried");
    QTest::newRow("dead source showing no signal: retried") << true << kNoSignal << true;
    QTest::newRow("connecting: left alone") << true << kConnecting << false;
    QTest::newRow("playing word: left alone") << true << kPlaying << false;
#if defined(VEL_FORM_TESSARO)
    QTest::newRow("no signal with a task overlay: left alone")
        << true << int(VideoNoSignal | VideoTaskStarting) << false;
#endif
    QTest::newRow("no player: nothing happens") << false << kNoSignal << false;
}

void TstVelVideoLabel::clickRetry()
{
    QFETCH(bool, bPlayer);
    QFETCH(int, nState);
    QFETCH(bool, bRetried);
    VelVideoLabel label;
    label.resize(320, 180);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    CRTSPPlayer* pPlayer = nullptr;
    if (bPlayer) {
        // An empty address fails at once and leaves a dead, never-opened player.
        pPlayer = attachPlayer(label, "");
        // Wait for the failed open to end: the tour label starts out showing
        // no signal, and the player's late "no signal" would undo the state
        // set below.
        pPlayer->StopThreads();
        QCOMPARE(label.state(), kNoSignal);
        QCOMPARE(pPlayer->GetPlayState(), 0);
    }
    setLabelState(label, nState);
    QTest::mouseClick(&label, Qt::LeftButton);
    if (pPlayer) {
        QCOMPARE(pPlayer->GetPlayState(), bRetried ? 3 : 0);
        if (bRetried)
            QTRY_COMPARE(label.state(), kNoSignal); // tried again, failed again
        else
            QCOMPARE(label.state(), nState);
    }
}

#if defined(VEL_FORM_TESSARO)
void TstVelVideoLabel::managerMapAndLifetime()
{
    VelVlcPlayerManger* pManager = VelVlcPlayerManger::Instance();
    QCOMPARE(VelVlcPlayerManger::Instance(), pManager);
    QCOMPARE(VelVlcPlayerManger::ExistingInstance(), pManager);

    VelVideoLabel first;
    VelVideoLabel second;
    pManager->AddPlayer(nullptr, "rtsp://127.0.0.1:1/x", false); // ignored
    pManager->RemovePlayer(&first);                              // nothing to remove
    QVERIFY(!pManager->FindPlayer(&first));

    pManager->AddPlayer(&first, "rtsp://127.0.0.1:1/a", false);
    QPointer<CRTSPPlayer> pA = pManager->FindPlayer(&first);
    QVERIFY(pA);
    QCOMPARE(pA->GetUrl(), QString("rtsp://127.0.0.1:1/a"));
    QVERIFY(first.testAttribute(Qt::WA_NativeWindow));
    QCOMPARE(first.snapshotPath(), VelVideoLabel::snapshotPathFor("rtsp://127.0.0.1:1/a"));

    // Replacing without removing first does not leave the old player running.
    pManager->AddPlayer(&first, "rtsp://127.0.0.1:1/b", false);
    QTRY_VERIFY(!pA); // released: freed once its threads end
    QPointer<CRTSPPlayer> pB = pManager->FindPlayer(&first);
    QCOMPARE(pB->GetUrl(), QString("rtsp://127.0.0.1:1/b"));

    pManager->AddPlayer(&second, "rtsp://127.0.0.1:1/c", false);
    QPointer<CRTSPPlayer> pC = pManager->FindPlayer(&second);
    pManager->RemovePlayer(&second);
    QTRY_VERIFY(!pC);
    QVERIFY(!pManager->FindPlayer(&second));
    QCOMPARE(second.snapshotPath(), VelVideoLabel::snapshotPathFor(""));
    QVERIFY(pB);

    // A label that goes takes its player with it.
    {
        VelVideoLabel third;
        pManager->AddPlayer(&third, "rtsp://127.0.0.1:1/d", false);
        pC = pManager->FindPlayer(&third);
        QVERIFY(pC);
    }
    QTRY_VERIFY(!pC);

    // Deleting the manager deletes every player; the next one starts empty.
    VelVlcPlayerManger::DeleteInstance();
    QVERIFY(!VelVlcPlayerManger::ExistingInstance());
    QTRY_VERIFY(!pB);
    QVERIFY(!VelVlcPlayerManger::Instance()->FindPlayer(&first));
}
#else
void TstVelVideoLabel::logSwitch()
{
    {
        VelVideoLabel label;
        QVERIFY(!debugMode);
    }
    QFile marker(m_pDrives->c("beginLog.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    {
        VelVideoLabel label;
        QVERIFY(debugMode);
        qWarning("label log check");
    }
    velUninstallDiagLog();
    QFile log(m_pDrives->d("vimbrel.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("WarningContent: label log check"));
    QFile::remove(m_pDrives->c("beginLog.txt"));
    VelVideoLabel label;
    QVERIFY(!debugMode);
}

void TstVelVideoLabel::labelOwnsItsPlayer()
{
    QPointer<CRTSPPlayer> pFirst;
    QPointer<CRTSPPlayer> pSecond;
    {
        VelVideoLabel label;
        pFirst = new CRTSPPlayer(&label, kRect);
        label.SetPlayer(pFirst);
        QCOMPARE(label.GetPlayer(), pFirst.data());
        label.SetPlayer(pFirst); // the same one again: kept
        QVERIFY(pFirst);
        pSecond = attachPlayer(label, "");
        QTRY_VERIFY(!pFirst);
        QCOMPARE(label.GetPlayer(), pSecond.data());
        QTRY_COMPARE(label.state(), kNoSignal);
    }
    QTRY_VERIFY(!pSecond);
}
#endif

QTEST_MAIN(TstVelVideoLabel)
#include "tst_velvideolabel.moc"
