#pragma once
// What the page operations ask of their owner: the work area's reset and welcome page, and the
// header and information texts.

#include <QString>

namespace ZorivanLorix {

class IPageOperationsHost {
public:
    virtual ~IPageOperationsHost() = default;

    virtual void resetToWelcomePage() = 0;
    virtual void slot_showWelcomeWidget() = 0;
    // The texts come translated.
    virtual void setHeaderTitle(const QString& title) = 0;
    virtual void setInfoText(const QString& text) = 0;
};

} // namespace ZorivanLorix
