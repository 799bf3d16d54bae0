#include "gui/contacts/models/ContactsFeed.h"

#include <QXmlStreamReader>
#include <cstddef>
#include <deque>

#include "gui/core/GuardedXml.h"
#include "gui/core/TextXmlReader.h"

namespace ZorivanLorix {

namespace {

// The feed is read in one stream pass, not as a document tree: a feed of a hundred thousand entries
// made a tree of some 600,000 nodes, hundreds of megabytes, for the few dozen addresses the import
// takes from it. What the tree gave stays as it was: an entry's title is its first child element of that
// name, its company the first name right below its first organisation, every number and every address
// within it counts (those of an entry within it too), an address's text is its first formatted address
// right below it, and a value is the first node within its element as the tree holds it (a text, not
// one of spacing only, a character data section's, a comment's or a processing instruction's; nothing
// when an element comes first).

struct Number {
    QString rel;
    QString value;
};

struct Address {
    QString rel;
    QString label;
    QString formatted;
    int depth = 0;
    bool formattedSeen = false;
};

struct Entry {
    int depth = 0;
    bool titleSeen = false;
    QString title;
    bool organisationSeen = false;
    int organisationDepth = 0; // while the first organisation is open
    bool orgNameSeen = false;
    QString company;
    std::vector<Number> numbers;
    std::vector<Address> addresses;
    std::vector<std::size_t> openAddresses;
};

// Queues the entry's postal addresses; false for an entry without a title or an address.
bool queueEntry(const Entry& entry, std::vector<GeocodeEntry>& queue) {
    if (!entry.titleSeen || entry.addresses.empty())
        return false;
    GeocodeEntry found;
    found.company = entry.company;
    for (const Number& number : entry.numbers) {
        if (number.rel.contains(QLatin1String("#mobile")) && found.mobileTelephone.isEmpty())
            found.mobileTelephone = number.value;
        if (number.rel.contains(QLatin1String("#home"))) {
            if (found.homeTelephone.isEmpty())
                found.homeTelephone = number.value;
            else if (found.home2Telephone.isEmpty())
                found.home2Telephone = number.value;
        }
        if (number.rel.contains(QLatin1String("#work"))) {
            if (found.businessTelephone.isEmpty())
                found.businessTelephone = number.value;
            else if (found.business2Telephone.isEmpty())
                found.business2Telephone = number.value;
        }
    }
    for (const Address& address : entry.addresses) {
        GeocodeEntry queued = found;
        queued.name = entry.title;
        if (address.rel.contains(QLatin1String("#home")))
            queued.name += QLatin1String(" - Home");
        else if (address.rel.contains(QLatin1String("#work")))
            queued.name += QLatin1String(" - Work");
        else if (!address.label.isEmpty())
            queued.name += QLatin1String(" - ") + address.label;
        queued.formattedAddress = address.formatted;
        queue.push_back(queued);
    }
    return true;
}

class FeedReader {
public:
    explicit FeedReader(const QByteArray& text) : m_reader(text) {
        // As the tree's parser read it: prefixes are plain parts of the names.
        m_reader.setNamespaceProcessing(false);
    }

    // False when the text does not parse or its root is no "feed".
    bool read(ContactsFeed& feed) {
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::StartElement:
                firstNode(QString());
                if (++m_depth == 1 && m_reader.qualifiedName() != QLatin1String("feed"))
                    return false;
                startElement();
                break;
            case QXmlStreamReader::EndElement:
                firstNode(QString());
                endElement(feed);
                --m_depth;
                break;
            case QXmlStreamReader::Characters:
                // The tree keeps no text of spacing only, but every character data section.
                if (m_reader.isCDATA() || (!m_reader.isWhitespace() && !m_reader.text().trimmed().isEmpty()))
                    firstNode(m_reader.text().toString());
                break;
            case QXmlStreamReader::Comment:
                firstNode(m_reader.text().toString());
                break;
            case QXmlStreamReader::ProcessingInstruction:
                firstNode(m_reader.processingInstructionData().toString());
                break;
            case QXmlStreamReader::EntityReference:
                firstNode(QString());
                break;
            default:
                break;
            }
        }
        return !m_reader.hasError();
    }

private:
    // The first node within the element that started last: its value goes where that element's is
    // waited for.
    void firstNode(const QString& value) {
        for (QString* target : m_waiting)
            *target = value;
        m_waiting.clear();
    }

