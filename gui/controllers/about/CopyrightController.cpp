#include "gui/controllers/about/CopyrightController.h"

#include <QCoreApplication>
#include <QLabel>

#include "gui/core/Constants.h"
#include "gui/core/ISettingsManager.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/views/common/CopyrightView.h"

namespace ZorivanLorix {

// No Qt parent, because the about page owns the controller through a unique_ptr.
CopyrightController::CopyrightController() : QObject(nullptr) {}

CopyrightController::~CopyrightController() {
    // Null if init() never ran or threw. Otherwise the view must still exist here, since this
    // plain pointer does not notice its deletion.
    if (m_view)
        disconnect(m_view, &CopyrightView::returnClicked_signal, this,
                   &CopyrightController::returnOnViewClicked_slot);
}

void CopyrightController::init(CopyrightView* view, const ControllerPeers& managers) {
    if (!view)
        throw createCriticalApplicationException(CG2008, false);
    m_view = view;
    // Settings given by the caller are kept; only a null pointer is replaced by the program's.
    m_settings = managers.filled(ControllerPeers::Settings).settings;
    connect(m_view, &CopyrightView::returnClicked_signal, this,
            &CopyrightController::returnOnViewClicked_slot);
}

void CopyrightController::ShowView() {
    const AppVersionInfo version = m_settings->getApplicationVersion();
    // Version 2.1 with build 345 reads "2.1 (345)". A box without this label is still shown.
    if (auto* label = m_view->findChild<QLabel*>(QStringLiteral("versionText")))
        label->setText(version.version + QStringLiteral(" (") + version.build + QLatin1Char(')'));
    // Translated at each showing, so the text follows the language active then.
    if (auto* label = m_view->findChild<QLabel*>(QStringLiteral("copyrightText")))
        label->setText(
            QCoreApplication::translate("ZorivanLorix::CopyrightController", "1151||(c) ZORIVAN GmbH"));
    m_view->show();
    m_view->raise();
}

void CopyrightController::returnOnViewClicked_slot() {
    Q_EMIT returnOnViewClicked_signal();
}

} // namespace ZorivanLorix
