#pragma once
// Turns the progress of a long operation into progress descriptions of the status document: weighted
// phases, at most one report per 1001 ms, speed and time left while downloading, abort reports.

#include <cstdint>
#include <string>
#include <vector>

namespace ZorivanLorix {

struct ProgressPhase {
    std::int64_t total = 0;
    std::wstring primaryText;
    std::wstring secondaryText;
    std::int64_t done = 0;
};

class ProgressObserver {
public:
    static ProgressObserver* instance();
    static void release(ProgressObserver*& observer);

    bool setPhases(const std::vector<ProgressPhase>& phases);
    std::vector<ProgressPhase>& phases() { return m_phases; }
    std::uint32_t position() const { return m_current; }
    bool setPosition(int index);
    bool addProgress(std::int64_t amount, int status);
    bool addTransferProgress(std::int64_t position, int status);
    void reportAbort(const std::wstring& packageId);

    std::int64_t done() const { return m_done; }
    std::int64_t total() const { return m_total; }

    // Tests only: the millisecond clock that throttles reports (nullptr: the system's tick count).
    static void setTickSourceForTests(std::uint32_t (*source)());

private:
    ProgressObserver() = default;
    ProgressPhase* currentPhase();
    void addCommonDescriptions(int overallPercent, std::int64_t overallDone, const ProgressPhase& phase);
    std::int64_t m_done = 0;
    std::int64_t m_total = 0;
    std::uint32_t m_current = 0;
    std::vector<ProgressPhase> m_phases;
    bool m_active = false;
    std::uint32_t m_lastReportTick = 0;
    // Where the next transfer rate is measured from: the start of the transfer, then the last report.
    std::uint32_t m_rateFromTick = 0;
    std::int64_t m_lastReportDone = 0;
    double m_rateSum = 0;
    std::uint64_t m_rateCount = 0;
};

} // namespace ZorivanLorix
