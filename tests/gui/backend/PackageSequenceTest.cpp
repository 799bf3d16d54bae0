// The order of the packages and the proxy a download is told to use.
#include <QNetworkProxy>
#include <QRegularExpression>

#include "gui/backend/PackageSequence.h"
#include "tests/support/gui/CommandTestSupport.h"

namespace ZorivanLorix {
namespace {

QStringList names(const QVector<DownloadPackage_T>& packages) {
    QStringList list;
    for (const DownloadPackage_T& package : packages)
        list << package.name;
    return list;
}

DownloadPackage_T named(const char* name, const char* required, const char* index = "") {
    DownloadPackage_T package;
    package.name = QLatin1String(name);
    package.required = QLatin1String(required);
    package.index = QLatin1String(index);
    return package;
}

TEST(PackageOrderTest, RequiredComeFirstThenNamesAndAnOddFlagCountsAsNotRequired) {
    QVector<DownloadPackage_T> packages = {named("Alpha", "false"), named("Zulu", "true"),
                                           named("Mike", "maybe"),  named("Bravo", ""),
                                           named("Echo", "true"),   named("Mike", "false")};
    sortRequiredFirst(packages);
    EXPECT_EQ(names(packages), (QStringList{"Echo", "Zulu", "Alpha", "Bravo", "Mike", "Mike"}));
    // Equal packages keep the order they came in.
    EXPECT_EQ(packages[4].required, QStringLiteral("maybe"));
}

TEST(PackageOrderTest, RestorePackagesGoByTheirIndexAsText) {
    QVector<DownloadPackage_T> packages = {named("two", "", "2"), named("ten", "", "10"),
                                           named("nine", "", "9")};
    sortByIndexText(packages);
    EXPECT_EQ(names(packages), (QStringList{"ten", "two", "nine"}));
}

TEST(PackageOrderTest, TheFirstSystemProxyWithAHostIsTaken) {
    const QNetworkProxy none(QNetworkProxy::NoProxy);
    const QNetworkProxy named(QNetworkProxy::HttpProxy, QStringLiteral("proxy.example.org"), 8080);
    EXPECT_EQ(selectSystemProxy({none, named})->hostName(), QStringLiteral("proxy.example.org"));
    EXPECT_FALSE(selectSystemProxy({none, none}).has_value());
    EXPECT_FALSE(selectSystemProxy({}).has_value());
}

TEST(PackageOrderTest, AnEmptyListGivesAnEmptySequence) {
    QDomDocument document;
    const QDomElement sequence = buildPackageSequence(document, {}, {QStringLiteral("name")});
    EXPECT_EQ(sequence.tagName(), QStringLiteral("PackageSequence"));
    EXPECT_FALSE(sequence.hasChildNodes());
}

class ProxyTest : public CommandTest {
protected:
    // The four proxy values as sent, decoded; "-" for an element left as the template had it (the DOM
    // writer tells an appended empty text, "<x></x>", from none, "<x/>").
    QString sentProxy() {
        const QString text = QString::fromUtf8(recorded(QStringLiteral("command.xml")));
        if (!text.contains(QStringLiteral("<httpProxy>")))
            return QStringLiteral("(none)");
        QStringList values;
        for (const char* name : {"proxyHost", "proxyPort", "proxyUser", "proxyPassword"}) {
            const QRegularExpression filled(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(name)));
            const QRegularExpressionMatch match = filled.match(text);
            values << (match.hasMatch()
                           ? QString::fromUtf8(QByteArray::fromBase64(match.captured(1).toLatin1()))
                           : QStringLiteral("-"));
        }
        return values.join(QLatin1Char(','));
    }
    void useProxy(bool system, const QString& host) {
        UserSettingsRecord user = store->getUserSettings();
        user.proxy.useSystemSettings = system;
        user.proxy.host = host;
        user.proxy.port = host.isEmpty() ? QString() : QStringLiteral("8888");
        user.proxy.user = host.isEmpty() ? QString() : QStringLiteral("me");
        user.proxy.password = host.isEmpty() ? QString() : QStringLiteral("pw");
        store->setUserSettings(user);
    }
};

TEST_F(ProxyTest, TheUsersOrTheSystemsProxyGoesWithADownload) {
    QVector<DownloadPackage_T> packages = {named("Maps", "true")};
    useProxy(false, QStringLiteral("own.example.org"));
    ASSERT_TRUE(runToEnd([&] { return manager->installPackage(packages, false, false, QString()); }));
    EXPECT_EQ(sentProxy(), QStringLiteral("own.example.org,8888,me,pw"));

    // Set by hand but empty: four empty texts, still sent.
    useProxy(false, QString());
    ASSERT_TRUE(runToEnd([&] { return manager->installLorix(packages[0]); }));
    EXPECT_EQ(sentProxy(), QStringLiteral(",,,"));

    tree.set("http_proxy", QStringLiteral("http://sys:word@system.example.org:3129"));
    tree.unset("no_proxy");
    useProxy(true, QStringLiteral("ignored.example.org"));
    GETINFORESPONSEFORDRIVE_T device;
    ASSERT_TRUE(runToEnd([&] { return manager->restoreDevice(packages, device, false, QString()); }));
    EXPECT_EQ(sentProxy(), QStringLiteral("system.example.org,3129,sys,word"));

    tree.unset("http_proxy");
    ASSERT_TRUE(runToEnd([&] { return manager->installPackage(packages, false, false, QString()); }));
    EXPECT_EQ(sentProxy(), QStringLiteral("-,-,-,-"));

    // A template without httpProxy sends none, whatever the settings say.
    useProxy(false, QStringLiteral("own.example.org"));
    writeAt(templateFolder() + QStringLiteral("/tpl_install_package.xml"),
            "<CommandSequence><Command CommandName=\"INSTALL_PACKAGE\" "
            "LocalInstall=\"0\"><StorageCardDriveLetter/>"
            "</Command></CommandSequence>");
    ASSERT_TRUE(runToEnd([&] { return manager->installPackage(packages, false, false, QString()); }));
    EXPECT_EQ(sentProxy(), QStringLiteral("(none)"));
}

TEST_F(ProxyTest, ThePackageLogLineListsThePackagesInTheirSentOrder) {
    log->logFile = true;
    QVector<DownloadPackage_T> packages = {named("B", "false"), named("A", "true")};
    packages[0].url = QStringLiteral("http://h/b");
    packages[0].installXML = QStringLiteral("eGI=");
    packages[1].url = QStringLiteral("http://h/a");
    packages[1].installXML = QStringLiteral("eGE=");
    ASSERT_TRUE(runToEnd([&] { return manager->installPackage(packages, false, true, QString()); }));
    EXPECT_TRUE(log->has(QStringLiteral("Packages to be installed: A: http://h/a;Encoded install: eGE=. B: "
                                        "http://h/b;Encoded install: eGI=. ")));
    EXPECT_EQ(names(packages), (QStringList{"A", "B"})); // the caller's list is left sorted
}

} // namespace
} // namespace ZorivanLorix
