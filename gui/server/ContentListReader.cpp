#include "gui/server/ContentListReader.h"

#include <QStringView>
#include <QXmlStreamReader>
#include <iterator>

#include "gui/core/BoundedText.h"
#include "gui/core/GuardedXml.h"
#include "gui/core/TextXmlReader.h"

namespace ZorivanLorix {

namespace {
using Token = QXmlStreamReader::TokenType;

// A node as a document tree keeps it: a run of white space alone is none, a character section always is.
bool isTreeText(const QXmlStreamReader& reader) {
    return reader.isCDATA() || !reader.isWhitespace();
}

// The answer's tokens, the text handed to the reader through a device (decoded whole, a 15 MB answer
// would first become 30 MB of characters, and the reading take twice as long). The status is taken
// here from every token, whichever reader reads it: the result code is the first node of the root's
// first element's first element, and the server time the whole text of the first "serverTime" element
// in the root's first element, when that is an element. Either may be the content list itself.
class AnswerStream {
public:
    explicit AnswerStream(const QByteArray& text) : m_reader(text), m_limits(XmlKind::ServerAnswer) {
        m_reader.setNamespaceProcessing(false);
    }

    Token next() {
        const Token token = m_reader.readNext();
        takeStatus(token);
        // The limits are held as the answer is read: a document past one ends as one that is no XML.
        QString error;
        if (token == QXmlStreamReader::StartElement && !m_limits.startElement(m_reader, m_depth, &error)) {
            m_refused = true;
            m_reader.raiseError(error);
            return QXmlStreamReader::Invalid;
        }
        return token;
    }
    QXmlStreamReader& reader() { return m_reader; }
    bool failed() const { return m_reader.hasError(); }
    // Ended by a limit of the answer, not by the XML.
    bool refused() const { return m_refused; }

    QString resultCode;
    QString serverTime;

private:
    void takeStatus(Token token) {
        if (token == QXmlStreamReader::StartElement)
            ++m_depth;
        const bool node = token == QXmlStreamReader::StartElement || token == QXmlStreamReader::Comment ||
                          token == QXmlStreamReader::ProcessingInstruction ||
                          (token == QXmlStreamReader::Characters && isTreeText(m_reader));
        if (m_depth == 1 && token == QXmlStreamReader::StartElement) {
            m_chain = 0; // the root: its first node is awaited
        } else if (m_chain >= 0 && token == QXmlStreamReader::EndElement) {
            m_chain = -1; // an element of the chain without a first node
        } else if (m_chain >= 0 && node) {
            if (m_chain == 0)
                m_inStatus = token == QXmlStreamReader::StartElement;
            if (m_chain == 2)
                resultCode = nodeValue(token);
            m_chain = token == QXmlStreamReader::StartElement && m_chain < 2 ? m_chain + 1 : -1;
        }
        if (m_inStatus)
            takeServerTime(token);
        if (token == QXmlStreamReader::EndElement)
            --m_depth;
    }

    void takeServerTime(Token token) {
        if (m_timeOpen) {
            if (token == QXmlStreamReader::Characters && isTreeText(m_reader))
                serverTime += m_reader.text();
            m_timeOpen = !(token == QXmlStreamReader::EndElement && m_depth == 3);
            m_timeTaken = m_timeTaken || !m_timeOpen;
        } else if (!m_timeTaken && token == QXmlStreamReader::StartElement && m_depth == 3 &&
                   m_reader.qualifiedName() == QLatin1String("serverTime")) {
            m_timeOpen = true;
        }
        m_inStatus = !(token == QXmlStreamReader::EndElement && m_depth == 2);
    }

    // A node's value as a tree gives it: an element has none.
    QString nodeValue(Token token) const {
        switch (token) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
            return m_reader.text().toString();
        case QXmlStreamReader::ProcessingInstruction:
            return m_reader.processingInstructionData().toString();
        default:
            return QString();
        }
    }

