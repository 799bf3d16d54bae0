#pragma once
// The GUI's one way to open a file that comes from outside the program: a file of the PC that the user
// named (the start file of the command line, a file chosen in a dialog) or a file on the device.
//
// The name is looked up once as a handle that opens nothing: a FIFO is never opened (so never waited on)
// and a device never sees an open. A file of the PC is looked up through a link in its last part, a file
// on the device never. What the handle names is then checked (a regular file within the size limit of its
// kind; for a device file, reached from its drive's folder without a link or ".." on the way) and only
// then opened, through that handle, never by its name again; the opened file is checked once more. Every read
// and write after that goes through the opened file, and a new file on the device is written under a passing
// name in the folder that was checked and takes its name there in one step. Whatever is refused is handled by
// the caller as an unreadable file of its kind.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace ZorivanLorix {

// Every kind of file the GUI opens from outside; each has its size limit (outsideFileLimit).
enum class OutsideKind {
    StartDocument,       // the start document the command line names
    PendingActionRecord, // the pending-action record at the root of the device's drive
    RouteFile,           // a route file to transfer to the device
    ContactFile,         // a contact file whose lines are added to the device's contacts file
    DeviceContactsFile,  // the device's contacts file those lines are added to
    Picture,             // a POI icon on the device, or a picture chosen as one
};

// The largest file of the kind that is taken. A picture has none here: its reader bounds it by the kind
// of picture it is (gui/server/OutsidePicture.h).
qint64 outsideFileLimit(OutsideKind kind);

class OutsideFolder;

class OutsideFile {
public:
    enum Access { ReadOnly, ReadWrite };
    // Why a file is not open.
    enum State {
        Open,
        Missing,    // nothing has the name (or its folder is not there)
        NotRegular, // a FIFO, a device, a folder, a device file's link, or a folder on the way that is none
                    // of ours
        TooLarge,   // a regular file above its kind's limit
        Unopened,   // a regular file within it that could not be opened (no permission)
    };

    OutsideFile();
    ~OutsideFile();
    OutsideFile(OutsideFile&& other) noexcept;
    OutsideFile& operator=(OutsideFile&& other) noexcept;

    // A file of the PC that the user named. The folders on the way and a link in the last part are the
    // user's to choose and are followed; what they lead to is checked as a file named directly is.
    static OutsideFile openPcFile(const QString& path, OutsideKind kind);
    // A file on the device, by its drive path ("E:/ZORIVAN/Contacts/lorixcontacts.txt").
    static OutsideFile openDeviceFile(const QString& drivePath, OutsideKind kind, Access access = ReadOnly);

    bool isOpen() const { return m_state == Open; }
    State state() const { return m_state; }
    // The opened file: every read and write goes through it. Closed unless isOpen().
    QFile& file() { return *m_file; }
    // What is left of the file from its current position; false (and no bytes) when a read fails or the
    // file grew past its kind's limit since it was opened.
    bool readAll(QByteArray& bytes);

    // For tests: runs once a file's handle has passed its checks and before the file is opened, with
    // the looked-up name as the path's bytes, so that a test can put something else under the name
    // exactly between the check and the use. An empty function removes it.
    static void setCheckedHook(std::function<void(const QByteArray& name)> hook);

private:
    friend class OutsideFolder;
    // Whether a link in the name's last part leads to its target or is refused.
    enum Lookup { FollowLink, RefuseLink };
    // Looks `name` up in the folder `folder` (AT_FDCWD: the current folder, or an absolute path).
    static OutsideFile openAt(int folder, const QByteArray& name, OutsideKind kind, Access access,
                              Lookup lookup);
    static OutsideFile failed(State state, OutsideKind kind);

    std::unique_ptr<QFile> m_file;
    OutsideKind m_kind = OutsideKind::StartDocument;
    State m_state = Missing;
};

// A folder on the device, reached from its drive's folder one part at a time without following a link
// and without "..": whatever is done in it stays on the device, whatever is put under its names meanwhile.
class OutsideFolder {
public:
    OutsideFolder();
    ~OutsideFolder();
    OutsideFolder(OutsideFolder&& other) noexcept;
    OutsideFolder& operator=(OutsideFolder&& other) noexcept;

    // The folder at the drive path ("E:", "E:/ZORIVAN/Routes/"); with `createLast`, its last part is
    // made when it is missing (the folders above it must be there).
    static OutsideFolder openDeviceFolder(const QString& drivePath, bool createLast = false);

    bool isOpen() const { return m_handle >= 0; }
    // A file of this folder by its plain name.
    OutsideFile openFile(const QString& name, OutsideKind kind,
                         OutsideFile::Access access = OutsideFile::ReadOnly) const;
    // A new empty file of that name, open for reading and writing; refused when anything has the name.
    OutsideFile createFile(const QString& name, OutsideKind kind) const;
    // Writes a new file: `fill` writes it under a passing name in this folder (beside a name of any length
    // the file system takes), and it then takes the name in one step, in place of whatever had it. False (and
    // the passing file gone) when a write fails or `fill` says so.
    bool writeFile(const QString& name, const std::function<bool(QFile& file)>& fill) const;
    // Removes the entry of that name (a link itself, never what it leads to); false when none went.
    bool removeFile(const QString& name) const;
    // Removes the folder of that name when it is empty.
    bool removeEmptyFolder(const QString& name) const;

private:
    int m_handle = -1;
};

} // namespace ZorivanLorix
