#pragma once
// IMPORT_CONTACTS replaces the device's contacts file as a whole. So that the device's own contacts
// survive an import, the merger reads them first (GET_CONTACTS), drops the device lines whose name an
// imported contact brings again, and puts the others in front of the imported contacts, in file order.

#include <QByteArray>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QStringList>

#include "gui/core/ContactData.h"
#include "gui/core/ProgramPeers.h"

namespace ZorivanLorix {

class ICommandManager;
class IStatusProgress;

class ContactsMerger : public QObject {
    Q_OBJECT
public:
    // Null arguments: the program's command manager and progress monitor.
    explicit ContactsMerger(const ProgramPeers& managers = {});
    ~ContactsMerger() override;

    // Reads the device's contacts and merges them into `contacts` (changed in place). `resultCode` holds
    // the caller's result and receives the user's answer when an error dialog was shown. False when the
    // device could not be read (or the back end was busy, the result code then untouched).
    bool merge(ContactPointerListPtr contacts, int* resultCode);
    // The well-formed lines of the device file, those replaced by imported contacts included.
    int deviceContactCount() const { return m_deviceCount; }

    // The text of the device's contacts file: UTF-16 only after a UTF-16 byte-order mark, otherwise
    // UTF-8 (its mark dropped); the back end's flag is not trusted, since it calls every file without a
    // UTF-8 mark UTF-16 and a plain UTF-8 file read that way would lose every line.
    static QString decodeDeviceFile(const QByteArray& bytes);

public Q_SLOTS:
    void GetExistingContactsFinish(int);

private:
    void mergeDeviceLines();
    void addDeviceLine(const QString& line);

    QEventLoop* m_loop;
    ICommandManager* m_commands;
    IStatusProgress* m_monitor;
    bool m_success = false;
    QString m_deviceText;
    ContactPointerListPtr m_contacts;
    int m_resultCode = 0;
    int m_deviceCount = 0;
};

} // namespace ZorivanLorix
