// The decoder process as the kernel bounds it: a picture that takes more than its processor time, its
// address space or its wall time ends as one that cannot be loaded, the process is gone, and the next
// picture gets a new one; the program's end kills a decode under way without waiting for it; a reply that
// does not answer what was asked is not taken. Each test waits for the decode itself, never for a time.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <thread>

#include "gui/server/PictureDecoder.h"
#include "tests/support/gui/HostilePictures.h"
#include "tests/support/gui/TestPictures.h"

namespace ZorivanLorix {
namespace {

using Loss = PictureDecoderProcess::Loss;

DecodedPicture decodeBytes(PictureDecoderProcess& decoder, const QByteArray& bytes, PictureKind kind) {
    QBuffer data;
    data.setData(bytes);
    data.open(QIODevice::ReadOnly);
    DecodeOrder order;
    order.kind = kind;
    return decoder.decode(data, order);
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
    } rows[] = {
        // About 4 GB inflated after the only row: seconds of processor time for a small picture's 2.
        {"image data that inflates on after the last row", pngInflatingOn(4 * 1024 * 1024 - 4096),
         PictureKind::DeviceIcon, decoderAddressSpaceCeiling(), Loss::OverTime},
        // 2,000 chunks of text that inflate to 1 MiB each: the reader keeps a thousand of them, which the
        // address space does not hold.
        {"compressed text of gigabytes", pngWithCompressedText(2000, 1 << 20), PictureKind::ServerPicture,
         decoderAddressSpaceCeiling(), Loss::NotLoadable},
        // 64 MiB of pixels in a process that may not pass 160 MiB, which it maps 70 of to begin with.
        {"a picture larger than the address space left", encodedPicture(filledPicture(4096, 4096), "bmp"),
         PictureKind::PickedPicture, 160 * 1024 * 1024, Loss::NotLoadable},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.loss == Loss::NotLoadable && !kAddressSpaceLimited)
            continue; // bounded by the address space, which a sanitizer build does not limit
        PictureDecoderProcess decoder(pictureDecoderProgram());
        decoder.setAddressSpaceCeiling(row.ceiling);
        // Started before the hostile picture, to see that it goes.
        ASSERT_TRUE(decodeBytes(decoder, kSmallPicture, PictureKind::ServerPicture).loaded());
        const int first = decoder.processId();
        EXPECT_FALSE(decodeBytes(decoder, row.bytes, row.kind).loaded());
        EXPECT_EQ(int(decoder.lastLoss()), int(row.loss));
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
    EXPECT_FALSE(decodeBytes(decoder, kSmallPicture, PictureKind::ServerPicture).loaded());
    EXPECT_EQ(int(decoder.lastLoss()), int(Loss::OverTime));
    EXPECT_EQ(decoder.processId(), -1);
}

// A decoder that answers with a picture of another size than the request allows (as one that a picture
// made to misbehave could) is not read further and does not decode again.
TEST(PictureDecoderTest, AReplyThatDoesNotAnswerTheOrderEndsTheDecoder) {
    QTemporaryDir folder;
    // The request's head (32 bytes) and picture read, then the head of a reply of 100,000 x 100,000 pixels.
    const QByteArray reply =
        "printf 'RDPL\\000\\000\\000\\000\\240\\206\\001\\000\\240\\206\\001\\000"
        "\\240\\206\\001\\000\\240\\206\\001\\000\\004\\000\\000\\000\\000\\000\\000\\000"
        "\\000\\344\\013\\124\\002\\000\\000\\000'";
    PictureDecoderProcess decoder(scriptDecoder(folder, "head -c " +
                                                            QByteArray::number(32 + kSmallPicture.size()) +
                                                            " >/dev/null\n" + reply + "\nexec sleep 600"));
    EXPECT_FALSE(decodeBytes(decoder, kSmallPicture, PictureKind::ServerPicture).loaded());
    EXPECT_EQ(int(decoder.lastLoss()), int(Loss::DecoderLost));
    EXPECT_EQ(decoder.processId(), -1);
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
