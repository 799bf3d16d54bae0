// The error window given a value of a million characters, as a failure's file or a record's backup name
// brings it: the catalogue built and looked up (the value shortened in its middle), the dialog made and
// filled (a word too wide for its labels broken into lines) and painted once. Each shape of value is
// timed RUNS times beside a value of 100 characters of the same shape; the medians are printed, one line
// per shape: "shape=<name> characters=<n> long_ms=<median> short_ms=<median> lookup_ms=<the long value's
// lookup alone>". Run by bench/error_window_value.sh, offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gui/errors/ErrorCode.h"
#include "gui/errors/ErrorDataReader.h"
#include "gui/views/common/ErrorHandlerView.h"

using namespace ZorivanLorix;

namespace {

// A text of `characters` characters made of the piece repeated, ending in a file name.
QString valueOf(const QString& piece, int characters) {
    const QString file = QStringLiteral("/europe.img");
    QString value;
    value.reserve(piece.size() * characters);
    for (int i = 0; i < characters - file.size(); ++i)
        value += piece;
    return value + file;
}

struct Timing {
    qint64 total = 0;
    qint64 lookup = 0;
};

// One error shown as the program shows it: a reader made for it, the lookup, a dialog made, filled and
// painted.
Timing showOnce(const char* code, const char* name, const QString& value) {
    Timing timing;
    QElapsedTimer clock;
    clock.start();
    boost::shared_ptr<ErrorCode> error = makeErrorCode(QLatin1String(code));
    error->parameters[QLatin1String(name)] = value;
    ErrorDataReader reader;
    const boost::shared_ptr<ErrorModel> model = reader.getErrorModel(error);
    timing.lookup = clock.nsecsElapsed();
    ErrorHandlerView view;
    view.setModel(model);
    view.show();
    view.grab();
    timing.total = clock.nsecsElapsed();
    return timing;
}

double medianMs(std::vector<qint64> nanoseconds) {
    std::sort(nanoseconds.begin(), nanoseconds.end());
    const size_t n = nanoseconds.size();
    const double middle = n % 2 ? nanoseconds[n / 2] : (nanoseconds[n / 2 - 1] + nanoseconds[n / 2]) / 2.0;
    return middle / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = std::max(1, std::atoi(qgetenv("RUNS").isEmpty() ? "5" : qgetenv("RUNS").constData()));
    const int characters = std::max(
        100, std::atoi(qgetenv("CHARACTERS").isEmpty() ? "1048576" : qgetenv("CHARACTERS").constData()));
    const struct {
        const char* name;
        const char* code;
        const char* placeholder;
        QString piece;
    } shapes[] = {
        {"letters", "CB1094", "FILE", QStringLiteral("m")},
        {"marked-letters", "CB1094", "FILE", QStringLiteral("e\u0301")},
        {"pictographs", "CB1094", "FILE", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"flags", "CB1094", "FILE", QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA")},
        {"ideographs", "CB1094", "FILE", QString(QChar(0x5730))},
        {"backup-name", "CG2033", "backupName", QStringLiteral("m")},
    };
    // The first dialog of a process loads its fonts and style: made once before any is timed.
    showOnce("CB1094", "FILE", QStringLiteral("warm"));
    for (const auto& shape : shapes) {
        const QString longValue = valueOf(shape.piece, characters);
        const QString shortValue = valueOf(shape.piece, 100);
        std::vector<qint64> longRuns, shortRuns, lookups;
        for (int run = 0; run < runs; ++run) {
            const Timing timing = showOnce(shape.code, shape.placeholder, longValue);
            longRuns.push_back(timing.total);
            lookups.push_back(timing.lookup);
            shortRuns.push_back(showOnce(shape.code, shape.placeholder, shortValue).total);
        }
        std::printf("shape=%s characters=%d long_ms=%.1f short_ms=%.1f lookup_ms=%.1f\n", shape.name,
                    characters, medianMs(longRuns), medianMs(shortRuns), medianMs(lookups));
        std::fflush(stdout);
    }
    return 0;
}
