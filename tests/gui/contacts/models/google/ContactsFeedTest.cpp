// How a web account's contacts feed becomes the geocoding queue: which entries count, where their
// addresses, numbers and company come from, and the feeds that give nothing. The reader runs on its
// own thread in the import, so it is checked here on its own, on the text alone.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "gui/contacts/models/ContactImporterGoogle.h"

namespace ZorivanLorix {
namespace {

// Builds feed texts in memory, hands each to readContactsFeed and compares the ContactsFeed it
// returns with what is expected. The small helpers put the markup together, and lines turns the
// returned queue into strings, so a whole queue is compared at once, order included. Besides the
// queue, the tests check withoutAddress, the count of entries that gave no address, and refused,
// which tells a feed turned down by a rule from one that merely gave nothing. No state passes from
// one feed to the next.
const char kRel[] = "http://schemas.google.com/g/2005#";

// The entries go in as raw markup, neither escaped nor checked, so a test can also pass nested
// elements, stray spacing or nothing. The root declares the gd prefix that phone and address rely
// on.
QByteArray feed(const QByteArray& entries) {
    return "<?xml version='1.0' encoding='UTF-8'?><feed xmlns='http://www.w3.org/2005/Atom' "
           "xmlns:gd='http://schemas.google.com/g/2005'><title>Contacts</title>" +
           entries + "</feed>";
}

// The kind is kRel followed by a plain word such as work, home or mobile; the value is inserted
// unescaped.
QByteArray phone(const char* rel, const char* value) {
    return QByteArray("<gd:phoneNumber rel='") + kRel + rel + "'>" + value + "</gd:phoneNumber>";
}

// The attributes are raw text with their own quotes, as in label='Office'. An empty string gives
// an address without kind or label, whose queue entry then carries the contact's bare name.
QByteArray address(const char* attributes, const char* formatted) {
    return QByteArray("<gd:structuredPostalAddress ") + attributes + "><gd:formattedAddress>" + formatted +
           "</gd:formattedAddress></gd:structuredPostalAddress>";
}

// One line per queued address: name|address|company|home|home2|work|work2|mobile.
QStringList lines(const ContactsFeed& read) {
    QStringList result;
    // Empty fields keep their place, so each line has seven bars: Bob with only an address reads
    // "Bob|4 Lane, Rome||||||". A number that landed in the wrong field would therefore show.
    for (const GeocodeEntry& e : read.queue)
        result << QStringList{e.name,
                              e.formattedAddress,
                              e.company,
                              e.homeTelephone,
                              e.home2Telephone,
                              e.businessTelephone,
                              e.business2Telephone,
                              e.mobileTelephone}
                      .join(u'|');
    return result;
}

TEST(ContactsFeedTest, EntriesBecomeTheQueueInFeedOrderAndTheRestAreCounted) {
    // Ann has more numbers than an entry can hold: the first two of work and home and the first
    // mobile are kept, while W3, H3 and M2 are dropped. Her two addresses give two queue entries
    // with the same numbers, told apart by the suffix Home or Work.
    const QByteArray ann =
        "<entry><title>Ann</title><gd:organization><gd:orgName>Acme</gd:orgName></gd:organization>" +
        phone("work", "W1") + phone("home", "H1") + phone("work", "W2") + phone("mobile", "M1") +
        phone("work", "W3") + phone("home", "H2") + phone("home", "H3") + phone("mobile", "M2") +
        address(("rel='" + QByteArray(kRel) + "home'").constData(), "1 Hill Road, Leeds") +
        address(("rel='" + QByteArray(kRel) + "work'").constData(), "2 Main Street, Berlin") + "</entry>";
    const QByteArray bob = "<entry><title>Bob</title>" + address("label='Office'", "3 Quay, Paris") +
                           address("", "4 Lane, Rome") + "</entry>";
    const struct {
        const char* what;
        // The whole document rather than just its entries, so that a row can change the root or
        // cut off the end. In the row cut by three characters Bob's entry is complete, yet nothing
        // of it may be queued: a feed that breaks off gives no partial result.
        QByteArray text;
        QStringList queue;
        // Counts entries, not addresses. An entry without a title is counted here even if it has
        // an address, so Carl without an address and the nameless entry in Oslo make 2.
        int withoutAddress;
    } feeds[] = {
        {"numbers, company and the address kinds",
         feed(ann + bob),
         {"Ann - Home|1 Hill Road, Leeds|Acme|H1|H2|W1|W2|M1",
          "Ann - Work|2 Main Street, Berlin|Acme|H1|H2|W1|W2|M1", "Bob - Office|3 Quay, Paris||||||",
          "Bob|4 Lane, Rome||||||"},
         0},
        {"entries without a title or an address are counted",
         feed("<entry><title>Carl</title></entry>" + bob + "<entry>" + address("", "5 Row, Oslo") +
              "</entry>"),
         {"Bob - Office|3 Quay, Paris||||||", "Bob|4 Lane, Rome||||||"},
         2},
        {"an entry below another element counts too",
         feed("<group><entry><title>Dora</title>" + address("", "6 Way, Bern") + "</entry></group>"),
         {"Dora|6 Way, Bern||||||"},
         0},
        {"an empty feed", feed(""), {}, 0},
        {"another root", "<entries>" + bob + "</entries>", {}, 0},
        {"not well-formed", feed(bob).chopped(3), {}, 0},
        {"nested past the limit",
         feed(QByteArray("<a>").repeated(100) + bob + QByteArray("</a>").repeated(100)),
         {},
         0},
    };
    for (const auto& c : feeds) {
        SCOPED_TRACE(c.what);
        const ContactsFeed read = readContactsFeed(c.text);
        EXPECT_EQ(lines(read), c.queue);
        EXPECT_EQ(read.withoutAddress, c.withoutAddress);
    }
}

// A value is the first node within its element as the feed's tree shows it, spacing-only texts left
// out; the title, the organisation with its name and the formatted address are the first of their
// name right below their parent, the numbers and addresses every one within the entry, and an entry
// within another counts for both, the outer one first.
TEST(ContactsFeedTest, ValuesAreTheFirstNodeOfTheirElementAsTheFeedsTreeShowsIt) {
    const QByteArray at = address("", "1 Road");
    // Values are not trimmed: spacing around Ann stays in her name. Only a text made up wholly of
    // spacing is passed over, so in "  <!--note-->Ann" the comment is the first node and the name
    // becomes "note". Character data counts even when blank or empty, and an element in first
    // place gives an empty value, as <b>Dora</b>Eve shows.
    const struct {
        const char* what;
        QByteArray entries;
        // An address element is queued even if no formatted address lies right below it; its
        // address field is then empty, as in "Ann|||H1||||". An address inside another follows the
        // outer one, although the outer one's text comes later in the feed.
        QStringList queue;
        // An empty title still is a title, so its entry is queued with an empty name. A title
        // deeper down is none, and that entry is counted here despite its address.
        int withoutAddress;
    } feeds[] = {
        {"spacing around the values of a written-out feed",
         "\n <entry>\n  <title>\n   Ann \n  </title>\n  <gd:organization>\n   <gd:orgName>Acme</gd:orgName>\n"
         "  </gd:organization>\n  " +
             phone("mobile", " M1 ") +
             "\n  <gd:structuredPostalAddress>\n   <gd:formattedAddress>1 Road</gd:formattedAddress>\n"
             "  </gd:structuredPostalAddress>\n </entry>\n",
         {"\n   Ann \n  |1 Road|Acme||||| M1 "},
         0},
        {"texts of other spacing are left out too, character data is kept",
         "<entry><title>\xc2\xa0\xe2\x80\x83<!--nb--></title>" + at +
             "</entry><entry><title><![CDATA[ ]]>Bob</title>" + at +
             "</entry><entry><title><![CDATA[]]>Carl</title>" + at + "</entry>",
         {"nb|1 Road||||||", " |1 Road||||||", "|1 Road||||||"},
         0},
        {"a comment, a processing instruction or an element before the text",
         "<entry><title>  <!--note-->Ann</title>" + at + "</entry><entry><title><?pi Bob?>Carl</title>" + at +
             "</entry><entry><title><b>Dora</b>Eve</title>" + at + "</entry>",
         {"note|1 Road||||||", "Bob|1 Road||||||", "|1 Road||||||"},
         0},
        {"character data, references and an empty title",
         "<entry><title><![CDATA[A & B]]></title>" + at + "</entry><entry><title>C &amp; D&#33;</title>" +
             at + "</entry><entry><title/>" + at + "</entry>",
         {"A & B|1 Road||||||", "C & D!|1 Road||||||", "|1 Road||||||"},
         0},
        {"a title deeper down is none, the second title is not read",
         "<entry><group><title>Ann</title></group>" + at +
             "</entry><entry><title>Bob</title><title>Carl</title>" + at + "</entry>",
         {"Bob|1 Road||||||"},
         1},
        {"only the first organisation's own first name counts",
         "<entry><title>Ann</title><gd:organization><x><gd:orgName>Deep</gd:orgName></x></gd:organization>"
         "<gd:organization><gd:orgName>Second</gd:orgName></gd:organization>" +
             at +
             "</entry><entry><title>Bob</title><gd:organization><gd:orgName>One</gd:orgName>"
             "<gd:orgName>Two</gd:orgName></gd:organization>" +
             at + "</entry>",
         {"Ann|1 Road||||||", "Bob|1 Road|One|||||"},
         0},
        {"numbers and addresses anywhere within the entry, the formatted address right below its own",
         "<entry><title>Ann</title><x>" + phone("home", "H1") +
             "</x><gd:structuredPostalAddress><x><gd:formattedAddress>Deep</gd:formattedAddress></x>"
             "</gd:structuredPostalAddress><y>" +
             address("label='Inner'", "2 Lane") + "</y></entry>",
         {"Ann|||H1||||", "Ann - Inner|2 Lane||H1||||"},
         0},
        {"an address within an address",
         "<entry><title>Ann</title><gd:structuredPostalAddress label='Out'>" +
             address("label='In'", "2 Lane") +
             "<gd:formattedAddress>1 Road</gd:formattedAddress></gd:structuredPostalAddress></entry>",
         {"Ann - Out|1 Road||||||", "Ann - In|2 Lane||||||"},
         0},
        {"an entry within an entry",
         "<entry><title>Out</title>" + phone("mobile", "M1") + "<entry><title>In</title>" +
             phone("work", "W1") + address("", "2 Lane") + "</entry>" + at +
             "</entry><entry><title>Next</title>" + at + "</entry>",
         {"Out|2 Lane||||W1||M1", "Out|1 Road||||W1||M1", "In|2 Lane||||W1||", "Next|1 Road||||||"},
         0},
        {"an entry within an entry that has no address of its own",
         "<entry><title>Out</title><entry><title>In</title></entry>" + at + "</entry>",
         {"Out|1 Road||||||"},
         1},
    };
    // In the nested case Out owns all that In holds: 2 Lane is queued first for Out with W1 and
    // M1, then 1 Road for Out, and only then 2 Lane again for In, with W1 alone. Out's addresses
    // are thus complete before In's begin.
    for (const auto& c : feeds) {
        SCOPED_TRACE(c.what);
        const ContactsFeed read = readContactsFeed(feed(c.entries));
        EXPECT_EQ(lines(read), c.queue);
        EXPECT_EQ(read.withoutAddress, c.withoutAddress);
    }
}

TEST(ContactsFeedTest, ALargeFeedKeepsEveryAddressInOrder) {
    // Addresses at the first, a middle and the last of many entries.
    const int count = 20000;
    QByteArray entries;
    QStringList expected;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "Contact " + QByteArray::number(i);
        // Every entry gets its own index as its number, so a queued address that picked up a
        // neighbour's number would fail the comparison.
        entries += "<entry><title>" + name + "</title>" + phone("mobile", QByteArray::number(i).constData());
        // With 20000 entries these are 0, 10000 and 19999, which leaves 19997 without an address.
        if (i == 0 || i == count / 2 || i == count - 1) {
            const QByteArray where = QByteArray::number(i) + " High Street";
            entries += address("", where.constData());
            expected << QString::fromLatin1(name + "|" + where + "||||||" + QByteArray::number(i));
        }
        entries += "</entry>";
    }
    const ContactsFeed read = readContactsFeed(feed(entries));
    EXPECT_EQ(lines(read), expected);
    EXPECT_EQ(read.withoutAddress, count - 3);
}

// A feed is read in the encoding of one byte per character its declaration names; one the guard refuses
// for a limit or a rule says so, which one that is no XML does not.
TEST(ContactsFeedTest, AFeedIsReadInItsOneByteEncodingAndARefusedOneSaysSo) {
    // The bytes fc, df and f6 are ü, ß and ö in ISO-8859-1. The street is split into two literals
    // because a hex escape takes every hex digit after it, and the e following df would be read as
    // part of it.
    const QByteArray entry = "<entry><title>M\xfcller</title>" +
                             address("", "Stra\xdf"
                                         "e 1, K\xf6ln") +
                             "</entry>";
    // Written out instead of calling feed, whose declaration says UTF-8.
    const QByteArray latin1 =
        "<?xml version='1.0' encoding='ISO-8859-1'?><feed xmlns:gd='g'>" + entry + "</feed>";
    const struct {
        const char* what;
        QByteArray text;
        QStringList queue;
        // The queue is empty for a refused feed and for a broken one, so only this flag separates
        // them. The import depends on it: a refused feed ends with CG2047, one cut short with
        // CG2023.
        bool refused;
    } rows[] = {
        {"in ISO-8859-1", latin1, {QString::fromUtf8("Müller|Straße 1, Köln||||||")}, false},
        {"in UTF-7", "<?xml version='1.0' encoding='UTF-7'?><feed/>", {}, true},
        {"nested past the limit",
         feed(QByteArray("<a>").repeated(70) + QByteArray("</a>").repeated(70)),
         {},
         true},
        {"with a document type", "<!DOCTYPE feed []>" + feed(QByteArray()), {}, true},
        {"no XML", "<feed><entry>", {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const ContactsFeed read = readContactsFeed(row.text);
        EXPECT_EQ(lines(read), row.queue);
        EXPECT_EQ(read.refused, row.refused);
    }
}

} // namespace
} // namespace ZorivanLorix