    TextXmlReader m_reader;
    XmlLimitCheck m_limits;
    int m_depth = 0;
    int m_chain = -1; // how far down the root's first nodes the result code's node is awaited
    bool m_inStatus = false;
    bool m_timeOpen = false;
    bool m_timeTaken = false;
    bool m_refused = false;
};

// Reads the element the stream stands on to its end.
void skip(AnswerStream& s) {
    for (int depth = 1; depth > 0 && !s.failed();) {
        const Token token = s.next();
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
}

// The whole text below the element the stream stands on, read to its end.
QString wholeText(AnswerStream& s) {
    QString text;
    for (int depth = 1; depth > 0 && !s.failed();) {
        switch (s.next()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (isTreeText(s.reader()))
                text += s.reader().text();
            break;
        default:
            break;
        }
    }
    return text;
}

// Reads the children of the element the stream stands on, to its end: `element` for each child element
// with its name (it reads the child to its end), `other` for each other node a tree keeps.
template <typename Element, typename Other> void readChildren(AnswerStream& s, Element element, Other other) {
    while (!s.failed()) {
        switch (s.next()) {
        case QXmlStreamReader::StartElement:
            element(s.reader().qualifiedName());
            break;
        case QXmlStreamReader::EndElement:
            return;
        case QXmlStreamReader::Characters:
            if (isTreeText(s.reader()))
                other();
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            other();
            break;
        default:
            break;
        }
    }
}

// Where a list stands among its container's children: it starts at the first element of its kind (or at
// the first node when it has no kind, and only if that is an element) and ends at the first node after
// that is no element.
class ListWalk {
public:
    explicit ListWalk(const char* kind = nullptr) : m_kind(kind) {}
    bool takes(QStringView name) {
        m_started = m_started || (!m_ended && (!m_kind || name == QLatin1String(m_kind)));
        return m_started && !m_ended;
    }
    void otherNode() { m_ended = m_ended || m_started || !m_kind; }

private:
    const char* m_kind;
    bool m_started = false;
    bool m_ended = false;
};

// Reads the list below the element the stream stands on: `entry` reads each of its elements.
template <typename Entry> void readList(AnswerStream& s, const char* kind, Entry entry) {
    ListWalk walk(kind);
    readChildren(
        s,
        [&](QStringView name) {
            if (walk.takes(name))
                entry();
            else
                skip(s);
        },
        [&] { walk.otherNode(); });
}

template <typename Record> struct TextField {
    const char* tag;
    QString Record::*member;
};

// The first element of each name among a record's children counts: `taken` has a bit per field.
template <typename Record, std::size_t N>
QString* fieldToTake(Record& record, const TextField<Record> (&fields)[N], QStringView name, quint32& taken) {
    static_assert(N <= 32, "a bit per field");
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(fields[i].tag)) {
            if (taken & (1u << i))
                return nullptr;
            taken |= 1u << i;
            return &(record.*fields[i].member);
        }
    }
    return nullptr;
}

// Reads a record's text fields; `child` is offered every other child element and returns whether it read
// it.
template <typename Record, std::size_t N, typename Child>
void readRecord(AnswerStream& s, Record& record, const TextField<Record> (&fields)[N], Child child) {
    quint32 taken = 0;
    readChildren(
        s,
        [&](QStringView name) {
            if (QString* field = fieldToTake(record, fields, name, taken))
                *field = wholeText(s);
            else if (!child(name))
                skip(s);
        },
        [] {});
}

// Whether `name` is the first child of that name: `taken` holds the names seen, a bit each.
bool firstOf(QStringView name, const char* tag, quint32 bit, quint32& taken) {
    if (name != QLatin1String(tag) || (taken & bit))
        return false;
    taken |= bit;
    return true;
}

DownloadPackage_T readPackage(AnswerStream& s) {
    static const TextField<DownloadPackage_T> fields[] = {
        {"id", &DownloadPackage_T::id},
        {"name", &DownloadPackage_T::name},
        {"description", &DownloadPackage_T::description},
        {"required", &DownloadPackage_T::required},
        {"fileSize", &DownloadPackage_T::fileSize},
        {"fileSizeUncompressed", &DownloadPackage_T::fileSizeUncompressed},
        {"installXML", &DownloadPackage_T::installXML},
    };
    DownloadPackage_T package;
    readRecord(s, package, fields, [](QStringView) { return false; });
    // What the window shows is cut where it is read; ids, sizes and the install description pass whole.
    package.name = boundedText(ShownText::Name, package.name);
    package.description = boundedText(ShownText::Description, package.description);
    return package;
}

ContentItem readContentItem(AnswerStream& s) {
    static const TextField<ContentItem> fields[] = {
        {"id", &ContentItem::id},
        {"name", &ContentItem::name},
        {"description", &ContentItem::description},
        {"price", &ContentItem::price},
        {"currency", &ContentItem::currency},
        {"contentVersion", &ContentItem::contentVersion},
        {"displayVersion", &ContentItem::displayVersion},
        {"purchased", &ContentItem::purchased},
        {"map", &ContentItem::map},
        {"subscription", &ContentItem::subscription},
        {"clientType", &ContentItem::clientType},
        {"minClientVersion", &ContentItem::minClientVersion},
        {"maxClientVersion", &ContentItem::maxClientVersion},
        {"purchaseDate", &ContentItem::purchaseDate},
        {"subscriptionEndDate", &ContentItem::subscriptionEndDate},
        {"eolDate", &ContentItem::eolDate},
        {"releaseDate", &ContentItem::releaseDate},
        {"releaseNotes", &ContentItem::releaseNotes},
        {"installNotes", &ContentItem::installNotes},
        {"upgradeProduct", &ContentItem::upgradeProduct},
        {"mappingInfo", &ContentItem::mappingInfo},
    };
    ContentItem item;
    quint32 lists = 0;
    readRecord(s, item, fields, [&](QStringView name) {
        if (firstOf(name, "productKeys", 1, lists))
            readList(s, "productKey", [&] { item.productKeys.append(wholeText(s)); });
        else if (firstOf(name, "downloadPackages", 2, lists))
            readList(s, "downloadPackage", [&] { item.downloadPackages.append(readPackage(s)); });
        else
            return false;
        return true;
    });
    // What the window shows is cut where it is read. The notes pass whole: the notes boxes show them up to
    // a cap of their own (boundedNotes). Categories and groups are not shown.
    item.name = boundedText(ShownText::Name, item.name);
    item.description = boundedText(ShownText::Description, item.description);
    item.displayVersion = boundedText(ShownText::Version, item.displayVersion);
    item.subscriptionEndDate = boundedText(ShownText::Value, item.subscriptionEndDate);
    return item;
}

