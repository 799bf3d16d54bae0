#pragma once
// The work area for tests of the feature pages and the shell's helpers: records every call, the texts
// with the first characters of their key (the test's translator gives the keys back).

#include <QStringList>

#include "gui/core/IWorkArea.h"

namespace ZorivanLorix {

class WorkAreaDouble : public IWorkArea {
public:
    QStringList calls;
    // What errorWindowStands() answers; a question, not recorded among the calls.
    bool errorWindowUp = false;

    void returnToWelcomePage() override { calls << QStringLiteral("welcome"); }
    void showWelcomePage() override { calls << QStringLiteral("welcome without banner"); }
    void hideAllPages() override { calls << QStringLiteral("hide pages"); }
    void resetToWelcomePage() override { calls << QStringLiteral("reset"); }
    void setHeaderTitle(const QString& title) override { calls << QStringLiteral("header ") + title; }
    void setInfoText(const QString& text) override { calls << QStringLiteral("info ") + text.left(4); }
    void disableAllButtons() override { calls << QStringLiteral("busy"); }
    void enableAllButtons() override { calls << QStringLiteral("not busy"); }
    void forceEnableAllButtons() override { calls << QStringLiteral("never busy"); }
    void showSuccessMessage(const QString& text) override { calls << QStringLiteral("success ") + text; }
    void connectReturnToWelcome() override { calls << QStringLiteral("return to welcome"); }
    void showWithoutDevice() override { calls << QStringLiteral("no device"); }
    void deselectMenuEntry() override { calls << QStringLiteral("deselect"); }
    void applyStyleSheet() override { calls << QStringLiteral("style sheet"); }
    bool errorWindowStands() const override { return errorWindowUp; }
};

} // namespace ZorivanLorix
