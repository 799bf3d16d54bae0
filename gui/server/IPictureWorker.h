#pragma once
// Runs the decoding of pictures away from the window's thread (see PictureWorker.h for the program's).

#include <functional>
#include <memory>

#include "gui/server/OutsidePicture.h"

class QObject;

namespace ZorivanLorix {

class PictureVisit;

// The work on a picture of a kind. A job of a page's visit (PictureVisit.h) is not run once the visit has
// ended. A device's icon set aside waits for nobody: its first look found it too costly (or it is the
// check of the device's icons), and it takes a turn of its own, beside the first looks.
struct PictureJob {
    PictureKind kind = PictureKind::ServerPicture;
    std::function<void()> work;
    std::shared_ptr<PictureVisit> visit;
    bool setAside = false;
};

class IPictureWorker {
public:
    virtual ~IPictureWorker() = default;
    // Runs the job's work away from the caller's thread, then `done` on the thread of `asker`; neither
    // once `asker` is destroyed before it, or the job's visit has ended. The work must touch nothing that
    // the caller's thread changes.
    virtual void run(PictureJob job, QObject* asker, std::function<void()> done) = 0;
};

} // namespace ZorivanLorix
