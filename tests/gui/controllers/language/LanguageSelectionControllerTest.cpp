// The language selection controller over tables of a test's own: which languages the list offers, the
// country a chosen language takes (and the fallback of a name no language has), the critical ends of
// empty tables, and a version query the server client refuses. The whole road against the stand-in
// server is the shell's first-start test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QTest>

#include "gui/controllers/language/LanguageSelectionController.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/ServerFlow.h"
#include "gui/views/features/language/DataTransmissionConfirmationView.h"
#include "gui/views/features/language/LanguageComponentView.h"
#include "gui/views/features/language/LanguageSelectionView.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/ServerPeersDouble.h"

namespace ZorivanLorix {
namespace {

class TableSettings : public SettingsDouble {
public:
    LanguageTable languages;
    CountryEntryList countries;
    int stores = 0;
    LanguageTable getLanguages() override { return languages; }
    CountryEntryList getCountries() override { return countries; }
    void setUserSettings(const UserSettingsRecord& settings) override {
        ++stores;
        SettingsDouble::setUserSettings(settings);
    }
    void addLanguage(const QString& token, const QString& code, const QString& name) {
        languages.insert(name, LanguageEntry{token, code, name, QString(), QString()});
    }
    void addCountry(const QString& token, const QString& code, const QString& name) {
        countries.append(CountryEntry{token, code, name, QStringLiteral("EUR"), QStringLiteral("/flags/") + token});
    }
};

// Counts the network waits, as the window's busy count does.
class WaitCounter : public IStatusProgress {
public:
    int outstanding = 0;
    void startNetworkOperation() override { ++outstanding; }
    void runNetworkOperationFinish() override { --outstanding; }
};

// Up to date unless the test says otherwise, and the site is known.
class AnsweringQueries : public QueryManagerDouble {
public:
    QString versionResult = QStringLiteral("103");
    void getSoftwareVersionResult(SoftwareFileInfo& result) override { result.resultCode = versionResult; }
    void getResolveSiteResult(WebsiteInfo& result) override {
        result.resultCode = QStringLiteral("100");
        result.url = QStringLiteral("https://site.example");
    }
};

class LanguageSelectionControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fill(settings);
        controller.init(&list, &consent);
    }
    static void fill(TableSettings& tables) {
        tables.addLanguage(QStringLiteral("pt"), QStringLiteral("7"), QStringLiteral("Português"));
        tables.addLanguage(QStringLiteral("en"), QStringLiteral("21"), QStringLiteral("North American English"));
        tables.addLanguage(QStringLiteral("xx"), QStringLiteral("99"), QStringLiteral("Without a country"));
        tables.addLanguage(QStringLiteral("de"), QStringLiteral("2"), QStringLiteral("Deutsch"));
        tables.addCountry(QStringLiteral("BR"), QStringLiteral("7"), QStringLiteral("Brasil"));
        tables.addCountry(QStringLiteral("PT"), QStringLiteral("7"), QStringLiteral("Portugal"));
        tables.addCountry(QStringLiteral("US"), QStringLiteral("21"), QStringLiteral("United States"));
        tables.addCountry(QStringLiteral("DE"), QStringLiteral("2"), QStringLiteral("Germany"));
    }
    // The entries of the list, in order (entries of a cleared list may live on until the event loop).
    QStringList offered() {
        auto* widget = list.findChild<QListWidget*>(QStringLiteral("languageListWidget"));
        QStringList names;
        for (int row = 0; row < widget->count(); ++row)
            names << widget->itemWidget(widget->item(row))->accessibleName();
        return names;
    }

    TableSettings settings;
    AnsweringQueries queries;
    WaitCounter waits;
    ErrorDialogDouble dialog;
    LanguageSelectionView list;
    DataTransmissionConfirmationView consent;
    LanguageSelectionController controller{ControllerPeers{nullptr, &waits, &settings, nullptr, &queries}};
};

TEST_F(LanguageSelectionControllerTest, TheListOffersEachLanguageWithACountryInTheOrderOfTheNames) {
    controller.ShowView();
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(offered(), QStringList({QStringLiteral("Deutsch"), QStringLiteral("North American English"),
                                      QStringLiteral("Português")}));
    // A second showing starts the list again.
    controller.ShowView();
    EXPECT_EQ(offered().size(), 3);
}

