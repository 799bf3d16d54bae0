#pragma once
// The result of a modal view, also the result codes of the error catalogue's buttons. Carried as a
// plain int wherever it is passed on.

namespace ZorivanLorix {

enum ViewResult {
    ViewResultOk = 0,
    ViewResultCancel = 1,
    ViewResultRetry = 2,
    ViewResultNext = 3,
    ViewResultBack = 4,
    ViewResultQuit = 5,
    // At rest, before and after every run, and the result of an aborted run.
    ViewResultNone = 6,
    ViewResultReport = 7,
};

} // namespace ZorivanLorix
