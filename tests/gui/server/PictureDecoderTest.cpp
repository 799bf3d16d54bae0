// The decoder process as the kernel bounds and confines it: a picture that takes more than its processor
// time, its address space or its wall time ends as one that cannot be loaded, the process is gone, and the
// next picture gets a new one; every picture not decoded leaves one line in the log that names its bound;
// what the decoder writes reaches the log through a bound; it starts with nothing of the program's
// environment, and an open or a connect ends it; the program's end kills a decode under way without
// waiting for it; a reply that does not answer what was asked is not taken. A device's icon that failed
// its bounds is not decoded again, and a refused one leaves one line in the run; a first look sets aside
// what it cannot decode at once; a page's visit bounds its icons' decoder time and the decoder's warnings
// its icons leave in the log, and its end kills their decode. Each test waits for the decode itself, never
// for a time.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

#include "gui/server/FailedPictures.h"
#include "gui/server/PictureDecoder.h"
#include "gui/server/PictureDecoderProcess.h"
#include "gui/server/PictureVisit.h"
#include "platform/Platform.h"
#include "tests/support/gui/HostilePictures.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/TestPictures.h"

namespace ZorivanLorix {
namespace {

using Loss = PictureDecoderProcess::Loss;

DecodedPicture decodeBytes(PictureDecoderProcess& decoder, const QByteArray& bytes, PictureKind kind,
                           bool firstLook = false, PictureVisit* visit = nullptr) {
    QBuffer data;
    data.setData(bytes);
    data.open(QIODevice::ReadOnly);
    DecodeOrder order;
    order.kind = kind;
    order.firstLook = firstLook;
    return decoder.decode(data, order, visit);
}

// What the log got during one case, from the case's start: the entries handed to the window's thread
// before it go to the log before.
struct SentBefore {
    SentBefore() { QCoreApplication::sendPostedEvents(); }
};
struct CaseLog : SentBefore, RecordingLogScope {};

// The log's lines that begin so, once the entries handed to the window's thread have come.
QStringList logged(const RecordingLogScope& log, const QString& start) {
    QCoreApplication::sendPostedEvents();
    QStringList lines;
    for (const QString& entry : log.entries()) {
        if (entry.startsWith(start))
            lines << entry;
    }
    return lines;
}

// The lines of the pictures not decoded, one a line.
std::string notDecoded(const RecordingLogScope& log) {
    return logged(log, QStringLiteral("Picture not decoded")).join(u'\n').toStdString();
}

bool processGone(int pid) {
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A decoder program of the test's own: a shell script.
QString scriptDecoder(const QTemporaryDir& folder, const QByteArray& body) {
    const QString path = folder.filePath(QStringLiteral("decoder.sh"));
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\n" + body + "\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

const QByteArray kSmallPicture = encodedPicture(filledPicture(468, 60), "png");

// The decoder ends each of these within its limits; the process that ran over is gone, and a new one
// decodes the next picture.
TEST(PictureDecoderTest, APictureOverItsLimitsIsNotLoadedAndTheNextPictureIs) {
    const struct {
        const char* what;
        QByteArray bytes;
        PictureKind kind;
        qint64 ceiling; // the address space the process can never pass
        Loss loss;
        const char* said; // in the one line the log gets
    } rows[] = {
        // About 4 GB inflated after the only row: seconds of processor time for a small picture's 2.
        {"image data that inflates on after the last row", pngInflatingOn(4 * 1024 * 1024 - 4096),
         PictureKind::DeviceIcon, decoderAddressSpaceCeiling(), Loss::OverProcessorTime, "processor time"},
        // Chunks of text that inflate to 1 MiB each: the reader keeps them, which the address space does not
        // hold. In a process that may not pass 160 MiB, 32 of them are twice what it holds, and inflating
        // them takes a fraction of the processor time even on a busy machine (1,500 of them, in the whole
        // address space, took a busy machine more than the 2 s before their memory ran out).
        {"compressed text the address space does not hold", pngWithCompressedText(32, 1 << 20),
         PictureKind::ServerPicture, 160 * 1024 * 1024, Loss::OverMemory, "memory"},
        // 64 MiB of pixels in a process that may not pass 160 MiB, which it maps 70 of to begin with.
        {"a picture larger than the address space left", encodedPicture(filledPicture(4096, 4096), "bmp"),
         PictureKind::PickedPicture, 160 * 1024 * 1024, Loss::NotLoadable, "memory"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.loss != Loss::OverProcessorTime && !kAddressSpaceLimited)
            continue; // bounded by the address space, which a sanitizer build does not limit
        CaseLog log;
        PictureDecoderProcess decoder(pictureDecoderProgram());
        decoder.setAddressSpaceCeiling(row.ceiling);
        // Started before the hostile picture, to see that it goes.
        ASSERT_TRUE(decodeBytes(decoder, kSmallPicture, PictureKind::ServerPicture).loaded());
        const int first = decoder.processId();
        EXPECT_FALSE(decodeBytes(decoder, row.bytes, row.kind).loaded());
        EXPECT_EQ(int(decoder.lastLoss()), int(row.loss));
        const std::string line = notDecoded(log);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 0) << line;
        EXPECT_NE(line.find(row.said), std::string::npos) << line;
        if (row.loss != Loss::NotLoadable) {
            EXPECT_TRUE(processGone(first));
        }
        const DecodedPicture next = decodeBytes(decoder, kSmallPicture, PictureKind::ServerPicture);
        EXPECT_TRUE(next.loaded());
        EXPECT_EQ(next.image.size(), QSize(468, 60));
    }
}

// The same picture within the process's own ceiling decodes: the bound above was the kernel's.
TEST(PictureDecoderTest, APhotoDecodesWithinTheLargeLimits) {
    PictureDecoderProcess decoder(pictureDecoderProgram());
    const DecodedPicture photo =
        decodeBytes(decoder, encodedPicture(filledPicture(4096, 4096), "bmp"), PictureKind::PickedPicture);
    EXPECT_TRUE(photo.loaded());
    EXPECT_EQ(photo.image.size(), QSize(4096, 4096));
}

TEST(PictureDecoderTest, ADecoderThatHoldsAPicturePastItsWallTimeIsKilled) {
    QTemporaryDir folder;
    PictureDecoderProcess decoder(scriptDecoder(folder, "exec sleep 600"));
    decoder.setWallMilliseconds(300);
    CaseLog log;
    EXPECT_FALSE(decodeBytes(decoder, kSmallPicture, PictureKind::ServerPicture).loaded());
    EXPECT_EQ(int(decoder.lastLoss()), int(Loss::OverWallTime));
    EXPECT_EQ(decoder.processId(), -1);
    EXPECT_EQ(notDecoded(log), "Picture not decoded (a server's picture): it took more than its wall time");
}

// A decoder that answers with a picture of another size than the request allows (as one that a picture
// made to misbehave could) is not read further and does not decode again.
TEST(PictureDecoderTest, AReplyThatDoesNotAnswerTheOrderEndsTheDecoder) {
    QTemporaryDir folder;
    // The request's head (32 bytes) and picture read, then the head of a reply of 100,000 x 100,000 pixels.
    const QByteArray reply =
        "printf 'RDPL\\000\\000\\000\\000\\240\\206\\001\\000\\240\\206\\001\\000"
        "\\240\\206\\001\\000\\240\\206\\001\\000\\004\\000\\000\\000\\000\\000\\000\\000"
        "\\000\\000\\000\\000\\000\\000\\000\\000\\000\\344\\013\\124\\002\\000\\000\\000'";
    PictureDecoderProcess decoder(scriptDecoder(folder, "head -c " +
                                                            QByteArray::number(32 + kSmallPicture.size()) +
                                                            " >/dev/null\n" + reply + "\nexec sleep 600"));
    CaseLog log;
    EXPECT_FALSE(decodeBytes(decoder, kSmallPicture, PictureKind::ServerPicture).loaded());
    EXPECT_EQ(int(decoder.lastLoss()), int(Loss::BrokenReply));
    EXPECT_EQ(decoder.processId(), -1);
    EXPECT_EQ(notDecoded(log), "Picture not decoded (a server's picture): the decoder's reply was broken");
}

// A picture that a bound refuses before its pixels are decoded leaves one line that names the bound (and
// the process decodes on).
TEST(PictureDecoderTest, ARefusedPictureLeavesOneLineThatNamesItsBound) {
    const struct {
        const char* what;
        QByteArray bytes;
        PictureKind kind;
        const char* said;
    } rows[] = {
        {"a banner of 2049 x 2048", encodedPicture(filledPicture(2049, 2048), "png"),
         PictureKind::ServerPicture,
         "(a server's picture): its 2049 x 2048 pixels are over its pixel bound of 4194304"},
        {"an icon claiming 8193 x 8192", pngClaiming(8193, 8192), PictureKind::DeviceIcon,
         "(a device's icon): its 8193 x 8192 pixels are over its pixel bound of 67108864"},
        {"a banner's file over 2 MiB", kSmallPicture + QByteArray(2 * 1024 * 1024, '\0'),
         PictureKind::ServerPicture, "(a server's picture): its file is over its bound of 2097152 bytes"},
        {"a JPEG of 33 scans", jpegWithScans(filledPicture(400, 100), 33), PictureKind::PickedPicture,
         "(the picture picked): it is a JPEG of more scans than its bound of 32"},
        {"no picture", QByteArray(1000, 'x'), PictureKind::DeviceIcon,
         "(a device's icon): it is no PNG, BMP, JPEG or GIF picture"},
    };
    PictureDecoderProcess decoder(pictureDecoderProgram());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CaseLog log;
        EXPECT_FALSE(decodeBytes(decoder, row.bytes, row.kind).loaded());
        EXPECT_EQ(notDecoded(log), std::string("Picture not decoded ") + row.said);
    }
    EXPECT_TRUE(decodeBytes(decoder, kSmallPicture, PictureKind::ServerPicture).loaded());
}

// A PNG whose reader warns of each of its 1,000 chunks: its first lines reach the log, the rest is
// counted, for each picture; the picture itself decodes.
TEST(PictureDecoderTest, WhatTheDecoderWritesReachesTheLogThroughABound) {
    const QByteArray warning = pngWarningOfEachChunk(1000);
    PictureDecoderProcess decoder(pictureDecoderProgram());
    for (int picture = 0; picture < 2; ++picture) {
        SCOPED_TRACE(picture);
        CaseLog log;
        EXPECT_TRUE(decodeBytes(decoder, warning, PictureKind::ServerPicture).loaded());
        const QStringList lines = logged(log, QStringLiteral("Picture decoder: "));
        ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
        for (int line = 0; line < 3; ++line)
            EXPECT_TRUE(lines.at(line).contains(QLatin1String("libpng warning")))
                << lines.at(line).toStdString();
        static const QRegularExpression counted(
            QStringLiteral("^Picture decoder: (\\d+) more lines \\(\\d+ bytes\\) not logged$"));
        const QRegularExpressionMatch count = counted.match(lines.at(3));
        ASSERT_TRUE(count.hasMatch()) << lines.at(3).toStdString();
        EXPECT_GE(count.captured(1).toInt(), 997);
    }
}

// The warnings of a page's icons reach the log up to 100 lines a visit, whatever the number of icons, and
// the visit's end counts the rest in one line; the next visit's icons have their own 100.
TEST(PictureDecoderTest, TheWarningsOfAVisitsIconsReachTheLogUpToAHundredLines) {
    const QByteArray warning = pngWarningOfEachChunk(5);
    const int icons = 400;
    PictureDecoderProcess decoder(pictureDecoderProgram());
    static const QRegularExpression pictureCounted(
        QStringLiteral("^Picture decoder: \\d+ more lines \\(\\d+ bytes\\) not logged$"));
    static const QRegularExpression visitCounted(
        QStringLiteral("^Picture decoder: (\\d+) more lines of (\\d+) of the page's pictures not logged$"));
    CaseLog log;
    {
        // Time enough for every icon, however busy the machine.
        PictureVisit visit(3600000, 3600000);
        for (int icon = 0; icon < icons; ++icon)
            ASSERT_TRUE(decodeBytes(decoder, warning, PictureKind::DeviceIcon, false, &visit).loaded());
        const QStringList during = logged(log, QStringLiteral("Picture decoder: "));
        EXPECT_LE(during.size(), 100);
        EXPECT_GE(during.size(), 96);
        visit.end();
        const QStringList lines = logged(log, QStringLiteral("Picture decoder: "));
        ASSERT_EQ(lines.size(), during.size() + 1) << lines.join(u'\n').toStdString();
        const QRegularExpressionMatch count = visitCounted.match(lines.last());
        ASSERT_TRUE(count.hasMatch()) << lines.last().toStdString();
        // Each icon logged ends with the count of its own lines left out.
        const qsizetype iconsLogged = during.filter(pictureCounted).size();
        EXPECT_EQ(count.captured(2).toInt(), icons - iconsLogged);
        EXPECT_GE(count.captured(1).toInt(), count.captured(2).toInt() * 5);
    }
    CaseLog next;
    PictureVisit visit;
    ASSERT_TRUE(decodeBytes(decoder, warning, PictureKind::DeviceIcon, false, &visit).loaded());
    const QStringList lines = logged(next, QStringLiteral("Picture decoder: "));
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.at(0).contains(QLatin1String("libpng warning"))) << lines.at(0).toStdString();
}

// The decoder gets nothing of the program's environment but where Qt's libraries and plug-ins are.
TEST(PictureDecoderTest, TheDecoderStartsWithNothingOfTheProgramsEnvironment) {
    QTemporaryDir folder;
    const QString written = folder.filePath(QStringLiteral("environment"));
    qputenv("LORIX_TEST_ACCOUNT_TOKEN", "secret");
    PictureDecoderProcess decoder(
        scriptDecoder(folder, "/usr/bin/env > '" + QFile::encodeName(written) + "'\nexec /bin/sleep 600"));
    decoder.setWallMilliseconds(300);
    decodeBytes(decoder, kSmallPicture, PictureKind::ServerPicture);
    qunsetenv("LORIX_TEST_ACCOUNT_TOKEN");
    QFile environment(written);
    ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
    for (const QByteArray& entry : environment.readAll().split('\n')) {
        if (entry.isEmpty() || entry.startsWith("PWD=") || entry.startsWith("SHLVL=") ||
            entry.startsWith("_="))
            continue; // what the shell of the test's decoder sets itself
        const QByteArray name = entry.left(entry.indexOf('='));
        EXPECT_TRUE(name == "LD_LIBRARY_PATH" || name == "QT_PLUGIN_PATH") << entry.toStdString();
    }
}

// Confined once its readers are loaded: a call to open a file or to connect ends the decoder (the tests'
// build of it tries one when its picture is a probe), and the next picture gets a new one.
TEST(PictureDecoderTest, AnOpenOrAConnectEndsTheConfinedDecoder) {
    PictureDecoderProcess decoder(QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/LorixPictureDecoderProbes"));
    for (const char* probe : {"LORIX-PROBE open", "LORIX-PROBE connect"}) {
        SCOPED_TRACE(probe);
        CaseLog log;
        ASSERT_TRUE(decodeBytes(decoder, kSmallPicture, PictureKind::ServerPicture).loaded());
        const int pid = decoder.processId();
        EXPECT_FALSE(decodeBytes(decoder, QByteArray(probe), PictureKind::ServerPicture).loaded());
        EXPECT_EQ(int(decoder.lastLoss()), int(Loss::Forbidden));
        EXPECT_TRUE(processGone(pid));
        EXPECT_EQ(notDecoded(log),
                  "Picture not decoded (a server's picture): the decoder made a system call it "
                  "may not make, and the kernel ended it");
    }
}

// A device's icon that failed its bounds is refused at once when its content comes again, under any name,
// without a decoder; another icon decodes, and a picture of another kind is not remembered.
TEST(PictureDecoderTest, AnIconThatFailedItsBoundsIsNotDecodedAgain) {
    FailedPictures failed;
    PictureDecoderProcess decoder(pictureDecoderProgram(), &failed);
    CaseLog log;
    // Seconds of processor time for a small picture's 2.
    const QByteArray hostile = gifOfOneChain(2000, 2000, 400 * 1024);
    EXPECT_FALSE(decodeBytes(decoder, hostile, PictureKind::DeviceIcon).loaded());
    EXPECT_EQ(int(decoder.lastLoss()), int(Loss::OverProcessorTime));
    const std::string failedOnce = notDecoded(log);
    EXPECT_NE(failedOnce.find("processor time"), std::string::npos) << failedOnce;
    EXPECT_FALSE(decodeBytes(decoder, hostile, PictureKind::DeviceIcon).loaded());
    EXPECT_EQ(int(decoder.lastLoss()), int(Loss::FailedBefore));
    EXPECT_EQ(decoder.processId(), -1);
    EXPECT_EQ(notDecoded(log), failedOnce);
    EXPECT_TRUE(decodeBytes(decoder, kSmallPicture, PictureKind::DeviceIcon).loaded());
    const QByteArray over = pngClaiming(8193, 8192);
    decodeBytes(decoder, over, PictureKind::DeviceIcon);
    decodeBytes(decoder, over, PictureKind::DeviceIcon);
    EXPECT_EQ(int(decoder.lastLoss()), int(Loss::FailedBefore));
    // The server's pictures come once a run (the downloader keeps them): they are not remembered.
    const QByteArray banner = encodedPicture(filledPicture(2049, 2048), "png");
    decodeBytes(decoder, banner, PictureKind::ServerPicture);
    decodeBytes(decoder, banner, PictureKind::ServerPicture);
    EXPECT_EQ(int(decoder.lastLoss()), int(Loss::NotLoadable));
}

// A device's icon whose bytes wait, on their second pass from the start (the first makes the digest of its
// content, the second sends it to the decoder), until the test lets them go.
class HeldIcon : public QBuffer {
public:
    explicit HeldIcon(const QByteArray& bytes) {
        setData(bytes);
        open(QIODevice::ReadOnly);
        m_starts = 0;
    }
    bool seek(qint64 position) override {
        if (position == 0 && ++m_starts == 2) {
            std::unique_lock<std::mutex> hold(m_mutex);
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(hold, [this] { return m_let; });
        }
        return QBuffer::seek(position);
    }
    // Until the bytes are held, or their decode has ended without a second pass.
    void waitHeldOrDone() {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_changed.wait(hold, [this] { return m_held || m_done; });
    }
    void done() { set(m_done); }
    void let() { set(m_let); }

private:
    void set(bool& flag) {
        const std::lock_guard<std::mutex> hold(m_mutex);
        flag = true;
        m_changed.notify_all();
    }
    int m_starts = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_done = false;
    bool m_let = false;
};

// A device's icon refused by a bound leaves one line in the run: the check of the device's icons, which
// decodes it on its own lane while a row's first look is at it, adds none, and neither does the next visit
// of the page, whatever the bound.
TEST(PictureDecoderTest, ARefusedIconLeavesOneLineInTheRun) {
    const qint64 smallCeiling = 8 * 1024 * 1024;
    const struct {
        const char* what;
        QByteArray bytes;
        qint64 ceiling; // the address space the decoders can never pass
        const char* said;
    } rows[] = {
        {"an icon claiming 8193 x 8192", pngClaiming(8193, 8192), decoderAddressSpaceCeiling(),
         "its 8193 x 8192 pixels are over its pixel bound of 67108864"},
        {"an icon larger than the decoder can hold", kSmallPicture + QByteArray(smallCeiling, '\0'),
         smallCeiling, "its file is larger than the decoder's memory bound of 8388608 bytes"},
    };
    DecodeOrder look;
    look.kind = PictureKind::DeviceIcon;
    look.fitTo = QSize(40, 25);
    look.firstLook = true;
    DecodeOrder check = look;
    check.firstLook = false;
    check.onlyWhenLarger = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.ceiling != decoderAddressSpaceCeiling() && !kAddressSpaceLimited)
            continue; // the sanitizer build's decoder has no address-space limit
        FailedPictures failed;
        PictureDecoderProcess firstLooks(pictureDecoderProgram(), &failed);
        PictureDecoderProcess setAside(pictureDecoderProgram(), &failed);
        firstLooks.setAddressSpaceCeiling(row.ceiling);
        setAside.setAddressSpaceCeiling(row.ceiling);
        CaseLog log;
        for (int visitNumber = 0; visitNumber < 2; ++visitNumber) {
            PictureVisit visit;
            HeldIcon rowsIcon(row.bytes);
            std::thread looking([&] {
                EXPECT_FALSE(firstLooks.decode(rowsIcon, look, &visit).loaded());
                rowsIcon.done();
            });
            rowsIcon.waitHeldOrDone();
            QBuffer checked;
            checked.setData(row.bytes);
            checked.open(QIODevice::ReadOnly);
            EXPECT_FALSE(setAside.decode(checked, check, &visit).loaded());
            rowsIcon.let();
            looking.join();
            visit.end();
        }
        EXPECT_EQ(notDecoded(log), std::string("Picture not decoded (a device's icon): ") + row.said);
    }
}

