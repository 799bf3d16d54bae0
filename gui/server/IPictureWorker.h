#pragma once
// Runs the decoding of pictures away from the window's thread (see PictureWorker.h for the program's).

#include <functional>

#include "gui/server/OutsidePicture.h"

class QObject;

namespace ZorivanLorix {

class IPictureWorker {
public:
    virtual ~IPictureWorker() = default;
    // Runs `job`, the work on a picture of that kind, away from the caller's thread, then `done` on the
    // thread of `asker`; neither once `asker` is destroyed before it. `job` must touch nothing that the
    // caller's thread changes.
    virtual void run(PictureKind kind, std::function<void()> job, QObject* asker,
                     std::function<void()> done) = 0;
};

} // namespace ZorivanLorix
