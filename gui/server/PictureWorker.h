#pragma once
// Where the work on pictures from outside is done: reading their files, waiting for the decoder process
// (PictureDecoder.h), writing reduced icons. It is never done on the window's thread. The program's worker
// has two threads of its own, each with its decoder process. The pictures the user picks have one to
// themselves, so that the user's pick never waits behind a picture the program asked for; every other
// picture (the server's, the device's icons) takes the other, one at a time in the order they came. Each
// end is handed back on the thread of the object that asked for it. A job whose asker is gone before it
// starts is not run, an end whose asker is gone is dropped, and a job whose asker is gone leaves the queue
// as soon as another job comes, so no flood of pictures that nobody waits for piles up. At the program's
// end the decoders are killed and the waiting jobs dropped: the end waits for no picture. Tests put a
// worker of their own in its place, which runs the jobs when the test says.

#include <memory>

#include "gui/server/IPictureWorker.h"

namespace ZorivanLorix {

class PictureWorker {
public:
    // The worker in place: the program's unless one was registered; never null.
    static IPictureWorker& current();
    // Starts the decoder of the server's pictures and the device's icons on its thread, ahead of the first
    // one (the start's banner); nothing when a worker was registered in the program's stead.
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
