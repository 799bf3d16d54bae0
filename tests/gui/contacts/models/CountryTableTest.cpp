// The country table: the compiled-in resource's shape, the first-hit substring lookups (with their
// surprising hits, which the table's order decides) and the fallback to the settings country.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>

#include "gui/contacts/models/CountryTable.h"
#include "tests/support/gui/ServerPeersDouble.h"

namespace ZorivanLorix {
namespace {

class CountryTableTest : public ::testing::Test {
protected:
    SettingsDouble settings; // settings country GB
    CountryTable table{ProgramPeers{nullptr, nullptr, &settings}};
};

TEST_F(CountryTableTest, ResourceIsUtf8WithByteOrderMarkAndHoldsEveryCountry) {
    QFile file(QStringLiteral(":/Resources/Countries.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(3) == QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(table.size(), 250);
    int withAlternatives = 0;
    int byPosition[4] = {0, 0, 0, 0};
    for (const char* code : {"AF", "AX", "DE", "AU", "US", "GB", "AN", "FR", "JP", "ZW"})
        EXPECT_NE(table.find(CountryTable::ByIso2, QLatin1String(code)), nullptr) << code;
    // Every entry, through the iso2 lookup of its own code (the first hit for two-letter codes).
    QFile again(QStringLiteral(":/Resources/Countries.xml"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    QDomDocument document;
    ASSERT_TRUE(static_cast<bool>(document.setContent(&again)));
    for (QDomElement country = document.documentElement().firstChildElement(QStringLiteral("Country"));
         !country.isNull(); country = country.nextSiblingElement(QStringLiteral("Country"))) {
        QStringList children;
        for (QDomElement child = country.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
            children << child.tagName();
        EXPECT_EQ(children,
                  QStringList({"Name", "ISO2", "ISO3", "IANA", "IOC", "UN", "NumberPos", "UN-ISO", "ITU"}));
        if (country.firstChildElement(QStringLiteral("Name")).text().contains(u'|'))
            ++withAlternatives;
        const QString iso2 = country.firstChildElement(QStringLiteral("ISO2")).text();
        if (iso2 != QLatin1String("GB"))
            ++byPosition[table.find(CountryTable::ByIso2, iso2)->numberPosition()];
    }
    EXPECT_EQ(withAlternatives, 62);
    // The United Kingdom's two entries left out: the first has no rule, the second writes the number
    // before the street.
    EXPECT_EQ(byPosition[0], 191);
    EXPECT_EQ(byPosition[1], 13);
    EXPECT_EQ(byPosition[2], 43);
    EXPECT_EQ(byPosition[3], 1);
}

TEST_F(CountryTableTest, NamesFindTheFirstEntryThatContainsThem) {
    const struct {
        const char* text;
        const char* iso3;
        int numberPosition;
    } cases[] = {
        {"Germany", "DEU", 2},
        {"Deutschland", "DEU", 2},
        {"Allemagne", "DEU", 2},
        {"deutschland", "DEU", 2},
        {"Australia", "AUS", 3},
        {"France", "FRA", 1},
        {"Schweiz", "CHE", 0},
        // Every name of the United Kingdom finds its first entry, which has no number rule.
        {"United Kingdom", "GBR", 0},
        {"Great Britain", "GBR", 0},
        {"England", "GBR", 0},
        {"Reino Unido", "GBR", 0},
        // Short texts find earlier, unrelated countries.
        {"UK", "ALB", 2},
        {"land", "ALA", 0},
        {"India", "IOT", 0},
        {"USA", "USA", 0},
        {"Netherlands", "NLD", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.iso3ForName(QString::fromUtf8(c.text)), QLatin1String(c.iso3)) << c.text;
        EXPECT_EQ(table.numberPositionForName(QString::fromUtf8(c.text)), c.numberPosition) << c.text;
    }
}

TEST_F(CountryTableTest, Iso2CodesFindTheFirstEntryThatContainsThem) {
    EXPECT_EQ(table.iso3ForIso2(QStringLiteral("GB")), QStringLiteral("GBR"));
    EXPECT_EQ(table.iso3ForIso2(QStringLiteral("de")), QStringLiteral("DEU"));
    EXPECT_EQ(table.iso3ForIso2(QStringLiteral("Z")), QStringLiteral("DZA"));
    EXPECT_EQ(table.iso3ForIso2(QStringLiteral("AN")), QStringLiteral("ANT"));
}

TEST_F(CountryTableTest, UnknownOrEmptyTextsGiveTheSettingsCountry) {
    for (const char* text : {"", "Atlantis"}) {
        EXPECT_EQ(table.iso3ForName(QLatin1String(text)), QStringLiteral("GBR")) << text;
        EXPECT_EQ(table.iso3ForIso2(QLatin1String(text)), QStringLiteral("GBR")) << text;
        EXPECT_EQ(table.numberPositionForName(QLatin1String(text)), 0) << text;
    }
    settings.user.country = QStringLiteral("at");
    EXPECT_EQ(table.iso3ForName(QStringLiteral("Atlantis")), QStringLiteral("AUT"));
    for (const char* country : {"", "QQ"}) {
        settings.user.country = QLatin1String(country);
        EXPECT_EQ(table.defaultIso3(), QString()) << country;
        EXPECT_EQ(table.iso3ForName(QStringLiteral("Atlantis")), QString()) << country;
    }
}

} // namespace
} // namespace ZorivanLorix
