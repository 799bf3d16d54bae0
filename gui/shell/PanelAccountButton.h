#pragma once
// The information panel's account button as the login controller sees it: it shows the signed-in
// account there.

#include "gui/views/common/IAccountButton.h"
#include "gui/views/common/InformationView.h"

namespace ZorivanLorix {

class PanelAccountButton : public IAccountButton {
public:
    explicit PanelAccountButton(InformationView* panel) : m_panel(panel) {}
    void setAccountButtonText(QString text) override { m_panel->setAccountButtonText(text); }

private:
    InformationView* m_panel;
};

} // namespace ZorivanLorix
