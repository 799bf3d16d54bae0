// usersettings.xml as the reader takes older and newer files, and where the passwords go.
#include <gtest/gtest.h>

#include <QDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "gui/core/SecretStore.h"
#include "gui/core/UserSettingsFile.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/SettingsTestTree.h"

namespace ZorivanLorix {
namespace {

// Encodes the UTF-8 bytes, both for the files the tests feed in and for the text they look for in
// written ones.
QByteArray base64(const QString& text) {
    return text.toUtf8().toBase64();
}

// A settings file with every element; `change` rewrites parts of it.
QByteArray settingsFile(const std::function<void(QByteArray&)>& change = {}) {
    // Credentials, folders and the proxy's host, port, user and password are Base64; code,
    // language, country, currency, style and the switches are plain text.
    QByteArray text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><userSettings><code>0</code><language>2</language>"
        "<country>DE</country><currency>EUR</currency><myZorivan><user>" +
        base64("anna") + "</user><pw>" + base64("secret") + "</pw></myZorivan><storageLocation><tmp>" +
        base64("/t") + "</tmp><backup>" + base64("/b") +
        "</backup></storageLocation><enableFiletransfer>true</enableFiletransfer>"
        "<askOnExit>false</askOnExit><style>PLAVIK</style><checkFileHash>ask</checkFileHash>"
        "<proxySettings><host>" +
        base64("proxy") + "</host><port>" + base64("8080") + "</port><user>" + base64("pu") +
        "</user><password>" + base64("pp") +
        "</password><systemSettings>true</systemSettings></proxySettings></userSettings>";
    // The change sees the finished text, so whatever it replaces must match byte for byte, Base64
    // included. An empty function leaves the file as it is.
    if (change)
        change(text);
    return text;
}

// Stands in for the installed languages: only the codes 1 ("en") and 2 ("de") are known, so any
// other code, such as 99, makes the lookup fail. The list behind `installed` is held by pointer
// and must outlive the returned hooks; null drops the codes.
UserSettingsFile::LanguageHooks hooks(QStringList* installed = nullptr) {
    UserSettingsFile::LanguageHooks result;
    result.findLanguageByCode = [](const QString& code, LanguageEntry& entry) {
        if (code != "1" && code != "2")
            return false;
        entry.token = code == "1" ? "en" : "de";
        return true;
    };
    result.installLanguage = [installed](const QString& code) {
        if (installed)
            installed->append(code);
    };
    return result;
}

// The least a record needs to be written and read back.
UserSettingsRecord writableRecord() {
    UserSettingsRecord record;
    // Has to be a code that `hooks()` knows, or reading the record back would take the fallback
    // language.
    record.languageCode = "1";
    record.country = "GB";
    record.currency = "EUR";
    record.tempFolder = "/t";
    record.backupFolder = "/b";
    return record;
}

// Gives each test its own settings tree and log recording. `read` puts the text into s.xml,
// replacing what an earlier call left there, and reads it with the standard hooks.
class UserSettingsFileTest : public ::testing::Test {
protected:
    bool read(const QByteArray& text, UserSettingsRecord& record, SecretStore* secrets = nullptr) {
        tree.write("s.xml", text);
        // Dropped after the call; tests that care about the language fallback call the reader
        // themselves.
        bool fellBack = false;
        return UserSettingsFile(tree.path("s.xml"), secrets).read(record, hooks(), fellBack);
    }

