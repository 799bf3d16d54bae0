// What decoding pictures from outside in the decoder process costs against decoding them in the
// program's own process, as the program did before: the stand-in's banner (468 x 60 pixels, 13 KB) and
// the 2,000 POI icons of the long list (40 x 25 BMPs, each read as a row shows it), one picture after the
// other as the picture worker asks for them. Run by bench/picture_decoder.sh; prints milliseconds.
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "gui/pictures/PictureDecoding.h"
#include "gui/server/PictureDecoder.h"
#include "gui/server/PictureDecoderProcess.h"
#include "tests/support/gui/TestPictures.h"

using namespace ZorivanLorix;

namespace {
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Decode> double timed(const Decode& decode) {
    QElapsedTimer clock;
    clock.start();
    decode();
    return double(clock.nsecsElapsed()) / 1e6;
}

bool decodeInProcess(const QByteArray& bytes, const DecodeOrder& order) {
    QBuffer data;
    data.setData(bytes);
    data.open(QIODevice::ReadOnly);
    return decodeWithinBounds(data, order).loaded();
}

bool decodeThrough(PictureDecoderProcess& decoder, const QByteArray& bytes, const DecodeOrder& order) {
    QBuffer data;
    data.setData(bytes);
    data.open(QIODevice::ReadOnly);
    return decoder.decode(data, order).loaded();
}

void row(const char* what, double inProcess, double decoderProcess) {
    std::printf("| %s | %.2f ms | %.2f ms | %+.2f ms |\n", what, inProcess, decoderProcess,
                decoderProcess - inProcess);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s banner.png\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray banner = file.readAll();
    DecodeOrder server;
    server.kind = PictureKind::ServerPicture;
    DecodeOrder icon;
    icon.kind = PictureKind::DeviceIcon;
    icon.fitTo = QSize(40, 25);
    // Icons of 2,000 colours, so that no two are alike.
    std::vector<QByteArray> icons;
    for (int i = 0; i < 2000; ++i)
        icons.push_back(encodedPicture(
            filledPicture(40, 25, QColor::fromRgb(QRgb(0xff000000u | quint32(i * 2113)))), "bmp"));

    PictureDecoderProcess decoder(pictureDecoderProgram());
    bool all = true;
    // The first banner starts the process.
    const double firstIn = timed([&] { all &= decodeInProcess(banner, server); });
    const double firstOut = timed([&] { all &= decodeThrough(decoder, banner, server); });
    // As the program does it: the decoder started beside the window, the banner coming after the server's
    // answer and the download (which take 200 ms and more).
    PictureDecoderProcess prepared(pictureDecoderProgram());
    prepared.start();
    QThread::msleep(200);
    const double firstPrepared = timed([&] { all &= decodeThrough(prepared, banner, server); });
    std::vector<double> in;
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) {
        in.push_back(timed([&] { all &= decodeInProcess(banner, server); }));
        out.push_back(timed([&] { all &= decodeThrough(decoder, banner, server); }));
    }
    const double iconsIn = timed([&] {
        for (const QByteArray& bytes : icons)
            all &= decodeInProcess(bytes, icon);
    });
    const double iconsOut = timed([&] {
        for (const QByteArray& bytes : icons)
            all &= decodeThrough(decoder, bytes, icon);
    });
    if (!all) {
        std::fprintf(stderr, "a picture was not decoded\n");
        return 1;
    }
    std::printf("| picture | in the program's process | in the decoder process | difference |\n");
    std::printf("|---|---|---|---|\n");
    row("the banner, the first, the decoder process started for it", firstIn, firstOut);
    row("the banner, the first, the decoder process started with the program", firstIn, firstPrepared);
    row("the banner, each after (median of 50)", median(in), median(out));
    row("2,000 POI icons, all", iconsIn, iconsOut);
    row("a POI icon (of the 2,000)", iconsIn / 2000, iconsOut / 2000);
    return 0;
}