// A category's ids run from its first "contentItemID" over the elements that follow, whatever their
// name: an element may be both an id and one of its fields.
CategoryItem readCategory(AnswerStream& s) {
    static const TextField<CategoryItem> fields[] = {
        {"id", &CategoryItem::id},
        {"name", &CategoryItem::name},
        {"description", &CategoryItem::description},
    };
    CategoryItem category;
    quint32 taken = 0;
    ListWalk ids("contentItemID");
    readChildren(
        s,
        [&](QStringView name) {
            QString* field = fieldToTake(category, fields, name, taken);
            const bool listed = ids.takes(name);
            if (!field && !listed) {
                skip(s);
                return;
            }
            const QString text = wholeText(s);
            if (field)
                *field = text;
            if (listed)
                category.contentItemIDs.append(text);
        },
        [&] { ids.otherNode(); });
    return category;
}

AdditionalContentItem readAdditionalItem(AnswerStream& s) {
    static const TextField<AdditionalContentItem> fields[] = {{"id", &AdditionalContentItem::id}};
    AdditionalContentItem item;
    quint32 parts = 0;
    readRecord(s, item, fields, [&](QStringView name) {
        if (firstOf(name, "contentItem", 1, parts))
            item.contentItem = readContentItem(s);
        else if (firstOf(name, "dependencies", 2, parts))
            readList(s, nullptr, [&] { item.dependencies.append(wholeText(s)); });
        else
            return false;
        return true;
    });
    return item;
}

AdditionalContentGroup readGroup(AnswerStream& s) {
    static const TextField<AdditionalContentGroup> fields[] = {
        {"name", &AdditionalContentGroup::name},
        {"description", &AdditionalContentGroup::description},
        {"amount", &AdditionalContentGroup::amount},
        {"parentContentItemID", &AdditionalContentGroup::parentContentItemID},
        {"additionalContentTag", &AdditionalContentGroup::additionalContentTag},
        {"registrationItemID", &AdditionalContentGroup::registrationItemID},
    };
    AdditionalContentGroup group;
    quint32 lists = 0;
    readRecord(s, group, fields, [&](QStringView name) {
        if (!firstOf(name, "additionalContentItems", 1, lists))
            return false;
        readList(s, "additionalContentItem", [&] { group.items.append(readAdditionalItem(s)); });
        return true;
    });
    return group;
}

void readContentList(AnswerStream& s, ContentListResult& result) {
    quint32 lists = 0;
    readChildren(
        s,
        [&](QStringView name) {
            if (firstOf(name, "contentItems", 1, lists))
                readList(s, "contentItem", [&] { result.items.append(readContentItem(s)); });
            else if (firstOf(name, "categoryItems", 2, lists))
                readList(s, "categoryItem", [&] { result.categories.append(readCategory(s)); });
            else if (firstOf(name, "additionalContent", 4, lists))
                readList(s, "additionalContentGroup",
                         [&] { result.additionalContentGroups.append(readGroup(s)); });
            else
                skip(s);
        },
        [] {});
}
} // namespace

ContentListReading readContentListAnswer(const QByteArray& text, ContentListResult& result, QString* error) {
    QByteArray readerText;
    const XmlOutcome admitted = XmlLimitCheck(XmlKind::ServerAnswer).admits(text, readerText, error);
    if (admitted != XmlOutcome::Read)
        return admitted == XmlOutcome::Refused ? ContentListReading::Refused : ContentListReading::Malformed;
    AnswerStream s(readerText);
    ContentListResult read;
    bool otherRoot = false;
    while (!s.failed() && !s.reader().atEnd()) {
        if (s.next() != QXmlStreamReader::StartElement)
            continue;
        // The root; a second one is the reader's error.
        if (s.reader().qualifiedName() != QLatin1String("updateResponse")) {
            otherRoot = true;
            skip(s);
            continue;
        }
        quint32 lists = 0;
        readChildren(
            s,
            [&](QStringView name) {
                if (firstOf(name, "contentList", 1, lists))
                    readContentList(s, read);
                else
                    skip(s);
            },
            [] {});
    }
    if (s.failed()) {
        if (error)
            *error = s.reader().errorString();
        return s.refused() ? ContentListReading::Refused : ContentListReading::Malformed;
    }
    if (otherRoot)
        return ContentListReading::OtherRoot;
    read.resultCode = s.resultCode;
    read.serverTime = s.serverTime;
    result = std::move(read);
    return ContentListReading::Read;
}

} // namespace ZorivanLorix