    SettingsTestTree tree;
    RecordingLogScope log;
};

TEST_F(UserSettingsFileTest, TheReaderTakesEveryFormOfTheFile) {
    UserSettingsRecord record;
    QStringList installed;
    tree.write("s.xml", settingsFile());
    // Starts as true so that the check below proves the reader resets it.
    bool fellBack = true;
    ASSERT_TRUE(UserSettingsFile(tree.path("s.xml"), nullptr).read(record, hooks(&installed), fellBack));
    EXPECT_FALSE(fellBack);
    EXPECT_EQ(installed, QStringList({"2"}));
    EXPECT_FALSE(record.firstStart);
    EXPECT_EQ(record.languageToken, "de");
    EXPECT_EQ(record.user, "anna");
    EXPECT_EQ(record.password, "secret");
    EXPECT_TRUE(record.saveCredentials);
    EXPECT_EQ(record.tempFolder, "/t");
    EXPECT_FALSE(record.askOnExit);
    EXPECT_EQ(record.style, "PLAVIK");
    EXPECT_EQ(record.checkFileHash, FileHashAsk);
    EXPECT_EQ(record.proxy.password, "pp");
    EXPECT_TRUE(record.proxy.useSystemSettings);

    // The folder must really exist for the case further down that gives a temp folder as plain
    // text instead of Base64.
    const QString plainFolder = tree.path("plain");
    QDir().mkpath(plainFolder);
    const struct {
        const char* what;
        QByteArray from;
        QByteArray to;
        std::function<void(const UserSettingsRecord&)> check;
    } cases[] = {
        {"a user with @ is plain and keeps the password", "<user>" + base64("anna") + "</user>",
         "<user>anna@example.org</user>",
         [](const UserSettingsRecord& r) {
             EXPECT_EQ(r.user, "anna@example.org");
             // The file still carries the Base64 of "secret", but the record keeps the "earlier"
             // it held before the read: a plain user name leaves the password alone.
             EXPECT_EQ(r.password, "earlier");
             EXPECT_TRUE(r.saveCredentials);
         }},
        {"an empty user clears save credentials", "<user>" + base64("anna") + "</user>", "<user></user>",
         [](const UserSettingsRecord& r) { EXPECT_FALSE(r.saveCredentials); }},
        {"a plain existing folder", "<tmp>" + base64("/t") + "</tmp>",
         "<tmp>" + plainFolder.toUtf8() + "</tmp>",
         [plainFolder](const UserSettingsRecord& r) { EXPECT_EQ(r.tempFolder, plainFolder); }},
        {"False is not false", "<askOnExit>false</askOnExit>", "<askOnExit>False</askOnExit>",
         [](const UserSettingsRecord& r) { EXPECT_TRUE(r.askOnExit); }},
        {"no askOnExit", "<askOnExit>false</askOnExit>", "",
         [](const UserSettingsRecord& r) { EXPECT_TRUE(r.askOnExit); }},
        {"no style", "<style>PLAVIK</style>", "",
         [](const UserSettingsRecord& r) { EXPECT_EQ(r.style, "default"); }},
        {"an empty style", "<style>PLAVIK</style>", "<style/>",
         [](const UserSettingsRecord& r) { EXPECT_EQ(r.style, ""); }},
        {"never", "<checkFileHash>ask</checkFileHash>", "<checkFileHash>never</checkFileHash>",
         [](const UserSettingsRecord& r) { EXPECT_EQ(r.checkFileHash, FileHashNever); }},
        {"an unknown check", "<checkFileHash>ask</checkFileHash>", "<checkFileHash>sometimes</checkFileHash>",
         [](const UserSettingsRecord& r) { EXPECT_EQ(r.checkFileHash, FileHashAlways); }},
        {"no check", "<checkFileHash>ask</checkFileHash>", "",
         [](const UserSettingsRecord& r) { EXPECT_EQ(r.checkFileHash, FileHashAlways); }},
        {"an unknown code is a first start", "<code>0</code>", "<code>x</code>",
         [](const UserSettingsRecord& r) { EXPECT_TRUE(r.firstStart); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UserSettingsRecord r;
        // A value found nowhere in the file, so a check can tell a password that was kept from one
        // that was read.
        r.password = "earlier";
        // `from` must occur in the text of `settingsFile()`; otherwise nothing is replaced and the
        // case would test the unchanged file.
        ASSERT_TRUE(read(settingsFile([&c](QByteArray& t) { t.replace(c.from, c.to); }), r));
        c.check(r);
    }

    UserSettingsRecord fallBack;
    // Code 99 is unknown to the hooks. The read still succeeds, but takes language 1 and reports
    // it through `fellBack`, which was false after the first read.
    tree.write("s.xml", settingsFile([](QByteArray& t) { t.replace("<language>2<", "<language>99<"); }));
    ASSERT_TRUE(UserSettingsFile(tree.path("s.xml"), nullptr).read(fallBack, hooks(), fellBack));
    EXPECT_TRUE(fellBack);
    EXPECT_EQ(fallBack.languageCode, "1");
    EXPECT_EQ(fallBack.languageToken, "en");
}

TEST_F(UserSettingsFileTest, AnIncompleteFileIsNotRead) {
    // Each round removes one required element and leaves the rest intact, so the refusal can only
    // come from that element.
    for (const QByteArray& missing :
         {QByteArray("<currency>EUR</currency>"), QByteArray("<country>DE</country>"),
          QByteArray("<code>0</code>"), QByteArray("<enableFiletransfer>true</enableFiletransfer>")}) {
        UserSettingsRecord r;
        EXPECT_FALSE(read(settingsFile([&missing](QByteArray& t) { t.replace(missing, ""); }), r))
            << missing.data();
    }
    UserSettingsRecord r;
    // The pattern matches both the opening and the closing tag, so the XML stays well formed and
    // only the root name is wrong.
    EXPECT_FALSE(read(settingsFile([](QByteArray& t) { t.replace("userSettings>", "other>"); }), r));
    EXPECT_FALSE(read("not xml", r));
}

TEST_F(UserSettingsFileTest, TextsAreEscapedAndTheFileIsPrivate) {
    UserSettingsRecord record = writableRecord();
    // Written raw, these characters would break the markup; the round trip shows they are escaped
    // on writing and restored on reading.
    record.country = "A<&>B";
    UserSettingsFile file(tree.path("u.xml"), nullptr);
    file.write(record, QString());
    // Read and write for the owner, nothing for anyone else, as the file can hold passwords.
    EXPECT_EQ(fileMode(tree.path("u.xml")), 0600u);
    UserSettingsRecord back;
    bool fellBack = false;
    ASSERT_TRUE(file.read(back, hooks(), fellBack));
    EXPECT_EQ(back.country, "A<&>B");
    EXPECT_TRUE(log.entries().contains("Save user and password false"));
}

// A secret store double: answers at once, or never.
class StoreDouble : public ISecretBackend {
public:
    explicit StoreDouble(bool answers) : m_answers(answers) {}
    // Notes every call before deciding whether to answer, so even a silent store shows what was
    // asked of it. An answer comes through the event loop and never from inside this call, so the
    // caller has to let events run to receive it.
    void start(Operation operation, const QString& key, const QString& secret, const Done& done) override {
        calls.append(QString::number(operation) + ":" + key);
        // `done` is never called, which leaves it to the caller to stop waiting.
        if (!m_answers)
            return;
        // Key, secret and callback are copied because the caller's references may be gone when the
        // timer fires. The double itself is captured by pointer and must still exist then.
        QTimer::singleShot(0, [this, operation, key, secret, done] {
            if (operation == Write)
                entries[key] = secret;
            if (operation == Delete)
                entries.remove(key);
            // Writing and deleting report success, even for a key that was not there; reading
            // succeeds only when the entry exists.
            done(operation != Read || entries.contains(key), entries.value(key));
        });
    }
    QStringList calls;
    QMap<QString, QString> entries;

private:
    bool m_answers;
};

TEST_F(UserSettingsFileTest, PasswordsGoToTheSecretStoreWhenOneAnswers) {
    UserSettingsRecord record = writableRecord();
    record.user = "anna";
    record.password = "secret";
    record.saveCredentials = true;
    record.proxy.password = "pp";
    // Builds the same "number:" prefix that `StoreDouble` records, so the expected calls can be
    // compared as plain text.
    const QString write = QString::number(ISecretBackend::Write) + ":";
    const QString remove = QString::number(ISecretBackend::Delete) + ":";

    const struct {
        const char* what;
        const char* secretStore; // LORIX_SECRET_STORE, null for unset
        const char* bus;         // DBUS_SESSION_BUS_ADDRESS, null for unset
        bool answers;
        bool saveCredentials;
        // The expected calls in order. A store that never answers is asked once, for the account;
        // the proxy password is then not tried, and both passwords go to the file.
        QStringList calls;
        bool passwordsInFile;
    } cases[] = {
        {"forced file", "file", "unix:path=/x", true, true, {}, true},
        {"no session bus", nullptr, nullptr, true, true, {}, true},
        {"a store that answers",
         nullptr,
         "unix:path=/x",
         true,
         true,
         {write + "account", write + "proxy"},
         false},
        {"save credentials off",
         nullptr,
         "unix:path=/x",
         true,
         false,
         {remove + "account", write + "proxy"},
         false},
        {"a store that never answers", nullptr, "unix:path=/x", false, true, {write + "account"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both variables are set or removed for every row, so that nothing from the row before
        // decides where the passwords go.
        c.secretStore ? tree.set("LORIX_SECRET_STORE", c.secretStore) : tree.unset("LORIX_SECRET_STORE");
        c.bus ? tree.set("DBUS_SESSION_BUS_ADDRESS", c.bus) : tree.unset("DBUS_SESSION_BUS_ADDRESS");
        tree.set("LORIX_TIMEOUT_MS", "100");
        auto backend = std::make_shared<StoreDouble>(c.answers);
        // An entry from an earlier session: saving has to replace it, and turning saving off has
        // to delete it.
        backend->entries["account"] = "old";
        SecretStore secrets(backend);
        UserSettingsFile file(tree.path("u.xml"), &secrets);
        UserSettingsRecord written = record;
        written.saveCredentials = c.saveCredentials;
        file.write(written, QString());
        // Compared before the file is read back, since fetching the passwords from the store adds
        // calls of its own.
        EXPECT_EQ(backend->calls, c.calls);
        const QByteArray text = tree.read("u.xml");
        // The account password needs both conditions, while the proxy password below does not
        // depend on `saveCredentials`.
        EXPECT_EQ(text.contains("<pw>" + base64("secret") + "</pw>"), c.passwordsInFile && c.saveCredentials);
        EXPECT_EQ(text.contains("<password>" + base64("pp") + "</password>"), c.passwordsInFile);
        // The unencoded password must not appear in any row.
        EXPECT_FALSE(text.contains("<pw>secret</pw>"));

        // What the file or the store holds comes back.
        UserSettingsRecord back;
        bool fellBack = false;
        ASSERT_TRUE(file.read(back, hooks(), fellBack));
        // With saving off the password comes back empty, though the store held "old" before the
        // write.
        EXPECT_EQ(back.password, c.saveCredentials ? "secret" : "");
        EXPECT_EQ(back.proxy.password, "pp");
        // Only the "save credentials off" row gets here: the store is in use and its account entry
        // was to be deleted.
        if (c.answers && c.bus && !c.secretStore && !c.saveCredentials) {
            EXPECT_FALSE(backend->entries.contains("account")); // the old entry is gone
        }
    }
}

// The store starts empty while the file holds both passwords in Base64. Reading takes them from
// the file, and the following write puts them into the store and leaves the file's password
// element empty.
TEST_F(UserSettingsFileTest, OldBase64SecretsMoveToTheStoreAtTheNextWrite) {
    tree.unset("LORIX_SECRET_STORE");
    tree.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/x");
    auto backend = std::make_shared<StoreDouble>(true);
    SecretStore secrets(backend);
    tree.write("u.xml", settingsFile());
    UserSettingsFile file(tree.path("u.xml"), &secrets);
    UserSettingsRecord record;
    bool fellBack = false;
    ASSERT_TRUE(file.read(record, hooks(), fellBack));
    EXPECT_EQ(record.password, "secret");
    file.write(record, QString());
    EXPECT_EQ(backend->entries.value("account"), "secret");
    EXPECT_EQ(backend->entries.value("proxy"), "pp");
    EXPECT_TRUE(tree.read("u.xml").contains("<pw/>"));
    // Joined into one string so that "secret" is found anywhere within an entry; `contains` on the
    // list would only match an entry equal to it.
    EXPECT_FALSE(log.entries().join('\n').contains("secret"));
}

} // namespace
} // namespace ZorivanLorix
