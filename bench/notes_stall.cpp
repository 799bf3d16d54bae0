// How long the window is held while a page shows a server's long notes: the selected download's licence
// box (release notes) and the result page's notes box (install notes) are given a text, painted and
// their box scrolled to the end (so that all of it is laid out), or an item's description is wrapped
// and shown as the selected download's tooltip; a 10 ms timer's worst lateness over that is the longest
// stall; the window's answer to the window manager's ping is taken from outside by
// bench/event_loop_stall.sh.
//
// Usage: lorix_bench_notes CASE SHAPE CHARACTERS
//   CASE: licence or result (through the page, as the program shows notes), tooltip (a description),
//   licence-whole (the text put into the licence box as it came, not cut to the notes' cap: the boxes'
//   layout alone) or licence-qt (the text as it came in a box of the licence box's place and font laid
//   out by Qt's own layout, as the box was before it had its own);
//   SHAPE: unbroken (one run of "x") or prose (words of five letters and a blank).
// Prints one line: case=... shape=... bytes=... shown=... worst_stall_ms=... stall_cpu_ms=...
// from_ns=... to_ns=...

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <cstdio>

#include "bench/StallProbe.h"
#include "gui/core/DownloadTexts.h"
#include "gui/views/common/OperationalInformationView.h"
#include "gui/views/features/download/SelectDownloadView.h"

using namespace ZorivanLorix;

namespace {

QString notes(const char* shape, int bytes) {
    if (qstrcmp(shape, "unbroken") == 0)
        return QString(bytes, QLatin1Char('x'));
    QString text;
    text.reserve(bytes);
    while (text.size() + 6 <= bytes)
        text += QStringLiteral("roads ");
    return text;
}

} // namespace

int main(int argc, char** argv) {
    Traced<QApplication> app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s licence|result|tooltip|licence-whole|licence-qt unbroken|prose CHARACTERS\n",
                     argv[0]);
        return 2;
    }
    const QByteArray which = argv[1];
    const QString text = notes(argv[2], QByteArray(argv[3]).toInt());

    QWidget area;
    area.resize(724, 587);
    auto* selected = new SelectDownloadView(&area, nullptr, nullptr);
    auto* result = new OperationalInformationView(&area);
    const bool onResult = which == "result";
    (onResult ? static_cast<QWidget*>(selected) : result)->hide();
    (onResult ? static_cast<QWidget*>(result) : selected)->show();
    area.show();
    QCoreApplication::processEvents();
    if (!waitForOutsideProbe())
        std::fprintf(stderr, "the outside probe did not answer\n");
    QTextEdit* box = area.findChild<QTextEdit*>(onResult ? QStringLiteral("serverMessageLabel")
                                                         : QStringLiteral("licenseTextEdit"));
    if (which == "licence-qt") {
        // Qt's own layout in the licence box's place, with its look.
        auto* plain = new QTextEdit(box->parentWidget());
        plain->setGeometry(box->geometry());
        plain->setFrameShape(box->frameShape());
        plain->setReadOnly(true);
        plain->setTextInteractionFlags(box->textInteractionFlags());
        plain->setObjectName(box->objectName());
        box->hide();
        box = plain;
        box->show();
    }

    QElapsedTimer clock;
    StallProbe probe(clock);
    const long long from = monotonicNs();
    clock.start();
    probe.start();
    // A turn of its own after the probe's first tick, as a server's answer comes.
    QTimer::singleShot(50, &area, [&] {
        if (which == "licence-whole" || which == "licence-qt") {
            box->setPlainText(text);
        } else if (which == "tooltip") {
            // As the download controller hands an item's description to the page.
            QString described = text;
            wrapText(described, 100);
            selected->setMoreInfoText(described);
            QToolTip::showText(area.mapToGlobal(QPoint(100, 100)), plainToolTipText(described), &area);
        } else if (onResult) {
            result->setServerMessage(text);
        } else {
            selected->setLicenseText(text);
        }
        area.repaint();
        QTimer::singleShot(50, &area, [&] {
            box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
            box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->maximum());
            area.repaint();
            QTimer::singleShot(200, &app, &QCoreApplication::quit);
        });
    });
    app.exec();
    const long long to = monotonicNs();
    std::printf(
        "case=%s shape=%s bytes=%d shown=%d worst_stall_ms=%lld stall_cpu_ms=%lld from_ns=%lld to_ns=%lld\n",
        which.constData(), argv[2], int(text.size()), int(box->toPlainText().size()),
        static_cast<long long>(probe.worstMs()), probe.worstCpuMs(), from, to);
    return 0;
}
