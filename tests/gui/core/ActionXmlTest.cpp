// The pending-action record: device locale codes, the written form read back, and documents that must
// read as broken.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "gui/core/ActionXml.h"

namespace ZorivanLorix {
namespace {

// The empty string and the cut-off "en-G" yield eng-GBR rather than an empty code, so a row with
// that result does not show whether its locale was known. Both "-" and "_" occur between language
// and region.
TEST(ActionXmlTest, LocaleCodes) {
    const struct {
        const char* locale;
        const char* expected;
    } cases[] = {{"en-US", "eng-USA"}, {"en-GB", "eng-GBR"}, {"en_IE", "eng-GBR"}, {"fr-CA", "fre-CAN"},
                 {"fr-FR", "fre-FRA"}, {"ab-SA", "ara-ARA"}, {"ar-SA", "eng-GBR"}, {"", "eng-GBR"},
                 {"en-G", "eng-GBR"},  {"nl-BE", "dut-BEL"}, {"pt-PT", "por-PRT"}, {"hr-HR", "scr-HRV"}};
    // Streaming the locale names the failing row, and EXPECT lets the remaining rows run.
    for (const auto& c : cases)
        EXPECT_EQ(toDeviceLocaleCode(QString::fromLatin1(c.locale)), QLatin1String(c.expected)) << c.locale;
}

TEST(ActionXmlTest, UninstallRecordInKeyOrderWithEscapedTextsThatReadBack) {
    // The keys stand out of order here so that a sorted result can only come from the writer or
    // the record type.
    ActionRecord record{{"actionType", "UNINSTALL_PACKAGE"}, {"packageName", "Maps & <More>"},
                        {"contentItemName", "Maps & <More>"}, {"locale", "en-US"},
                        {"stringForDevice", ""},         {"startDate", "2013-05-14T09:30:05"},
                        {"confirmedByUser", "false"}};
    const QString text = writeActionXml(record);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<lorixAction>\n")));
    // Child elements are the lines with exactly one blank before "<", which leaves out the
    // declaration and the root. In " <locale>eng-USA</locale>" the first ending character is the
    // ">" at index 8, so mid(2, 6) gives "locale". The "/" in the pattern also ends the name of an
    // empty element written as one tag.
    QStringList order;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(" <")))
            order << line.mid(2, line.indexOf(QRegularExpression(QStringLiteral("[ >/]")), 2) - 2);
    }
    EXPECT_EQ(order, QStringList({"actionType", "confirmedByUser", "contentItemName", "locale", "packageName",
                                  "startDate", "stringForDevice"}));
    EXPECT_TRUE(text.contains(QStringLiteral("Maps &amp; &lt;More")));

    ActionRecord back = parseActionXml(text.toUtf8());
    EXPECT_EQ(back[QStringLiteral("packageName")], QStringLiteral("Maps & <More>"));
    // The one value checked here that does not come back as given: en-US has become the device's
    // code on the way.
    EXPECT_EQ(back[QStringLiteral("locale")], QStringLiteral("eng-USA"));
    // Equal sizes show that stringForDevice, whose value is empty, is not dropped.
    EXPECT_EQ(back.size(), record.size());
}

TEST(ActionXmlTest, ReadingTakesAnyRootAndIgnoresBrokenDocuments) {
    const ActionRecord record =
        parseActionXml("<other><actionType>RESTORE_DEVICE</actionType><x>1</x><x>2</x></other>");
    EXPECT_EQ(record.at(QStringLiteral("actionType")), QStringLiteral("RESTORE_DEVICE"));
    // Of two elements with the same name, the later one wins.
    EXPECT_EQ(record.at(QStringLiteral("x")), QStringLiteral("2"));

    // A document that breaks off gives an empty record, not the part read so far.
    EXPECT_TRUE(parseActionXml("<lorixAction><actionType>").empty());
}

TEST(ActionXmlTest, AFileMadeToExhaustTheReaderReadsAsBroken) {
    // Each row starts with a readable actionType, so an empty result also shows that values met
    // before the trouble are discarded.
    const QByteArray head("<lorixAction><actionType>INSTALL_PACKAGE</actionType>");
    // The first row is well formed: 150,000 times the 7 bytes of "<a></a>" is 1,050,000 bytes. The
    // last one is well formed and shallow, so only its length can make it fail.
    const struct {
        const char* name;
        QByteArray text;
    } rows[] = {
        // About 1 MB, as a crafted file on a device may be.
        {"150,000 nested elements",
         head + QByteArray("<a>").repeated(150000) + QByteArray("</a>").repeated(150000) + "</lorixAction>"},
        {"never closed", head + QByteArray("<a>").repeated(350000)},
        {"larger than a pending-action record", head + "<x>" + QByteArray(70000, 'x') + "</x></lorixAction>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(parseActionXml(row.text).empty());
    }
}

} // namespace
} // namespace ZorivanLorix
