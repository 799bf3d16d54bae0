/*
 * Loads, saves and imports the user's settings as one XML document. read() checks the elements in
 * a fixed order and stops at the first required one it cannot accept, so the record may be half
 * filled when it returns false. write() builds the same elements as text, parses that text as a
 * check and then replaces the file in one step. Names, folders and proxy texts pass through
 * encoded() and decoded(), while readSecret() and storeSecret() decide between the file and the
 * secret store for the two passwords. takeOver() fetches only the folders from another settings
 * file.
 */
#include "gui/core/UserSettingsFile.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>

#include "gui/core/CriticalError.h"
#include "gui/core/GuardedXml.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/SecretStore.h"
#include "gui/core/SettingsXml.h"

namespace ZorivanLorix {

namespace {
QString decoded(const QString& text) {
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
}

// Base64 over the UTF-8 bytes, so the result is plain ASCII whatever the text holds: "ä" (C3 A4)
// becomes "w6Q=". It must stay the inverse of decoded(). This is encoding, not encryption.
QString encoded(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString bools(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Escapes the text but not the name, so the name must already be a valid tag. A text "a&b" is
// written as "a&amp;b" and comes back unchanged from the parser.
QString element(const QString& name, const QString& text) {
    return QLatin1Char('<') + name + QLatin1Char('>') + text.toHtmlEscaped() + QStringLiteral("</") + name +
           QLatin1Char('>');
}

// A folder text: the plain path when such a folder exists, else the base64 form.
QString folderText(const QString& text) {
    return QFileInfo(text).isDir() ? text : decoded(text);
}

// The words must match those checkFileHashMode() compares with. A mode other than the always and
// ask values is written as "never".
QString checkFileHashText(int mode) {
    if (mode == FileHashAlways)
        return QStringLiteral("always");
    return mode == FileHashAsk ? QStringLiteral("ask") : QStringLiteral("never");
}

// An absent element arrives here as an empty text and, like an unknown word, yields
// FileHashAlways.
int checkFileHashMode(const QString& text) {
    if (text == QLatin1String("never"))
        return FileHashNever;
    return text == QLatin1String("ask") ? FileHashAsk : FileHashAlways;
}

// A password the file holds; an empty one may wait in the secret store.
QString readSecret(const QString& fileText, SecretStore* secrets, const QString& key) {
    // A text in the file wins over the store: storeSecret() leaves one there only when no store
    // took the password.
    if (!fileText.isEmpty())
        return decoded(fileText);
    QString secret;
    if (secrets && secrets->isAvailable())
        secrets->read(key, secret);
    return secret;
}

// The password's text for the file: empty once the secret store holds it (or, with nothing to keep,
// has forgotten it); the base64 form when no store took it.
QString storeSecret(const QString& secret, bool keep, SecretStore* secrets, const QString& key) {
    if (secrets && secrets->isAvailable()) {
        // Removing the entry matters because the file's element is left empty, and readSecret()
        // would otherwise fetch the old password from the store on the next read.
        if (!keep || secret.isEmpty()) {
            secrets->remove(key);
            return QString();
        }
        // A refused write falls through to the last line, so the password lands in the file as
        // base64 instead of being lost.
        if (secrets->write(key, secret))
            return QString();
    }
    return keep ? encoded(secret) : QString();
}

// The account's element: false when it or one of its two children is missing.
bool readAccount(const QDomElement& account, UserSettingsRecord& record, SecretStore* secrets) {
    const QDomElement user = account.firstChildElement(QStringLiteral("user"));
    // The null checks can follow the lookup because firstChildElement() on a null element just
    // returns another null element.
    if (account.isNull() || user.isNull())
        return false;
    // An empty user element is how write() records that credentials are not saved.
    record.saveCredentials = !user.text().isEmpty();
    // A user name with "@" is an older file's plain e-mail address; its password is not taken.
    const bool encodedUser = !user.text().isEmpty() && !user.text().contains(QLatin1Char('@'));
    record.user = encodedUser ? decoded(user.text()) : user.text();
    const QDomElement password = account.firstChildElement(QStringLiteral("pw"));
    // The element must exist but may be empty, as it is when the secret store holds the password.
    if (password.isNull())
        return false;
    if (encodedUser)
        record.password = readSecret(password.text(), secrets, SecretStore::kAccountKey);
    return true;
}

// The two folders: false when either is missing or empty.
bool readStorage(const QDomElement& storage, UserSettingsRecord& record) {
    const QDomElement temp = storage.firstChildElement(QStringLiteral("tmp"));
    if (storage.isNull() || temp.isNull() || temp.text().isEmpty())
        return false;
    // Set before the backup folder is checked, so it stays in the record even when this function
    // then returns false.
    record.tempFolder = folderText(temp.text());
    const QDomElement backup = storage.firstChildElement(QStringLiteral("backup"));
    if (backup.isNull() || backup.text().isEmpty())
        return false;
    record.backupFolder = folderText(backup.text());
    return true;
}

// The proxy's element, optional as each of its values.
void readProxy(const QDomElement& proxy, UserSettingsRecord& record, SecretStore* secrets) {
    if (proxy.isNull())
        return;
    // An absent element leaves the field as the caller had it, while an element that is present
    // but empty clears it.
    auto proxyText = [&proxy](const char* name, QString& field) {
        const QDomElement value = proxy.firstChildElement(QLatin1String(name));
        if (!value.isNull())
            field = decoded(value.text());
    };
    proxyText("host", record.proxy.host);
    proxyText("port", record.proxy.port);
    proxyText("user", record.proxy.user);
    // Not read through proxyText, because an empty element here can mean that the secret store has
    // the password.
    const QDomElement proxyPassword = proxy.firstChildElement(QStringLiteral("password"));
    if (!proxyPassword.isNull())
        record.proxy.password = readSecret(proxyPassword.text(), secrets, SecretStore::kProxyKey);
    const QDomElement system = proxy.firstChildElement(QStringLiteral("systemSettings"));
    if (!system.isNull())
        record.proxy.useSystemSettings = system.text() == QLatin1String("true");
}
} // namespace

// The secret store is kept as a plain pointer and not deleted here; it may be null, and otherwise
// must outlive this object. The default write function hands the bytes straight to the device.
UserSettingsFile::UserSettingsFile(const QString& path, SecretStore* secrets)
    : m_path(path), m_secrets(secrets),
      m_write([](QIODevice& device, const QByteArray& bytes) { return device.write(bytes); }) {}

void UserSettingsFile::setWriteFunction(const WriteFunction& write) {
    m_write = write;
}

bool UserSettingsFile::read(UserSettingsRecord& record, const LanguageHooks& hooks, bool& languageFellBack) {
    languageFellBack = false;
    QDomDocument document;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || !readGuardedXml(&file, XmlKind::ProgramFile, document))
        return false;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("userSettings"))
        return false;
    auto child = [&root](const char* name) { return root.firstChildElement(QLatin1String(name)); };