// A first look decodes a small picture at once, and sets aside a large one (a file over 4 MiB is not even
// sent) and one that takes longer than its time; a picture set aside is not one that failed.
TEST(PictureDecoderTest, AFirstLookSetsAsideWhatItCannotDecodeAtOnce) {
    const struct {
        const char* what;
        QByteArray bytes;
        bool setAside;
    } rows[] = {
        {"a device's icon", encodedPicture(filledPicture(40, 25), "bmp"), false},
        // In one bit a pixel: in colour, the 16 MiB a new process first takes from the system for it cost
        // a busy machine more than the first look's 0.25 s of processor time.
        {"a picture of 4 megapixels",
         encodedPicture(filledPicture(2048, 2048).convertToFormat(QImage::Format_Mono), "png"), false},
        {"a picture of more", encodedPicture(filledPicture(2049, 2048), "png"), true},
        {"a file over 4 MiB", kSmallPicture + QByteArray(4 * 1024 * 1024, '\0'), true},
        // About a second of processor time.
        {"a small picture that takes long", gifOfOneChain(2000, 2000, 128 * 1024), true},
    };
    FailedPictures failed;
    PictureDecoderProcess decoder(pictureDecoderProgram(), &failed);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CaseLog log;
        const DecodedPicture look = decodeBytes(decoder, row.bytes, PictureKind::DeviceIcon, true);
        EXPECT_EQ(look.setAside, row.setAside);
        EXPECT_EQ(look.loaded(), !row.setAside);
        EXPECT_EQ(int(decoder.lastLoss()), int(row.setAside ? Loss::SetAside : Loss::None));
        EXPECT_EQ(notDecoded(log), "");
        EXPECT_TRUE(decodeBytes(decoder, row.bytes, PictureKind::DeviceIcon).loaded());
    }
}