TEST_F(LanguageSelectionControllerTest, AChosenLanguageTakesTheFirstCountryOfItsCode) {
    const struct {
        const char* name;
        const char* code;
        const char* token;
        const char* country;
        const char* countryCode;
    } cases[] = {
        {"Português", "7", "pt", "BR", "7"},
        {"North American English", "21", "en", "US", "21"},
        // A name no language has: no language, and the country of last resort.
        {"Klingon", "", "", "DE", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.user.currency = QStringLiteral("GBP");
        Q_EMIT list.signal_LanguageSelected(QString::fromUtf8(c.name));
        EXPECT_EQ(settings.user.languageCode, QLatin1String(c.code));
        EXPECT_EQ(settings.user.languageToken, QLatin1String(c.token));
        EXPECT_EQ(settings.user.country, QLatin1String(c.country));
        EXPECT_EQ(settings.user.countryCode, QLatin1String(c.countryCode));
        EXPECT_EQ(settings.user.currency, QStringLiteral("GBP"));
        EXPECT_EQ(queries.started.last().first, int(GET_SOFTWARE_VERSION));
        EXPECT_EQ(waits.outstanding, 1);
        // Up to date: the site, then the consent, the wait over.
        ASSERT_TRUE(QTest::qWaitFor([this]() { return consent.isVisible(); }, 10000));
        EXPECT_EQ(queries.started.last().first, int(RESOLVE_SITE));
        EXPECT_EQ(settings.urls.resolvedSite, QStringLiteral("https://site.example"));
        EXPECT_EQ(waits.outstanding, 0);
        consent.hide();
    }
}

// The shell's program-update check, recording the flow of server requests it runs in.
class UpdateCheckShell : public ManagerDouble {
public:
    QList<int> checkFlows;
    void slot_checkSoftwareUpToDate_fromMenu() override { checkFlows << ServerFlow::current(); }
};

// A newer program: the language road ends, and the menu's program-update check takes over in a flow of
// server requests of its own, as when the menu asks for it.
TEST_F(LanguageSelectionControllerTest, ANewerProgramHandsOverToTheMenusCheckInAFlowOfItsOwn) {
    queries.versionResult = QStringLiteral("100");
    UpdateCheckShell shell;
    const int before = ServerFlow::current();
    Q_EMIT list.signal_LanguageSelected(QStringLiteral("Deutsch"));
    ASSERT_TRUE(QTest::qWaitFor([&shell]() { return !shell.checkFlows.isEmpty(); }, 10000));
    EXPECT_EQ(shell.checkFlows, QList<int>{before + 1});
    EXPECT_EQ(waits.outstanding, 0);
    EXPECT_FALSE(consent.isVisible());
}

TEST_F(LanguageSelectionControllerTest, ARefusedVersionQueryStillEndsItsWaitAtTheConsent) {
    queries.refuse = true;
    Q_EMIT list.signal_LanguageSelected(QStringLiteral("Deutsch"));
    EXPECT_TRUE(consent.isVisible());
    EXPECT_EQ(waits.outstanding, 0);
    EXPECT_EQ(settings.user.languageCode, QStringLiteral("2"));
}

TEST_F(LanguageSelectionControllerTest, TheConsentIsStoredBeforeTheStartGoesOn) {
    QStringList order;
    QObject::connect(&controller, &LanguageSelectionController::enableAllButtons_signal,
                     [&]() { order << QStringLiteral("controls"); });
    QObject::connect(&controller, &LanguageSelectionController::languageSelectionFinished, [&]() {
        order << (settings.user.fileTransferEnabled ? QStringLiteral("finished, stored") : QStringLiteral("finished"));
    });
    consent.show();
    Q_EMIT consent.nextButtonClicked();
    EXPECT_EQ(order, QStringList({QStringLiteral("controls"), QStringLiteral("finished, stored")}));
}

TEST_F(LanguageSelectionControllerTest, EmptyTablesEndTheProgramWithTheCriticalError) {
    TableSettings noCountries;
    fill(noCountries);
    noCountries.countries.clear();
    LanguageSelectionView otherList;
    LanguageSelectionController choosing({nullptr, &waits, &noCountries, nullptr, &queries});
    choosing.init(&otherList, &consent);
    otherList.show();
    EXPECT_THROW(Q_EMIT otherList.signal_LanguageSelected(QStringLiteral("Deutsch")), ProgramEnded);
    EXPECT_EQ(dialog.shown.last(), QStringLiteral("CG2008"));
    EXPECT_EQ(noCountries.stores, 0);
    for (const auto& started : queries.started)
        EXPECT_NE(started.first, int(GET_SOFTWARE_VERSION));
    EXPECT_FALSE(otherList.isVisible());

    TableSettings noLanguages;
    fill(noLanguages);
    noLanguages.languages.clear();
    LanguageSelectionController showing({nullptr, &waits, &noLanguages, nullptr, &queries});
    showing.init(&otherList, &consent);
    EXPECT_THROW(showing.ShowView(), ProgramEnded);
    EXPECT_EQ(dialog.shown.last(), QStringLiteral("CG2008"));
}

TEST_F(LanguageSelectionControllerTest, WithoutItsViewsTheControllerCannotStart) {
    LanguageSelectionController alone({nullptr, &waits, &settings, nullptr, &queries});
    EXPECT_THROW(alone.init(&list, nullptr), boost::shared_ptr<CriticalApplicationException>);
}

} // namespace
} // namespace ZorivanLorix
