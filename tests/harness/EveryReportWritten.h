#pragma once
// For tests that read each status report back from file mode's status file as soon as it is made: while
// an object of this lives, the file's rate finds every report due (its clock moves on by the rate's
// interval at each look), so that no report is kept back for later.

#include <cstdint>

#include "cli/core/StatusXml.h"

namespace ZorivanLorix {
namespace harness {

class EveryReportWritten {
public:
    EveryReportWritten() { StatusXml::setFileReportClockForTests(&clock); }
    ~EveryReportWritten() { StatusXml::setFileReportClockForTests(nullptr); }
    EveryReportWritten(const EveryReportWritten&) = delete;
    EveryReportWritten& operator=(const EveryReportWritten&) = delete;

private:
    static std::uint32_t clock() {
        static std::uint32_t now = 0;
        return now += StatusXml::kFileReportMilliseconds;
    }
};

} // namespace harness
} // namespace ZorivanLorix
