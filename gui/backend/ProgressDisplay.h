#pragma once
// The progress page's side of the monitor: a step line per new status, the transfer texts of a
// download, the time-remaining estimate while installing and the two bars.

#include <QString>
#include <QtGlobal>
#include <functional>

#include "gui/core/BackendStatusRecord.h"

namespace ZorivanLorix {

class IProgressView;

// "done / total" of description1 in bytes; a part that is no number counts 0.
void parseAmounts(const QString& description1, qint64& done, qint64& total);
// "1436||[SizePartial] MB / [SizeTotal] MB" filled from description1.
QString amountText(const QString& description1);
// The remaining-time text of a download that reports `seconds` left.
QString downloadTimeRemainingText(qint64 seconds);
// The remaining-time text of the installation estimate.
QString estimateTimeRemainingText(double seconds);
// The overall bar's value for the reported percent: an installation's bar runs 0 to 50 while
// downloading, 55 to 95 while installing and 95 to 100 while validating.
int overallProgressValue(int type, int stat, int percent);

class ProgressDisplay {
public:
    // What the monitor does with its download watchdog after an update.
    enum class Watchdog { Keep, Feed, Stop };

    // Milliseconds of a steady clock; tests give their own.
    std::function<qint64()> tick;

    ProgressDisplay();
    // At the start of an operation.
    void clearEstimate();
    void resetSteps();
    // One processed status of a progress-page operation.
    Watchdog update(const BackendStatusRecord& record, int type, bool abortDisabledWhileDownloading,
                    IProgressView& view);

    int lastShownStatus = -1;
    int stepNumber = 1;

private:
    void showEstimate(const BackendStatusRecord& record, IProgressView& view);

    qint64 m_lastTick = 0;
    qint64 m_lastAmount = 0;
    double m_rateSum = 0;
    qint64 m_rateCount = 0;
    QString m_lastEstimateText;
};

} // namespace ZorivanLorix
