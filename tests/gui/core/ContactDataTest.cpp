// The contact record: every text is cleaned for the device's "|"-separated contacts file and escaped,
// whatever its length; the validity test; the contact element.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QStringList>

#include "gui/core/ContactData.h"

namespace ZorivanLorix {
namespace {

// Follows a text through the contact record: a setter stores it cleaned and escaped, the getter
// hands back that stored form, and toXmlElement() writes the stored forms out as child elements.
// The first test runs one table through escapeXmlText() and through two setters, so the free
// function and the record have to agree. The other tests fill their records through the setters
// alone, which means the validity test and the element are checked on cleaned text. Each test
// builds its own records and shares nothing with the others.
TEST(ContactDataTest, TextsAreCleanedAndEscapedWhateverTheirLength) {
    // 49 + 1 + 50 characters make exactly 100, with the bar at index 49. The second text is one
    // character longer, so the two lie on either side of a length of 100 and must still be treated
    // alike.
    const QString hundred = QString(49, u'a') + u'|' + QString(50, u'b');
    const QString hundredAndOne = hundred + u'c';
    // The pair \r\n turns into one blank, just as a lone \r or \n does. In the last row U+00EF
    // U+00AC U+0082 come back as "ss" and U+00E2 U+0080 U+00A0 as a single blank, so the stored
    // text is shorter than the one given.
    const struct {
        QString text;
        QString stored;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("a|b\r\nc\td"), QStringLiteral("a b c d")},
        {QStringLiteral("a\rb\nc"), QStringLiteral("a b c")},
        {QStringLiteral("&"), QStringLiteral("&amp;")},
        {QStringLiteral("'"), QStringLiteral("&#39;")},
        {QStringLiteral("<\"x\">"), QStringLiteral("&lt;&quot;x&quot;&gt;")},
        // An entity the user typed is kept as typed: its ampersand is escaped once more.
        {QStringLiteral("&amp;"), QStringLiteral("&amp;amp;")},
        {hundred, QString(hundred).replace(u'|', u' ')},
        {hundredAndOne, QString(hundredAndOne).replace(u'|', u' ')},
        {QStringLiteral("line one\nline two|with & more ") + QString(120, u'x'),
         QStringLiteral("line one line two with &amp; more ") + QString(120, u'x')},
        {QStringLiteral(u"Stra\u00EF\u00AC\u0082e\u00E2\u0080\u00A01"), QStringLiteral("Strasse 1")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeXmlText(c.text), c.stored) << c.text.toStdString();
        ContactData contact;
        contact.setStreetName(c.text);
        contact.setMobileTelephone(c.text);
        EXPECT_EQ(contact.getStreetName(), c.stored);
        EXPECT_EQ(contact.getMobileTelephone(), c.stored);
    }
}

TEST(ContactDataTest, ValidityNeedsANameOfItsOwnCountryCityAndStreet) {
    auto contact = [](const QString& name, const QString& country, const QString& city,
                      const QString& street) {
        ContactData data;
        data.setName(name);
        data.setCountryCode(country);
        data.setCityName(city);
        data.setStreetName(street);
        return data;
    };
    const QString de = QStringLiteral("DEU");
    const QString city = QStringLiteral("Berlin");
    const QString street = QStringLiteral("Hauptstr");
    const QString ann = QStringLiteral("Ann");
    // After the valid first row, most rows spoil one field. The names " - Home" and " - Work" are
    // refused only in exactly this form, so the comparison must not trim: one trailing blank turns
    // " - Work " into an accepted name. A street of blanks or of a line break counts as empty.
    const struct {
        ContactData data;
        bool valid;
    } cases[] = {
        {contact(ann, de, city, street), true},
        {contact(QString(), de, city, street), false},
        {contact(QStringLiteral(" \t "), de, city, street), false},
        {contact(QStringLiteral(" - Home"), de, city, street), false},
        {contact(QStringLiteral(" - Work"), de, city, street), false},
        // A further blank makes it a name; the address then decides.
        {contact(QStringLiteral(" - Work "), de, city, street), true},
        {contact(QStringLiteral(" - Work "), QString(), city, street), false},
        {contact(ann, QString(), city, street), false},
        {contact(ann, de, QString(), street), false},
        {contact(ann, de, city, QStringLiteral("  ")), false},
        {contact(ann, de, city, QStringLiteral("\r\n")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.data.isValid(), c.valid) << c.data.getName().toStdString();
}

TEST(ContactDataTest, ContactElementHoldsTheTwelveTextsInOrder) {
    // The element starts out null, so its tag name below can only come from toXmlElement(), which
    // sets the caller's variable.
    QDomElement element;
    ContactData().toXmlElement(element);
    EXPECT_EQ(element.tagName(), QStringLiteral("contact"));
    QStringList children;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        children << child.tagName();
        EXPECT_TRUE(child.text().isEmpty());
        // An empty field still gets a text node. text() alone could not tell that from an element
        // without children, so the node itself is checked too.
        EXPECT_TRUE(child.firstChild().isText()) << child.tagName().toStdString();
    }
    EXPECT_EQ(children, QStringList({"name", "company", "countryCode", "cityName", "cityPostal", "streetName",
                                     "houseNumber", "homeTelephone", "home2Telephone", "businessTelephone",
                                     "business2Telephone", "mobileTelephone"}));

    ContactData filled;
    filled.setName(QStringLiteral("Ann & Bob"));
    filled.setHouseNumber(QStringLiteral("12"));
    filled.toXmlElement(element);
    // The ampersand was escaped when the name was set, and the text node holds that stored form
    // literally, so reading it back gives the entity and not a bare "&".
    EXPECT_EQ(element.firstChildElement(QStringLiteral("name")).text(), QStringLiteral("Ann &amp; Bob"));
    EXPECT_EQ(element.firstChildElement(QStringLiteral("houseNumber")).text(), QStringLiteral("12"));
}

} // namespace
} // namespace ZorivanLorix
