// The address parser: the three styles on worked lines, the lines no style splits, the tokens matched
// with case, and the remembered line.
#include <gtest/gtest.h>

#include "gui/contacts/models/AddressParser.h"

namespace ZorivanLorix {
namespace {

struct Split {
    QString street;
    QString houseNumber;
};

// As the importer asks: the house number first, then the street of the same line, on a fresh copy.
Split parse(const QString& line, int numberPosition) {
    AddressParser parser = AddressParser::prototype();
    Split split;
    split.houseNumber = parser.houseNumber(line, numberPosition);
    split.street = parser.street(line, numberPosition);
    return split;
}

TEST(AddressParserTest, WorkedLines) {
    const struct {
        const char* line;
        int position;
        const char* street;
        const char* houseNumber;
    } cases[] = {
        {"221B Baker Street", 1, "Baker Street", "221"},
        {"10, rue de Rivoli", 1, "rue de Rivoli", "10"},
        {"12 Av. des Champs", 1, "des Champs", "12"},
        {"Flat 3, 22 Baker St.", 1, "22 Baker St", "3"},
        {"Baker Street 221", 1, "Baker Street 2", ""},
        {"5 Fifth Ave North", 1, "FifthNorth", "5"},
        {"Hauptstraße 5", 2, "Hauptstraße", "5"},
        {"Hauptstr. 12b", 2, "Hauptstr", "12"},
        {"Str Hauptweg 3", 2, "Hauptweg", "3"},
        {"Main Road 10 2nd floor", 2, "Main Road", "10"},
        {"Via Roma, 12", 2, "Via Roma", "12"},
        {"Avenida 1st 5", 2, "Avenida 1st", "1"},
        {"21st Street 5", 2, "st", "21"},
        {"12", 2, "12", ""},
        {"Unit 5/12 Smith St", 3, "Smith St", "12"},
        {"12 Smith Street 3000", 3, "Smith Street", "12"},
        {"12A Smith St", 3, "A Smith St", "12"},
        {"Main Road 10", 0, "Main Road 10", ""},
        // The letters str at the end of a word are no token; a comma at the end becomes a blank.
        {"Hauptstr 7", 2, "Hauptstr", "7"},
        {"Hauptstr,", 2, "Hauptstr", ""},
        {"Baker Street.", 1, "Baker Street", ""},
        // In style 3 a line break before the house number ends the walk.
        {"12 Smith St\r\nUnit 5", 3, "Unit", ""},
        {"12 Smith St\r\n", 3, "12 Smith St\r\n", ""},
        {"Smith Street", 3, "Smith Street", ""},
    };
    for (const auto& c : cases) {
        const Split split = parse(QString::fromUtf8(c.line), c.position);
        EXPECT_EQ(split.street, QString::fromUtf8(c.street)) << c.line;
        EXPECT_EQ(split.houseNumber, QString::fromUtf8(c.houseNumber)) << c.line;
    }
}

TEST(AddressParserTest, LinesWithoutRuleOrContentStayWhole) {
    for (int position : {0, 4, -1, 1, 2, 3}) {
        const Split empty = parse(QString(), position);
        EXPECT_EQ(empty.street, QString()) << position;
        EXPECT_EQ(empty.houseNumber, QString()) << position;
    }
    for (int position : {0, 4}) {
        const Split split = parse(QStringLiteral("  12 Baker Street  "), position);
        EXPECT_EQ(split.street, QStringLiteral("  12 Baker Street  ")) << position;
        EXPECT_EQ(split.houseNumber, QString()) << position;
    }
}

TEST(AddressParserTest, RemembersTheLastLineWhateverThePosition) {
    AddressParser parser = AddressParser::prototype();
    EXPECT_EQ(parser.houseNumber(QStringLiteral("Hauptstr. 12b"), 2), QStringLiteral("12"));
    // The same line again, with another position: the first result.
    EXPECT_EQ(parser.street(QStringLiteral("Hauptstr. 12b"), 0), QStringLiteral("Hauptstr"));
    EXPECT_EQ(parser.houseNumber(QStringLiteral("Hauptstr. 12b"), 1), QStringLiteral("12"));
    // Another line is parsed anew.
    EXPECT_EQ(parser.street(QStringLiteral("Main Road 10"), 0), QStringLiteral("Main Road 10"));
    EXPECT_EQ(parser.houseNumber(QStringLiteral("Main Road 10"), 2), QString());
    // The prototype itself never parses.
    AddressParser fresh = AddressParser::prototype();
    EXPECT_EQ(fresh.street(QStringLiteral("Hauptstr. 12b"), 2), QStringLiteral("Hauptstr"));
}

TEST(AddressParserTest, TableAndHelpers) {
    EXPECT_EQ(AddressParser::prototype().tokenCount(), 83);
    EXPECT_EQ(AddressParser::trimSeparators(QStringLiteral(u"-/ \t\u00A0Main\u00A0 -/\r\n")),
              QStringLiteral(u"Main"));
    // Line ends are trimmed only at the end.
    EXPECT_EQ(AddressParser::trimSeparators(QStringLiteral("\nMain")), QStringLiteral("\nMain"));
    EXPECT_EQ(AddressParser::numberText(7), QStringLiteral("7"));
}

} // namespace
} // namespace ZorivanLorix
