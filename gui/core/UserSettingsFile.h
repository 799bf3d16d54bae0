#pragma once
// usersettings.xml: the user's folders, account, language, country, proxy and questions. The file is
// private to the user (mode 0600) and replaced whole, never truncated in place, so a failed write
// keeps the previous settings. Passwords go to the desktop's secret store when one answers.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

#include "gui/core/SettingsRecords.h"

namespace ZorivanLorix {

class SecretStore;

class UserSettingsFile {
public:
    struct LanguageHooks {
        // The language entry of a code, false when the table has none.
        std::function<bool(const QString& code, LanguageEntry& entry)> findLanguageByCode;
        // Installs the translators of the language code.
        std::function<void(const QString& code)> installLanguage;
    };
    // Writes the bytes to the device; the file is kept only when every byte was written. Tests replace it
    // to fail midway.
    using WriteFunction = std::function<qint64(QIODevice& device, const QByteArray& bytes)>;

    UserSettingsFile(const QString& path, SecretStore* secrets);

    // False when the file is missing, broken or incomplete; the fields read so far stay in the record.
    // `languageFellBack` tells that an unknown language became English and the file needs writing.
    bool read(UserSettingsRecord& record, const LanguageHooks& hooks, bool& languageFellBack);
    // Raises the critical error when the file cannot be written. `oldLocation` is logged.
    void write(const UserSettingsRecord& record, const QString& oldLocation);
    void setWriteFunction(const WriteFunction& write);

    // The folders of an older installation's settings file, "\" turned into "/"; both stay empty unless
    // the file names existing folders.
    static void takeOver(const QString& oldPath, QString& oldTemp, QString& oldBackup);

private:
    QString m_path;
    SecretStore* m_secrets;
    WriteFunction m_write;
};

} // namespace ZorivanLorix