// A visit's icons set aside get the decoder for the time the visit gives them: a picture under way when
// it runs out is killed, and the next is refused at once with one line for the visit; its first looks
// have their own time. The visit's end kills a decode under way for it within a second.
TEST(PictureDecoderTest, AVisitBoundsItsIconsDecoderTimeAndItsEndKillsTheirDecode) {
    // Seconds of processor time: more than the visit gives.
    const QByteArray slow = gifOfOneChain(3000, 3000, 1024 * 1024);
    const QByteArray other = gifOfOneChain(3000, 3000, 1024 * 1024, 1);
    FailedPictures failed;
    PictureDecoderProcess decoder(pictureDecoderProgram(), &failed);
    {
        PictureVisit visit(30000, 500);
        CaseLog log;
        EXPECT_FALSE(decodeBytes(decoder, slow, PictureKind::DeviceIcon, false, &visit).loaded());
        EXPECT_EQ(int(decoder.lastLoss()), int(Loss::OverBudget));
        EXPECT_EQ(visit.left(PictureVisit::Pass::SetAside), 0);
        EXPECT_FALSE(decodeBytes(decoder, other, PictureKind::DeviceIcon, false, &visit).loaded());
        EXPECT_EQ(int(decoder.lastLoss()), int(Loss::OverBudget));
        EXPECT_EQ(decoder.processId(), -1);
        EXPECT_TRUE(decodeBytes(decoder, kSmallPicture, PictureKind::DeviceIcon, true, &visit).loaded());
        EXPECT_EQ(logged(log, QStringLiteral("Picture")),
                  QStringList{QStringLiteral(
                      "Pictures not decoded: the page's icons have spent their decoder time")});
    }
    // Not one that failed its bounds: the next visit decodes it, in a process that its decode starts.
    PictureDecoderProcess next(pictureDecoderProgram(), &failed);
    PictureVisit visit;
    DecodedPicture decoded;
    std::thread decoding([&] { decoded = decodeBytes(next, slow, PictureKind::DeviceIcon, false, &visit); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.processId() > 0; }, 30000));
    const int pid = next.processId();
    const qint64 ended = platform::monotonicMilliseconds();
    visit.end();
    decoding.join();
    EXPECT_LT(platform::monotonicMilliseconds() - ended, 1000);
    EXPECT_FALSE(decoded.loaded());
    EXPECT_EQ(int(next.lastLoss()), int(Loss::Cancelled));
    EXPECT_TRUE(processGone(pid));
    EXPECT_FALSE(decodeBytes(next, kSmallPicture, PictureKind::DeviceIcon, true, &visit).loaded());
    EXPECT_EQ(int(next.lastLoss()), int(Loss::Cancelled));
    EXPECT_TRUE(decodeBytes(next, kSmallPicture, PictureKind::DeviceIcon).loaded());
}

// The program's end during a decode: the decode ends at once as the program's end, the process is gone,
// and nothing is decoded after.
TEST(PictureDecoderTest, TheEndKillsADecodeUnderWayWithoutWaitingForIt) {
    PictureDecoderProcess decoder(pictureDecoderProgram());
    // A large pick may take 20 s of processor time: this one would take seconds of them.
    const QByteArray slow = pngInflatingOn(8 * 1024 * 1024);
    DecodedPicture decoded;
    std::thread decoding([&] { decoded = decodeBytes(decoder, slow, PictureKind::PickedPicture); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return decoder.processId() > 0; }, 30000));
    const int pid = decoder.processId();
    decoder.end();
    decoding.join();
    EXPECT_FALSE(decoded.loaded());
    EXPECT_EQ(int(decoder.lastLoss()), int(Loss::Ended));
    EXPECT_TRUE(processGone(pid));
    EXPECT_FALSE(decodeBytes(decoder, kSmallPicture, PictureKind::ServerPicture).loaded());
    EXPECT_EQ(int(decoder.lastLoss()), int(Loss::Ended));
}

} // namespace
} // namespace ZorivanLorix
