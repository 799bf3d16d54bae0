/*
 * Answers from the platform layer and the process environment and keeps no state of its own.
 */
#include "gui/core/ProgramEnvironment.h"

#include <QByteArray>

#include "platform/Platform.h"

namespace ZorivanLorix {

QString programFolder() {
    return QString::fromStdString(platform::programFolder());
}

int timeoutMilliseconds(int designedMilliseconds) {
    // Text that is unset, not a whole number, zero, negative or too large for an int gives the
    // designed value: " 250 " gives 250, "0" and "2s" do not.
    const QByteArray text = qgetenv("LORIX_TIMEOUT_MS").trimmed();
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    return isNumber && value > 0 ? value : designedMilliseconds;
}

QString systemTempFolder() {
    return QString::fromStdString(platform::tempFolder());
}

QString systemWorkFolder(const QString& workFolderName) {
    const QString temp = systemTempFolder();
    // Checked before anything is made on disk; a slash would lead deeper than one folder below the
    // temp folder.
    if (temp.isEmpty() || workFolderName.isEmpty() || workFolderName.contains(QLatin1Char('/')))
        return QString();
    const QString folder = temp + QLatin1Char('/') + workFolderName;
    return platform::makePrivateFolder(folder.toStdString()) ? folder : QString();
}

void prepareWebEngineEnvironment() {
    prepareWebEngineEnvironment(platform::userId());
}

void prepareWebEngineEnvironment(unsigned effectiveUserId) {
    if (effectiveUserId == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace ZorivanLorix
