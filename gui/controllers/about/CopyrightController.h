#pragma once
// The about box's logic: fills in the program's version and build and the copyright notice, shows the
// box, and tells the shell when the user has left it (the shell then gives the controls back).

#include <QObject>

#include "gui/controllers/ControllerPeers.h"

namespace ZorivanLorix {

class CopyrightView;
class ISettingsManager;

class CopyrightController : public QObject {
    Q_OBJECT
public:
    CopyrightController();
    ~CopyrightController() override;

    // Without the box the start cannot go on (CG2008). The settings default to the program's.
    void init(CopyrightView* view, const ControllerPeers& managers = {});
    void ShowView();

Q_SIGNALS:
    void returnOnViewClicked_signal();

public Q_SLOTS:
    void returnOnViewClicked_slot();

private:
    CopyrightView* m_view = nullptr;
    ISettingsManager* m_settings = nullptr;
};

} // namespace ZorivanLorix
