#pragma once
// One transfer of a file taken from the web onto the connected device, written by the GUI itself: a route
// file (".lorixroute") is copied into the device's routes folder, the lines of a contact file
// (".lorixcontact") that the device's contacts file does not hold yet are added to it. Made for one run
// and dropped after it; messages go through the error dialog, the wait overlay and the success page.

#include <QObject>
#include <QString>

namespace ZorivanLorix {

class GeneralConfirmationView;
class IWaitView;

class Web2PndAction : public QObject {
    Q_OBJECT
public:
    // Neither view is owned.
    Web2PndAction(GeneralConfirmationView* successView, IWaitView* waitView);

    // The whole transfer; an empty path lets the user choose the file. A device whose drive went away
    // leaves as a DeviceException (CG2001), a route for a device that cannot take one as a
    // ServerException (FS201).
    void run(QString path);

    void transferRoute(const QString& source);
    // The copy of a route to its target (a drive path) with the wait overlay; true when it is there.
    bool copyRouteToDevice(const QString& source, const QString& target);
    void transferContacts(const QString& source);
    void appendToDeviceFile(const QString& source, const QString& deviceFile);
    // The free-space check and the device folder (a drive path), created when missing.
    bool prepareDeviceFolder(const QString& folder);

private:
    bool enoughSpaceFor(qint64 size) const;
    void raiseNotEnoughSpace() const;
    // The device's drive, asking to connect it while it is missing; false when the caller is to stop.
    bool deviceDrivePresent(void (Web2PndAction::*step)(const QString&), const QString& source);
    void showSuccess();

    GeneralConfirmationView* m_successView;
    IWaitView* m_waitView;
    qint64 m_fileSize = 0;
};

} // namespace ZorivanLorix
