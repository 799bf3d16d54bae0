#include "gui/server/DecoderChild.h"

#include <QByteArray>
#include <QFile>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "gui/pictures/PictureBounds.h"
#include "gui/server/DecoderOutput.h"

namespace ZorivanLorix {

namespace {
// Of the program's environment, what Qt needs in the decoder: where its libraries and its image readers'
// plug-ins are, when they are not in the system's places. Nothing else reaches the decoder.
std::vector<std::string> decoderEnvironment() {
    std::vector<std::string> environment;
    for (const char* name : {"LD_LIBRARY_PATH", "QT_PLUGIN_PATH"}) {
        if (qEnvironmentVariableIsSet(name))
            environment.push_back(std::string(name) + '=' + qgetenv(name).toStdString());
    }
    return environment;
}
} // namespace

DecoderChild::DecoderChild(QString program)
    : m_program(std::move(program)), m_ceiling(decoderAddressSpaceCeiling()) {}

DecoderChild::~DecoderChild() {
    end();
    platform::closeChannel(m_channel);
    platform::closeChannel(m_errors);
}

bool DecoderChild::ensureStarted() {
    if (m_channel >= 0)
        return true;
    const quint64 unlimited = ~quint64(0);
    const platform::BoundedChild child = platform::startBoundedChild(
        QFile::encodeName(m_program).toStdString(), decoderEnvironment(),
        kAddressSpaceLimited ? quint64(qMin(decoderLimits(false).addressSpaceBytes, m_ceiling)) : unlimited,
        kAddressSpaceLimited ? quint64(m_ceiling) : unlimited);
    if (!child.started())
        return false;
    m_channel = child.channel;
    m_errors = child.errors;
    const std::lock_guard<std::mutex> hold(m_pid);
    m_processId = child.pid;
    // Ended, or its visit ended, while it started: it goes at once.
    if (m_ended || m_cancelled)
        platform::killChild(child.pid);
    return true;
}

platform::ChildErrors DecoderChild::errorsInto(DecoderOutput& output) const {
    return {m_errors, [&output](const char* data, std::size_t size) { output.take(data, size); }};
}

void DecoderChild::readErrorsInto(DecoderOutput& output) const {
    platform::ChildErrors errors = errorsInto(output);
    platform::readChildErrors(errors);
}

void DecoderChild::beginFor(const PictureVisit* visit) {
    const std::lock_guard<std::mutex> hold(m_pid);
    m_visit = visit;
    m_cancelled = false;
}

bool DecoderChild::endFor() {
    const std::lock_guard<std::mutex> hold(m_pid);
    m_visit = nullptr;
    return m_cancelled && m_channel >= 0;
}

DecoderChild::Gone DecoderChild::drop() {
    Gone gone;
    int pid;
    {
        const std::lock_guard<std::mutex> hold(m_pid);
        pid = std::exchange(m_processId, -1);
        gone.cancelled = m_cancelled;
    }
    platform::closeChannel(std::exchange(m_channel, -1));
    if (pid <= 0)
        return gone;
    // The channel is closed: a decoder that is still well ends on its own as it reads; one that is busy is
    // killed. Either way it is gone (or going) before it is reaped, so reaping does not wait.
    platform::killChild(pid);
    gone.wasRunning = true;
    gone.status = platform::reapChild(pid);
    return gone;
}

void DecoderChild::closeErrors() {
    platform::closeChannel(std::exchange(m_errors, -1));
}

int DecoderChild::processId() const {
    const std::lock_guard<std::mutex> hold(m_pid);
    return m_processId;
}

void DecoderChild::end() {
    m_ended = true;
    const std::lock_guard<std::mutex> hold(m_pid);
    // Killed, not reaped: a process that has ended leaves the program's own end nothing to wait for.
    platform::killChild(m_processId);
}

void DecoderChild::cancel(const PictureVisit* visit) {
    const std::lock_guard<std::mutex> hold(m_pid);
    if (visit == nullptr || visit != m_visit)
        return;
    m_cancelled = true;
    platform::killChild(m_processId);
}

} // namespace ZorivanLorix
