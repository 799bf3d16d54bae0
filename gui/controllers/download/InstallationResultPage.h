#pragma once
// The result page of a content installation: what was installed and how the check of the installed
// files went, the item's install notes, and where the page's Return leads (the welcome page, or after a
// device upgrade the safe removal of the device, the user's only way on).

#include <QObject>
#include <QPointer>
#include <QString>

#include "gui/core/ServerRecords.h"

class QWidget;

namespace ZorivanLorix {

class OperationalInformationView;
class IWorkArea;

class InstallationResultPage : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Installed, CheckAborted, CheckFailed };

    // The page is made in the work area's widget (which deletes it) and starts closed; a device
    // upgrade's result holds the work area's controls until its Return.
    InstallationResultPage(IWorkArea& work, QWidget* workArea);
    ~InstallationResultPage() override;

    // `checked`: the installed files were checked (for an installation without failure).
    void show(Outcome outcome, const ContentItem& item, bool deviceUpgrade, bool checked);
    void close();
    OperationalInformationView* view() const;

Q_SIGNALS:
    // Return after an installation that was no device upgrade.
    void returnToWelcome();
    // Return after a device upgrade, once the controls are back: the device's safe removal follows.
    void removeDevice();

private:
    IWorkArea& m_work;
    QPointer<OperationalInformationView> m_view;
    // Return after a device upgrade: the window enabled again, then the removal asked for.
    QMetaObject::Connection m_removeDevice;
};

} // namespace ZorivanLorix
