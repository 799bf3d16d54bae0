#pragma once
// Where the work on pictures from outside is done: reading their files, waiting for the decoder process
// (PictureDecoder.h), writing reduced icons. It is never done on the window's thread. The program's worker
// has a thread of its own for each lane of the decoders, each with its decoder process, and each lane
// takes its jobs one at a time in the order they came: the pictures the user picks, the server's pictures
// (the banner, the device's picture), the first looks at the device's icons, and the icons set aside (those
// a first look found too costly, and the check of the device's icons). A picture the user waits for never
// waits behind a device's icon, and an icon that costs its decoder seconds never holds the first looks of
// the icons after it. Each end is handed back on the thread of the object that asked for it. A job whose
// asker is gone, or whose visit has ended (PictureVisit.h), is not run and its end is dropped; such a job
// leaves the queue as soon as another job comes, so no flood of pictures that nobody waits for piles up. At
// the program's end the decoders are killed and the waiting jobs dropped: the end waits for no picture.
// Tests put a worker of their own in its place, which runs the jobs when the test says.

#include <memory>

#include "gui/server/IPictureWorker.h"

namespace ZorivanLorix {

class PictureWorker {
public:
    // The worker in place: the program's unless one was registered; never null.
    static IPictureWorker& current();
    // Starts the decoder of the server's pictures on its thread, ahead of the first one (the start's
    // banner); nothing when a worker was registered in the program's stead.
    static void prepare();
    // Puts a worker in the program's stead; an empty pointer goes back to the program's.
    static void setWorker(const std::shared_ptr<IPictureWorker>& worker);
    // Until every job given to the program's worker so far has ended (not its `done`, which comes with
    // the events of the asker's thread). For the tests of that worker.
    static void waitForProgramWorker();
    // How many jobs of the program's worker wait for their turn (not the ones under way).
    static int waitingInProgramWorker();
};

} // namespace ZorivanLorix