    void startElement() {
        const QStringView name = m_reader.qualifiedName();
        for (const std::size_t open : m_open)
            startWithin(m_entries[open], name);
        if (name == QLatin1String("entry") && m_depth > 1) {
            m_entries.push_back(Entry());
            m_entries.back().depth = m_depth;
            m_open.push_back(m_entries.size() - 1);
        }
    }

    // What an element within an open entry is to it.
    void startWithin(Entry& entry, QStringView name) {
        if (m_depth == entry.depth + 1 && name == QLatin1String("title") && !entry.titleSeen) {
            entry.titleSeen = true;
            m_waiting.push_back(&entry.title);
        } else if (m_depth == entry.depth + 1 && name == QLatin1String("gd:organization") &&
                   !entry.organisationSeen) {
            entry.organisationSeen = true;
            entry.organisationDepth = m_depth;
        } else if (entry.organisationDepth && m_depth == entry.organisationDepth + 1 &&
                   name == QLatin1String("gd:orgName") && !entry.orgNameSeen) {
            entry.orgNameSeen = true;
            m_waiting.push_back(&entry.company);
        } else if (name == QLatin1String("gd:phoneNumber")) {
            entry.numbers.push_back(
                {m_reader.attributes().value(QLatin1String("rel")).toString(), QString()});
            m_waiting.push_back(&entry.numbers.back().value);
        } else if (name == QLatin1String("gd:structuredPostalAddress")) {
            const QXmlStreamAttributes attributes = m_reader.attributes();
            Address address;
            address.rel = attributes.value(QLatin1String("rel")).toString();
            address.label = attributes.value(QLatin1String("label")).toString();
            address.depth = m_depth;
            entry.addresses.push_back(address);
            entry.openAddresses.push_back(entry.addresses.size() - 1);
        } else if (name == QLatin1String("gd:formattedAddress") && !entry.openAddresses.empty()) {
            Address& parent = entry.addresses[entry.openAddresses.back()];
            if (m_depth == parent.depth + 1 && !parent.formattedSeen) {
                parent.formattedSeen = true;
                m_waiting.push_back(&parent.formatted);
            }
        }
    }

    void endElement(ContactsFeed& feed) {
        for (const std::size_t open : m_open) {
            Entry& entry = m_entries[open];
            if (entry.organisationDepth == m_depth)
                entry.organisationDepth = 0;
            if (!entry.openAddresses.empty() && entry.addresses[entry.openAddresses.back()].depth == m_depth)
                entry.openAddresses.pop_back();
        }
        if (m_open.empty() || m_entries[m_open.back()].depth != m_depth)
            return;
        m_open.pop_back();
        // An entry within another is queued after the one it stands in, as the tree's order has it.
        if (!m_open.empty())
            return;
        for (const Entry& entry : m_entries) {
            if (!queueEntry(entry, feed.queue))
                ++feed.withoutAddress;
        }
        m_entries.clear();
    }

    TextXmlReader m_reader;
    int m_depth = 0;
    // The entries since the outermost one that is open began, in the order they began.
    std::deque<Entry> m_entries;
    std::vector<std::size_t> m_open;
    std::vector<QString*> m_waiting;
};

} // namespace

ContactsFeed readContactsFeed(const QByteArray& text) {
    ContactsFeed feed;
    QByteArray readerText;
    if (!xmlWithinLimits(text, XmlKind::Contacts, nullptr, &readerText)) {
        feed.refused = true;
        return feed;
    }
    FeedReader reader(readerText);
    return reader.read(feed) ? feed : ContactsFeed();
}

} // namespace ZorivanLorix
