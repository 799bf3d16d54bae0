#pragma once
// What the progress monitor and the other waiting code drive of the please-wait overlay, which lives
// with the widgets above them.

#include <QString>

namespace ZorivanLorix {

class IWaitView {
public:
    virtual ~IWaitView() = default;

    virtual void setAdditionalInfo(const QString& text) = 0;
    // Above the other children of the window's central area.
    virtual void raiseView() = 0;
    // Animation on and visible / hidden and animation off.
    virtual void showView() = 0;
    virtual void hideView() = 0;
    // While set, the box says that the program closes once the step under way ends, in place of its
    // "Please wait"; the caller's line stays.
    virtual void setClosing(bool closing) = 0;
};

} // namespace ZorivanLorix
