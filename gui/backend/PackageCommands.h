#pragma once
// The commands that send package descriptions: the space checks, the installations, the device restore
// and the removal of a content.

#include <QVector>

#include "gui/backend/Command.h"
#include "gui/core/DeviceRecords.h"
#include "gui/core/DownloadPackage.h"

namespace ZorivanLorix {

// What the package commands share: their packages, the PackageSequence they send, the proxy.
class PackageCommand : public Command {
    Q_OBJECT
protected:
    // The template's PackageSequence (if any) goes; the one built from the packages becomes the last child.
    void replacePackageSequence(const QStringList& childOrder);
    // The user's proxy, or the system's when the user follows the system settings; nothing when the
    // template has no httpProxy.
    void writeProxy();
    // "<prefix>name: url;Encoded install: installXML. " for every package, when the log file is on.
    void logPackages(const QString& prefix);

    QVector<DownloadPackage_T> m_packages;
};

class CheckSizeCommand : public PackageCommand {
    Q_OBJECT
public:
    CheckSizeCommand();
    void fillCommandElement() override;
public Q_SLOTS:
    bool on_checkSize(QVector<DownloadPackage_T>& packages);
Q_SIGNALS:
    void showWelcomeWidget_signal();
    void enableAllButtons_signal();
};

class DrfCheckSizeCommand : public PackageCommand {
    Q_OBJECT
public:
    DrfCheckSizeCommand();
    void fillCommandElement() override;
    // The drive letters are those of the device to restore, not the current device's.
    void loadEnvironment() override;
public Q_SLOTS:
    bool on_checkSize(QVector<DownloadPackage_T>& packages, GETINFORESPONSEFORDRIVE_T device);

private:
    GETINFORESPONSEFORDRIVE_T m_device;
};

class InstallPackageCommand : public PackageCommand {
    Q_OBJECT
public:
    InstallPackageCommand();
    void fillCommandElement() override;
public Q_SLOTS:
    bool on_installPackage(QVector<DownloadPackage_T>& packages, bool flag, bool checkHashFile,
                           QString pendingActionContent);

private:
    bool m_flag = false; // kept as given; nothing reads it
    bool m_checkHashFile = false;
    QString m_pendingActionContent;
};

class InstallLorixCommand : public PackageCommand {
    Q_OBJECT
public:
    InstallLorixCommand();
    void fillCommandElement() override;
public Q_SLOTS:
    bool on_installLorix(DownloadPackage_T& package);
};

class DeviceRestoreCommand : public PackageCommand {
public:
    DeviceRestoreCommand();
    void fillCommandElement() override;
    void loadEnvironment() override;
    bool restoreDevice(QVector<DownloadPackage_T>& packages, GETINFORESPONSEFORDRIVE_T device,
                       bool checkHashFile, QString pendingActionContent);

private:
    GETINFORESPONSEFORDRIVE_T m_device;
    bool m_checkHashFile = false;
    QString m_pendingActionContent;
};

class UninstallPackageCommand : public PackageCommand {
    Q_OBJECT
public:
    UninstallPackageCommand();
    void fillCommandElement() override;
public Q_SLOTS:
    bool on_uninstallPackage(CONTENT_T content, QString pendingActionContent);

private:
    CONTENT_T m_content;
    QString m_pendingActionContent;
};

} // namespace ZorivanLorix
