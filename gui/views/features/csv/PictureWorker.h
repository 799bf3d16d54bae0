#pragma once
// Where the POI pages decode and reduce pictures: a photo takes seconds to decode, so it is never done
// on the window's thread. The program's worker runs one job at a time on a thread of its own (a decoded
// photo may take up to the picture bound, and two at once would take twice that), in the order they
// came, and hands each end back on the thread of the object that asked for it. A job whose asker is gone
// before it starts is not run, and an end whose asker is gone is dropped. Tests put a worker of their own
// in its place, which runs the jobs when the test says.

#include <memory>

#include "gui/views/features/csv/IPictureWorker.h"

namespace ZorivanLorix {

class PictureWorker {
public:
    // The worker in place: the program's unless one was registered; never null.
    static IPictureWorker& current();
    // Puts a worker in the program's stead; an empty pointer goes back to the program's.
    static void setWorker(const std::shared_ptr<IPictureWorker>& worker);
    // Until every job given to the program's worker so far has ended (not its `done`, which comes with
    // the events of the asker's thread). For the tests of that worker.
    static void waitForProgramWorker();
};

} // namespace ZorivanLorix
