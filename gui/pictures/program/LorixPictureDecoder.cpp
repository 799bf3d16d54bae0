// LorixPictureDecoder: the process in which the GUI decodes every picture from outside. It reads requests
// on its standard input (a socket), decodes each picture within its kind's bounds and writes the reply on
// its standard output; what its readers warn of goes to its standard error, which the program reads
// within a bound. It gets the bytes and gives back pixels: once its image readers are loaded it confines
// itself (DecoderConfinement.h), and the kernel ends it at any call to open a file, make a connection or
// start a program. The program (gui/server/PictureDecoder.h) starts it under an address-space limit with
// an environment of nothing but what Qt needs; it holds itself to each picture's processor time with the
// kernel's limit, whose signal ends it. A picture that takes more than its limits ends the process, and
// the program starts another one for the next picture.
//
// Built a second time for the tests with LORIX_DECODER_PROBES, it also takes a picture whose bytes are a
// probe ("LORIX-PROBE open" or "LORIX-PROBE connect") as an order to try that call once confined. The
// program's own decoder has no such order.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <new>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include "gui/pictures/DecoderWire.h"
#include "gui/pictures/PictureDecoding.h"
#include "gui/pictures/program/DecoderConfinement.h"
#include "platform/ByteMover.h"

#ifdef LORIX_DECODER_PROBES
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#endif

using namespace ZorivanLorix;

namespace {
// The decoder's descriptors block, so nothing answers "not yet"; should one, the exchange ends.
bool neverWait() {
    return false;
}

bool readAll(void* data, size_t size) {
    return platform::moveExactly(
        static_cast<char*>(data), size, [](char* at, size_t left) { return ::read(STDIN_FILENO, at, left); },
        neverWait);
}

bool writeAll(const void* data, size_t size) {
    return platform::moveExactly(static_cast<char*>(const_cast<void*>(data)), size,
                                 [](char* at, size_t left) { return ::write(STDOUT_FILENO, at, left); },
                                 neverWait);
}

double processorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The kernel signals the process once its processor time reaches `seconds` more than it has used before
// `from` (whole seconds, as the kernel counts them).
void limitProcessorTime(double from, int seconds) {
    rlimit limit{};
    ::getrlimit(RLIMIT_CPU, &limit);
    limit.rlim_cur = rlim_t(std::ceil(from)) + rlim_t(seconds);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
        limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_CPU, &limit);
}

// Within the hard limit the program set, which the process cannot raise.
void limitAddressSpace(qint64 bytes) {
    if (!kAddressSpaceLimited)
        return;
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur =
        limit.rlim_max == RLIM_INFINITY ? rlim_t(bytes) : std::min(rlim_t(bytes), limit.rlim_max);
    ::setrlimit(RLIMIT_AS, &limit);
}

void setLimits(double from, bool large) {
    const DecoderLimits limits = decoderLimits(large);
    limitAddressSpace(limits.addressSpaceBytes);
    limitProcessorTime(from, limits.cpuSeconds);
}

// A first look's processor time, from now; 0 stops the count.
void limitFirstLook(int milliseconds) {
    itimerval timer{};
    timer.it_value.tv_sec = milliseconds / 1000;
    timer.it_value.tv_usec = (milliseconds % 1000) * 1000;
    ::setitimer(ITIMER_PROF, &timer, nullptr);
}

#ifdef LORIX_DECODER_PROBES
// The tests' order to try a call that the confinement forbids; the process goes on when it is let through.
void probe(const QByteArray& bytes) {
    if (bytes == "LORIX-PROBE open") {
        const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (opened >= 0)
            ::close(opened);
    } else if (bytes == "LORIX-PROBE connect") {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ::connect(STDIN_FILENO, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
}
#endif

// One request: false when the channel is gone.
bool serve(const DecoderRequestHead& head) {
    DecodeOrder order;
    if (!orderFromHead(head, order))
        ::_exit(kDecoderBadRequest);
    const double from = processorSeconds();
    const bool largeFile = isLargePicture(qint64(head.byteCount), 0);
    // A first look keeps the small limits whatever its picture, which it sets aside when it is large.
    const bool mayBeLarge = order.kind != PictureKind::ServerPicture && !order.firstLook;
    setLimits(from, largeFile && mayBeLarge);
    if (head.byteCount > quint64(pictureBounds(order.kind).maxFileBytes) ||
        head.byteCount > quint64(decoderAddressSpaceCeiling()))
        ::_exit(kDecoderOverAddressSpace); // the program never sends such a file
    QByteArray bytes;
    bytes.resize(qsizetype(head.byteCount));
    if (!readAll(bytes.data(), size_t(bytes.size())))
        return false;
#ifdef LORIX_DECODER_PROBES
    probe(bytes);
#endif
    QBuffer data(&bytes);
    data.open(QIODevice::ReadOnly);
    if (order.firstLook)
        limitFirstLook(firstLookMilliseconds());
    const DecodedPicture decoded = decodeWithinBounds(data, order, [from, mayBeLarge](bool large) {
        if (mayBeLarge)
            setLimits(from, large);
    });
    if (order.firstLook)
        limitFirstLook(0);
    DecoderReplyHead reply = replyHeadFor(decoded, order);
    const QImage& image = decoded.image;
    bool written = writeAll(&reply, sizeof reply);
    if (written && reply.outcome == quint32(DecoderOutcome::Decoded)) {
        const QVector<QRgb> colours = image.colorTable();
        written = writeAll(colours.constData(), size_t(colours.size()) * sizeof(QRgb)) &&
                  writeAll(image.constBits(), size_t(image.sizeInBytes()));
    }
    // Between pictures the process holds only itself.
    setLimits(processorSeconds(), false);
    return written;
}

// The kernel's limit of processor time, or a first look's.
extern "C" void onProcessorTimeLimit(int) {
    ::_exit(kDecoderOverProcessorTime);
}

void onNoMemory() {
    ::_exit(kDecoderOverAddressSpace);
}

// The readers of the formats taken are loaded before the first request, while the program does other
// work, not when its first picture waits for them.
void loadReaders() {
    QByteArray nothing;
    QBuffer empty(&nothing);
    empty.open(QIODevice::ReadOnly);
    for (const char* format : {"png", "bmp", "jpeg", "gif"}) {
        QImageReader reader(&empty, format);
        reader.canRead();
    }
}
} // namespace

// Every end once confined is immediate: what would run at a normal end (the libraries' own clean-up) is
// not the decoding's, and its calls are not let through.
int main() {
    // No core file of a picture that was made to break the decoder, and nothing else of the program's own.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    ::close_range(3, ~0U, 0);
    std::signal(SIGXCPU, onProcessorTimeLimit);
    std::signal(SIGPROF, onProcessorTimeLimit);
    std::set_new_handler(onNoMemory);
    try {
        setLimits(processorSeconds(), false);
        loadReaders();
        if (!confineDecoder())
            ::_exit(kDecoderNotConfined);
        for (;;) {
            DecoderRequestHead head;
            if (!readAll(&head, sizeof head))
                ::_exit(0); // the program closed the channel, or ended
            if (!serve(head))
                ::_exit(kDecoderChannelLost);
        }
    } catch (const std::bad_alloc&) {
        ::_exit(kDecoderOverAddressSpace);
    }
}
