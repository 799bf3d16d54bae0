/*
 * Counts work done against a list of phases and hands it to StatusXml as percentages and "done /
 * total" pairs. A job calls setPhases first, because the counting calls return false until a
 * non-empty list is set, and then setPosition to move between phases. addProgress adds an amount
 * to the current phase, while addTransferProgress takes the position reached in it. Both share one
 * report clock, so a report from either holds back the next from both; reportAbort ignores that
 * clock.
 */
#include "cli/core/ProgressObserver.h"
#include "cli/core/Constants.h"
#include "cli/core/Numbers.h"

#include "cli/core/BackendLogger.h"
#include "cli/core/StatusXml.h"
#include "platform/Platform.h"

#include <cwchar>

namespace ZorivanLorix {

namespace {

ProgressObserver* g_observer = nullptr;
std::uint32_t (*g_tickSource)() = nullptr;

std::uint32_t now() {
    return g_tickSource ? g_tickSource() : platform::tickCount();
}

constexpr std::uint32_t kReportInterval = 1001; // ms between two progress reports

// A phase (or a whole job) without any amount, such as a package whose updates give no sizes, has
// nothing left to do: it counts as complete instead of dividing by zero.
int percent(std::int64_t done, std::int64_t total) {
    if (total == 0)
        return 100;
    // Dividing first, in floating point, keeps large byte counts from overflowing. The cast cuts
    // the fraction: 1 of 3 gives 33.
    return static_cast<int>(100.0 / static_cast<double>(total) * static_cast<double>(done));
}

std::wstring pair(std::int64_t done, std::int64_t total) {
    return std::to_wstring(done) + L" / " + std::to_wstring(total);
}

// "%f" cut before its first ".": the whole units.
std::wstring wholeUnits(double value) {
    // Even the largest finite double takes 309 digits before the point in "%f", so 512 characters
    // are enough.
    wchar_t buffer[512];
    std::swprintf(buffer, 512, L"%f", value);
    std::wstring text(buffer);
    const std::size_t dot = text.find(L'.');
    if (dot != std::wstring::npos)
        text.erase(dot);
    return text;
}

} // namespace

ProgressObserver* ProgressObserver::instance() {
    if (!g_observer)
        g_observer = new ProgressObserver();
    return g_observer;
}

// Deletes the shared observer whichever pointer is passed in, and nulls that pointer. Other
// pointers obtained from instance() must not be used afterwards; the next instance() call builds a
// new observer without phases.
void ProgressObserver::release(ProgressObserver*& observer) {
    delete g_observer;
    g_observer = nullptr;
    observer = nullptr;
}

void ProgressObserver::setTickSourceForTests(std::uint32_t (*source)()) {
    g_tickSource = source;
}

// The pointer leads into m_phases, so it holds only until that list is replaced or resized.
ProgressPhase* ProgressObserver::currentPhase() {
    // The phase list is open to callers; a list they shortened must not be read past its end.
    if (m_current >= m_phases.size())
        return nullptr;
    return &m_phases[m_current];
}

bool ProgressObserver::setPhases(const std::vector<ProgressPhase>& phases) {
    // An empty list only switches counting off; the earlier phases and totals stay as they were.
    if (phases.empty()) {
        m_active = false;
        return false;
    }
    m_phases = phases;
    m_current = 0;
    m_done = 0;
    m_lastReportDone = 0;
    m_rateSum = 0;
    m_rateCount = 0;
    m_rateFromTick = now();
    m_total = 0;
    for (const auto& phase : m_phases)
        m_total += phase.total;
    m_active = true;
    return true;
}

bool ProgressObserver::setPosition(int index) {
    if (!m_active)
        return false;
    if (index < 0 || static_cast<std::size_t>(index) >= m_phases.size()) {
        logLine(L"Observer: the position is not valid! Internal error!");
        return false;
    }
    // Only the index moves. Amounts already counted stay in m_done, so addProgress carries the
    // overall count on across phases.
    m_current = static_cast<std::uint32_t>(index);
    return true;
}

void ProgressObserver::addCommonDescriptions(int overallPercent, std::int64_t overallDone,
                                             const ProgressPhase& phase) {
    StatusXml& status = StatusXml::instance();
    status.addDescriptionNumber(overallPercent);
    status.addDescription(pair(overallDone, m_total));
    status.addDescriptionNumber(percent(phase.done, phase.total));
    status.addDescription(pair(phase.done, phase.total));
    status.addDescription(phase.primaryText);
}

bool ProgressObserver::addProgress(std::int64_t amount, int status) {
    if (!m_active)
        return false;
    ProgressPhase* phase = currentPhase();
    if (!phase)
        return false;
    // A refused amount changes neither count: with 90 of 100 done, 20 more is rejected and 90
    // stays.
    if (phase->done + amount > phase->total) {
        logLine(L"Amount bigger than total size!!!" + phase->primaryText + L";" + phase->secondaryText);
        return false;
    }
    phase->done += amount;
    m_done += amount;
    const int overall = percent(m_done, m_total);

    const std::uint32_t tick = now();
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x300 gives 1024
    // ms, which is due. An early return is still true, as the amount has been counted and shows in
    // a later report.
    if (static_cast<std::uint32_t>(tick - m_lastReportTick) < kReportInterval)
        return true;

    StatusXml& statusXml = StatusXml::instance();
    statusXml.setStatus(status);
    addCommonDescriptions(overall, m_done, *phase);
    statusXml.addDescription(phase->secondaryText);
    statusXml.reportStatus();
    m_lastReportTick = tick;
    return true;
}

bool ProgressObserver::addTransferProgress(std::int64_t position, int status) {
    if (!m_active)
        return false;
    ProgressPhase* phase = currentPhase();
    if (!phase)
        return false;
    std::int64_t before = 0;
    // The position is absolute within the phase, so the overall count is rebuilt from the full
    // totals of the phases before it. With phases of 300 and 700, position 200 in the second gives
    // 500 of 1000.
    for (std::uint32_t i = 0; i < m_current; ++i)
        before += m_phases[i].total;
    m_done = before + position;
    if (position > phase->total) {
        logLine(L"Amount bigger than total size!!!" + phase->primaryText);
        return false;
    }
    phase->done = position;
    const int overall = percent(m_done, m_total);

    const std::uint32_t tick = now();
    const std::uint32_t elapsed = tick - m_lastReportTick;
    if (elapsed < kReportInterval)
        return true;

    StatusXml& statusXml = StatusXml::instance();
    statusXml.setStatus(status);
    addCommonDescriptions(overall, m_done, *phase);
    const std::uint32_t measured = tick - m_rateFromTick;
    // A report within the transfer's first second carries no rate: there is nothing to measure it on.
    if (status == statDownloadInProgress && measured >= 1000) {
        // Whole seconds only: 409600 bytes in 2500 ms count as 400 KB over 2 s, or 200 KB/s.
        const double seconds = static_cast<double>(measured / 1000);
        const double speed = static_cast<double>(m_done - m_lastReportDone) / 1024.0 / seconds;
        m_rateCount += 1;
        m_rateSum += speed;
        const double average = m_rateSum / static_cast<double>(m_rateCount);
        // A zero average would divide by zero below, so speed and time left are both omitted.
        if (average != 0) {
            // The time left rests on the average of the speeds measured so far, while the speed
            // shown is the latest one. 10000 KB left at an average of 200 KB/s gives 50 s.
            const double timeLeft = static_cast<double>((m_total - m_done) / 1024) / average;
            statusXml.addDescriptionWithAttribute(wholeUnits(speed), L"KB/s");
            statusXml.addDescriptionWithAttribute(wholeUnits(timeLeft), L"s");
        }
    }
    statusXml.reportStatus();
    m_lastReportTick = tick;
    // The rate marks move only with a report, so bytes and time from throttled calls go into the
    // next rate.
    m_rateFromTick = tick;
    m_lastReportDone = m_done;
    return true;
}

void ProgressObserver::reportAbort(const std::wstring& packageId) {
    StatusXml& statusXml = StatusXml::instance();
    statusXml.setStatus(statAbort);
    std::int64_t phasesDone = 0;
    for (const auto& phase : m_phases)
        phasesDone += phase.done;
    // Without a current phase (no phases set) the phase part reads as nothing done of nothing.
    ProgressPhase none;
    const ProgressPhase* phase = currentPhase();
    const bool hasPhase = phase != nullptr;
    if (!phase)
        phase = &none;
    // percent() would give 100 for a total of 0, so without a current phase 0 is written directly.
    statusXml.addDescriptionNumber(hasPhase ? percent(m_done, m_total) : 0);
    statusXml.addDescription(pair(phasesDone, m_total));
    statusXml.addDescriptionNumber(hasPhase ? percent(phase->done, phase->total) : 0);
    statusXml.addDescription(pair(phase->done, phase->total));
    statusXml.addDescription(phase->primaryText);
    statusXml.setStatusValue(exitCodeKey, formatInt(exitCodeAborted));
    // Copies pass an empty id and so report no package values; with an id, the current phase
    // supplies the package's size and offset.
    if (!packageId.empty()) {
        statusXml.setStatusValue(downloadPackageIdKey, packageId);
        statusXml.setStatusValue(downloadPackageSizeKey, std::to_wstring(phase->total));
        statusXml.setStatusValue(downloadPackageOffsetKey, std::to_wstring(phase->done));
    }
    statusXml.reportStatus();
}

} // namespace ZorivanLorix