    const QDomElement code = child("code");
    if (code.isNull())
        return false;
    // Only the exact text "0" means that the program was started before; an empty element still
    // counts as a first start.
    record.firstStart = code.text() != QLatin1String("0");

    const QDomElement language = child("language");
    if (language.isNull() || language.text().isEmpty())
        return false;
    LanguageEntry entry;
    // An unset hook is treated like an unknown code, so the settings then fall back to English
    // instead of calling an empty function.
    if (hooks.findLanguageByCode && hooks.findLanguageByCode(language.text(), entry)) {
        record.languageToken = entry.token;
        record.languageCode = language.text();
    } else {
        record.languageCode = QStringLiteral("1");
        record.languageToken = QStringLiteral("en");
        languageFellBack = true;
    }

    const QDomElement country = child("country");
    if (country.isNull() || country.text().isEmpty())
        return false;
    record.country = country.text();

    // Runs after the fallback, so the code installed is the one in the record. A file refused
    // later has already had its language installed.
    if (hooks.installLanguage)
        hooks.installLanguage(record.languageCode);

    const QDomElement currency = child("currency");
    if (currency.isNull() || currency.text().isEmpty())
        return false;
    record.currency = currency.text();

    const QDomElement fileTransfer = child("enableFiletransfer");
    if (fileTransfer.isNull())
        return false;
    record.fileTransferEnabled = fileTransfer.text() == QLatin1String("true");

    // The account comes first: when it fails, the folders are not read at all.
    if (!readAccount(child("myZorivan"), record, m_secrets) || !readStorage(child("storageLocation"), record))
        return false;

    const QDomElement askOnExit = child("askOnExit");
    // From here on absent elements get defaults and no longer refuse the file. Asking is the
    // default, so only the exact text "false" turns it off, the reverse of the file transfer test
    // above.
    record.askOnExit = askOnExit.isNull() || askOnExit.text() != QLatin1String("false");
    const QDomElement style = child("style");
    record.style = style.isNull() ? QStringLiteral("default") : style.text();
    record.checkFileHash = checkFileHashMode(child("checkFileHash").text());

