/*
 * Turns each back-end status record into calls on the progress view. update first announces a
 * changed status as a numbered step, then shows the details for that status, then moves the two
 * bars, and returns what the caller should do with its watchdog. Step state (lastShownStatus,
 * stepNumber) and estimate state (the m_ members) live across updates and are cleared separately
 * by resetSteps and clearEstimate. Numbers arrive as text, and text that does not parse counts as
 * 0.
 */
#include "gui/backend/ProgressDisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>

#include "gui/backend/OperationTypes.h"
#include "gui/core/BackendNumbers.h"
#include "gui/core/FilledText.h"
#include "gui/core/IProgressView.h"

namespace ZorivanLorix {

namespace {
const char* const kSecondsText =
    QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1282||Time remaining: [Time] s");
const char* const kMinutesText =
    QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1283||Time remaining: [Time] min");
const QString kTimePlaceholder = QStringLiteral("[Time]");

// Qt returns 0 for empty or malformed text, so a bad field reads as zero and not as an error.
qint64 toInt64(const QString& text) {
    return text.trimmed().toLongLong();
}

int toInt(const QString& text) {
    return text.trimmed().toInt();
}

// The megabyte text of the display: two decimals cut, not rounded, in the general format.
QString megabytes(qint64 bytes) {
    // 1234567 bytes are 1.177 MB and become "1.17". The general format drops trailing zeros, so
    // 1572864 bytes give "1.5", and it keeps six significant digits, so 12345.67 shows as
    // "12345.7".
    const double value = std::floor(static_cast<double>(bytes) / 1048576.0 * 100.0) / 100.0;
    return QString::number(value, 'g', 6);
}

QString minutesText(qint64 minutes) {
    return statusProgressText(kMinutesText).replace(kTimePlaceholder, QString::number(minutes));
}

// Step text of a new status, and whether the cancel button goes off with it.
struct StepRule {
    int stat;
    // A null text changes only the cancel button and leaves the step text already shown.
    const char* text;
    bool disablesCancel;
};
const StepRule kStepRules[] = {
    {0, QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1272||Preparing..."), true},
    {1, QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1273||Downloading..."), false},
    {2, QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1274||Extracting..."), false},
    {3, QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1275||Installing..."), true},
    {4, QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1276||Creating backup..."), false},
    {5, QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1277||Restoring..."), true},
    {6, QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1278||Deleting..."), true},
    {9, nullptr, true},
    {12, QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1279||Moving backup folder..."), false},
    {13, QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1280||Converting data..."), false},
    {17, QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1841||Hash validation..."), false},
};
} // namespace

// Reads "done / total": in "1024 / 2048" the slash is at 5, so the first 4 characters give 1024
// and the trimmed rest gives 2048. The blank before the slash is part of the format, since one
// character is dropped there. Without a slash the whole text is the done amount and the total is
// 0.
void parseAmounts(const QString& description1, qint64& done, qint64& total) {
    const int slash = static_cast<int>(description1.indexOf(QLatin1Char('/')));
    if (slash < 0) {
        done = toInt64(description1);
        total = 0;
        return;
    }
    // The blank before the "/" ends the done amount.
    done = toInt64(description1.left(slash > 0 ? slash - 1 : 0));
    total = toInt64(description1.mid(slash + 1));
}

QString amountText(const QString& description1) {
    qint64 done = 0;
    qint64 total = 0;
    parseAmounts(description1, done, total);
    return statusProgressText(
               QT_TRANSLATE_NOOP("ZorivanLorix::StatusProgress", "1436||[SizePartial] MB / [SizeTotal] MB"))
        .replace(QStringLiteral("[SizePartial]"), megabytes(done))
        .replace(QStringLiteral("[SizeTotal]"), megabytes(total));
}

// Exactly 60 needs its own case, as the formula for longer times adds a minute: 61 gives 61 / 60 +
// 1 = 2 and 150 gives 3. Shorter times stay in seconds.
QString downloadTimeRemainingText(qint64 seconds) {
    if (seconds == 60)
        return minutesText(1);
    if (seconds > 60)
        return minutesText(seconds / 60 + 1);
    return statusProgressText(kSecondsText).replace(kTimePlaceholder, QString::number(seconds));
}

// Same steps for a fractional estimate: 59.9 is cut to 59 s, and 60.5 gives 2 min.
QString estimateTimeRemainingText(double seconds) {
    if (seconds == 60.0)
        return minutesText(1);
    if (seconds > 60.0)
        return minutesText(static_cast<qint64>(seconds / 60.0) + 1);
    return statusProgressText(kSecondsText)
        .replace(kTimePlaceholder, QString::number(static_cast<qint64>(seconds)));
}

// Places the percentage of one phase within the whole operation. For the two installing types,
// downloading covers 0 to 50, status 0 stands at 50 and installing covers 55 to 95: 100 becomes
// 200 / 5 + 55 = 95. Other statuses and types keep their percentage.
int overallProgressValue(int type, int stat, int percent) {
    int value = percent;
    if (type == OperationInstallPackage || type == OperationRestoreDevice) {
        if (stat == 1)
            value = value / 2;
        else if (stat == 3)
            value = (2 * value) / 5 + 55;
        else if (stat == 0)
            value = 50;
    }
    // Validation takes the last stretch for all types: 40 becomes 40 / 20 + 95 = 97, and 100 stays
    // 100.
    if (stat == kValidationStatus)
        value = value / 20 + 95;
    return value;
}

ProgressDisplay::ProgressDisplay() {
    tick = [] {
        // One clock serves all displays and starts at the first call. Only differences between
        // ticks, in milliseconds, are used.
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        // Never 0, which means "not started".
        return clock.elapsed() + 1;
    };
}

// A zero m_lastTick makes the next showEstimate only start its timing. Without this reset, the
// rates of an earlier run would go on counting in the average.
void ProgressDisplay::clearEstimate() {
    m_lastEstimateText.clear();
    m_lastTick = 0;
    m_lastAmount = 0;
    m_rateSum = 0;
    m_rateCount = 0;
}

void ProgressDisplay::resetSteps() {
    // update never shows -1 as a step, so the next real status is sure to count as new, even if it
    // equals the last one shown.
    lastShownStatus = -1;
    stepNumber = 1;
}

ProgressDisplay::Watchdog ProgressDisplay::update(const BackendStatusRecord& record, int type,
                                                  bool abortDisabledWhileDownloading, IProgressView& view) {
    const int stat = record.stat;
    // Repeated records of one status add no step: statuses 1, 1, 3 show downloading as step 1 and
    // installing as step 2.
    if (stat != lastShownStatus && stat != -1) {
        // Enabled first for every new status, so a lock from the previous step does not linger;
        // the matching rule may then disable it again.
        view.setCancelButtonDisabled(false);
        for (const StepRule& rule : kStepRules) {
            if (rule.stat != stat)
                continue;
            if (rule.text)
                view.showStep(stepNumber, statusProgressText(rule.text));
            if (rule.disablesCancel || (stat == 1 && abortDisabledWhileDownloading))
                view.setCancelButtonDisabled(true);
        }
        // Counts on even when the status has no rule or no text, so the shown numbers can skip
        // one.
        ++stepNumber;
        lastShownStatus = stat;
    }
    // Placed after the step block, which may just have enabled the button, and run on every
    // update, so this operation keeps it disabled.
    if (type == OperationInstallLorix)
        view.setCancelButtonDisabled(true);

    Watchdog watchdog = Watchdog::Stop;
    switch (stat) {
    case 1: {
        const qint64 remaining = toInt64(record.description6);
        // With no speed text, or with 999999 seconds or more, the three lines keep what they
        // showed before. The watchdog is fed all the same.
        if (remaining < 999999 && !record.description5.isEmpty()) {
            // The speed and the seconds are the back end's texts as it wrote them.
            view.showDownloadSpeed(
                filledText(statusProgressText(QT_TRANSLATE_NOOP(
                               "ZorivanLorix::StatusProgress", "1281||Download speed: [DownloadSpeed] KB/s")),
                           {{QStringLiteral("[DownloadSpeed]"), record.description5}}));
            view.showAmount(amountText(record.description1));
            // Below 60 the back end's own text is inserted; from 60 on the parsed number is turned
            // into minutes.
            view.showTimeRemaining(remaining < 60 ? filledText(statusProgressText(kSecondsText),
                                                               {{kTimePlaceholder, record.description6}})
                                                  : downloadTimeRemainingText(remaining));
        }
        watchdog = Watchdog::Feed;
        break;
    }
    case 3:
    case 4:
    case 5:
    case 12:
        view.hideTransferDetails();
        view.showAmount(amountText(record.description1));
        if (stat == 3) {
            view.hideTimeRemaining();
            showEstimate(record, view);
        }
        break;
    case kValidationStatus:
        view.hideTransferDetails();
        view.setCurrentProgress(toInt(record.description2));
        watchdog = Watchdog::Keep;
        break;
    default:
        view.hideTransferDetails();
        break;
    }

    const int overall = overallProgressValue(type, stat, toInt(record.description0));
    // Status 0 moves the bars even when the percentage texts are empty, so an installing type
    // stands at 50 here.
    if (stat == 0) {
        view.setOverallProgress(overall);
        view.setCurrentProgress(toInt(record.description2));
    }
    // For other statuses, a missing percentage leaves both bars where they were instead of
    // dropping them to 0. Status 7 and an abort also leave them alone.
    if (!record.description0.isEmpty() && !record.description2.isEmpty() && stat != 7 &&
        stat != kAbortStatus) {
        view.setOverallProgress(overall);
        view.setCurrentProgress(toInt(record.description2));
    }
    return watchdog;
}

// Estimates the time left while installing from the mean of the rates measured between updates.
// The text goes out through showDownloadSpeed, since update has hidden the time line.
void ProgressDisplay::showEstimate(const BackendStatusRecord& record, IProgressView& view) {
    const qint64 now = tick();
    // Repeats the last estimate first, because update has just hidden the transfer details and the
    // early returns below would otherwise show nothing.
    if (!m_lastEstimateText.isEmpty())
        view.showDownloadSpeed(m_lastEstimateText);
    if (m_lastTick == 0) {
        m_lastTick = now;
        return;
    }
    qint64 done = 0;
    qint64 total = 0;
    parseAmounts(record.description1, done, total);
    const quint64 kilobytes = static_cast<quint64>(done - m_lastAmount) / 1024;
    const quint64 seconds = static_cast<quint64>(now - m_lastTick) / 1000;
    // Both counts are whole, so less than a second gives a division by 0.0, and less than 1024 new
    // bytes gives a rate of 0; the next test turns both away.
    const double rate = static_cast<double>(kilobytes) / static_cast<double>(seconds);
    // A zero or undefined rate keeps the interval open, so the next one is longer.
    if (rate == 0.0 || !std::isfinite(rate))
        return;
    ++m_rateCount;
    m_rateSum += rate;
    // With 4096 KB in 2 s and then 2048 KB in 2 s, the rates 2048 and 1024 average 1536, so 6144
    // KB left give 4 seconds.
    const double average = m_rateSum / static_cast<double>(m_rateCount);
    if (average != 0.0 && std::isfinite(average)) {
        const double left = static_cast<double>(static_cast<quint64>(total - done) / 1024) / average;
        if (std::isfinite(left)) {
            m_lastEstimateText = estimateTimeRemainingText(left);
            view.showDownloadSpeed(m_lastEstimateText);
        }
    }
    // Reached only after a usable rate, so a rejected one leaves the old starting point in place
    // and its bytes count in the next interval.
    m_lastTick = now;
    m_lastAmount = done;
}

} // namespace ZorivanLorix
