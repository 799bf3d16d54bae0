#pragma once
// A program tree and an empty user account in a temporary folder: the program folder (bin, share/Lorix,
// etc/Lorix), HOME, the configuration and data folders and the temp folder all lie inside it, and the
// passwords stay in the settings file. The environment is put back afterwards.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <sys/stat.h>

namespace ZorivanLorix {

// A user settings file as the program leaves it after a sign-in with "save" when the passwords stay in
// the file: the account's e-mail and password in place of the empty pair.
inline QByteArray withSavedAccount(QByteArray settings, const QString& email, const QString& password) {
    settings.replace("<myZorivan><user/><pw/></myZorivan>",
                     "<myZorivan><user>" + email.toUtf8().toBase64() + "</user><pw>" +
                         password.toUtf8().toBase64() + "</pw></myZorivan>");
    return settings;
}

class SettingsTestTree {
public:
    SettingsTestTree() {
        for (const char* folder : {"bin", "share/Lorix/lang", "etc/Lorix", "home", "tmp"})
            QDir(m_root.path()).mkpath(QLatin1String(folder));
        set("LORIX_PROGRAM_DIR", path("bin"));
        set("HOME", path("home"));
        set("XDG_CONFIG_HOME", path("config"));
        set("XDG_DATA_HOME", path("data"));
        set("TMP", path("tmp"));
        set("LORIX_SECRET_STORE", QStringLiteral("file"));
    }
    ~SettingsTestTree() {
        for (const auto& [name, value] : m_saved) {
            if (value.second)
                qputenv(name.c_str(), value.first);
            else
                qunsetenv(name.c_str());
        }
    }

    QString path(const QString& relative) const { return m_root.filePath(relative); }
    QString userSettingsPath() const { return path(QStringLiteral("config/ZORIVAN Lorix/usersettings.xml")); }
    void write(const QString& relative, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
    QByteArray read(const QString& relative) const {
        QFile file(relative.startsWith(QLatin1Char('/')) ? relative : path(relative));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // Sets a variable for the test's time; the first value it had comes back at the end.
    void set(const char* name, const QString& value) {
        if (!m_saved.count(name))
            m_saved[name] = {qgetenv(name), qEnvironmentVariableIsSet(name)};
        qputenv(name, value.toUtf8());
    }
    void unset(const char* name) {
        if (!m_saved.count(name))
            m_saved[name] = {qgetenv(name), qEnvironmentVariableIsSet(name)};
        qunsetenv(name);
    }

private:
    QTemporaryDir m_root;
    std::map<std::string, std::pair<QByteArray, bool>> m_saved;
};

// The permission bits of a file or folder, without following a link.
inline unsigned fileMode(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

} // namespace ZorivanLorix