    readProxy(child("proxySettings"), record, m_secrets);
    return true;
}

void UserSettingsFile::write(const UserSettingsRecord& record, const QString& oldLocation) {
    const boost::shared_ptr<IGuiLogger> log = GuiLogger::instance();
    log->addEntry(QStringLiteral("Old User Settings Path") + oldLocation);
    log->addEntry(QStringLiteral("Save settings call!"));

    // Stays empty when credentials are not saved, which readAccount() turns back into
    // saveCredentials being false.
    QString user;
    if (record.saveCredentials) {
        user = encoded(record.user);
        log->addEntry(QStringLiteral("Save user and password true"));
        log->addEntry(QStringLiteral("User: ") + record.user);
        log->addEntry(QStringLiteral("Encoded user: ") + user);
    } else {
        log->addEntry(QStringLiteral("Save user and password false"));
    }
    // The store is called before the text is built because its answer decides what the element
    // holds.
    const QString password =
        storeSecret(record.password, record.saveCredentials, m_secrets, SecretStore::kAccountKey);
    // Kept regardless of saveCredentials, which covers the account only; an empty proxy password
    // still removes the stored entry.
    const QString proxyPassword = storeSecret(record.proxy.password, true, m_secrets, SecretStore::kProxyKey);

    // Every element read() requires has to appear here under the same name. read() also refuses an
    // empty language, country, currency or folder, so a record lacking one gives a file it will
    // not accept.
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><userSettings>") +
        element(QStringLiteral("code"), record.firstStart ? QStringLiteral("1") : QStringLiteral("0")) +
        element(QStringLiteral("language"), record.languageCode) +
        element(QStringLiteral("country"), record.country) +
        element(QStringLiteral("currency"), record.currency) + QStringLiteral("<myZorivan>") +
        element(QStringLiteral("user"), user) + element(QStringLiteral("pw"), password) +
        QStringLiteral("</myZorivan><storageLocation>") +
        element(QStringLiteral("tmp"), encoded(record.tempFolder)) +
        element(QStringLiteral("backup"), encoded(record.backupFolder)) +
        QStringLiteral("</storageLocation>") +
        element(QStringLiteral("enableFiletransfer"), bools(record.fileTransferEnabled)) +
        element(QStringLiteral("askOnExit"), bools(record.askOnExit)) +
        element(QStringLiteral("style"), record.style) +
        element(QStringLiteral("checkFileHash"), checkFileHashText(record.checkFileHash)) +
        QStringLiteral("<proxySettings>") + element(QStringLiteral("host"), encoded(record.proxy.host)) +
        element(QStringLiteral("port"), encoded(record.proxy.port)) +
        element(QStringLiteral("user"), encoded(record.proxy.user)) +
        element(QStringLiteral("password"), proxyPassword) +
        element(QStringLiteral("systemSettings"), bools(record.proxy.useSystemSettings)) +
        QStringLiteral("</proxySettings></userSettings>");

    // The whole document is made and checked before anything on disk changes.
    QDomDocument document;
    if (!readGuardedXml(text, XmlKind::ProgramFile, document))
        raiseConfigurationError(QStringLiteral("Could not write ") + text + kReinstallApplication);
    // The declaration as it stands in the text, not as the serialiser would quote it.
    QByteArray bytes = document.toByteArray(1);
    // Cuts the serialiser's first line and keeps the line break that ended it, so the fixed
    // declaration stands alone on the first line.
    bytes = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + bytes.mid(bytes.indexOf('\n'));

    // QSaveFile collects the bytes in a temporary file and puts it in place of the old one at
    // commit(); until then the previous settings stay untouched.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        raiseConfigurationError(QStringLiteral("Could not open ") + m_path + kReinstallApplication);
    // Saved credentials are the user's alone.
    ::fchmod(file.handle(), 0600);
    // A short count is a failure as much as -1 is: 500 of 900 bytes written must not reach
    // commit().
    if (m_write(file, bytes) != bytes.size()) {
        file.cancelWriting();
        raiseConfigurationError(QStringLiteral("Could not write ") + m_path + kReinstallApplication);
    }
    if (!file.commit())
        raiseConfigurationError(QStringLiteral("Could not write ") + m_path + kReinstallApplication);
}

void UserSettingsFile::takeOver(const QString& oldPath, QString& oldTemp, QString& oldBackup) {
    QDomDocument document;
    QFile file(oldPath);
    // Any early return leaves both output texts as the caller passed them.
    if (oldPath.isEmpty() || !file.open(QIODevice::ReadOnly) ||
        !readGuardedXml(&file, XmlKind::ProgramFile, document))
        return;
    const QDomElement root = document.documentElement();
    const QDomElement storage = root.firstChildElement(QStringLiteral("storageLocation"));
    if (root.tagName() != QLatin1String("userSettings") || storage.isNull())
        return;
    const QString temp = storage.firstChildElement(QStringLiteral("tmp")).text();
    // Without a temporary folder the backup folder is not looked at either.
    if (temp.isEmpty())
        return;
    // Folders of an older installation are Windows-style paths.
    const QString tempFolder = QString(temp).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The text is used as a plain path, without base64 decoding; "D:\Temp" is looked up as
    // "D:/Temp".
    if (QFileInfo(tempFolder).isDir())
        oldTemp = tempFolder;
    const QString backup = QString(storage.firstChildElement(QStringLiteral("backup")).text())
                               .replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Judged on its own: a temporary folder that no longer exists does not stop the backup folder
    // from being taken.
    if (!backup.isEmpty() && QFileInfo(backup).isDir())
        oldBackup = backup;
}

} // namespace ZorivanLorix
