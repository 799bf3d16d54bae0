#pragma once
// Where pictures from outside are decoded and reduced: a photo takes seconds to decode, so it is never
// done on the window's thread. The program's worker has two threads of its own. The pictures the user
// picks have one to themselves, so that the user's pick never waits behind a picture the program asked
// for; every other picture (the server's, the device's icons) is decoded on the other, one at a time in
// the order they came, each within its kind's bounds (OutsidePicture.h), which keep it well under a
// second. One thread a side keeps the peak memory to one picture of each. Each end is handed back on the
// thread of the object that asked for it. A job whose asker is gone before it starts is not run, and an
// end whose asker is gone is dropped. Tests put a worker of their own in its place, which runs the jobs
// when the test says.

#include <memory>

#include "gui/server/IPictureWorker.h"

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
