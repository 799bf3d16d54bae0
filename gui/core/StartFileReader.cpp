/*
 * Turns the command line's path into an action, a URL and extra parameters. Construction only
 * stores the path and fills the name table, so the getters give defaults until parse runs. parse
 * looks at the suffix first: a transfer file is recognised by name alone and not read here, while
 * a start document must be read, parsed and have the right root tag before any field changes.
 */
#include "gui/core/StartFileReader.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>

#include "gui/core/GuardedXml.h"
#include "gui/core/OutsideFile.h"

namespace ZorivanLorix {

namespace {
bool isTransferSuffix(const QString& suffix) {
    const QString lower = suffix.toLower();
    return lower == QLatin1String("lorixroute") || lower == QLatin1String("lorixcontact");
}

// A missing child gives a null element, whose text is empty, so callers need no check of their
// own, even when parent itself is null.
QString childText(const QDomElement& parent, const QString& name) {
    return parent.firstChildElement(name).text();
}
} // namespace

StartFileReader* StartFileReader::instance(const QString& path) {
    static StartFileReader* reader = new StartFileReader(path);
    return reader;
}

StartFileReader::StartFileReader(const QString& path) : m_path(path) {
    m_actionNames[QStringLiteral("MAIN")] = Main;
    m_actionNames[QStringLiteral("SHOP")] = Shop;
    m_actionNames[QStringLiteral("DOWNLOAD")] = Download;
    m_actionNames[QStringLiteral("DRF")] = Drf;
}

void StartFileReader::parse() {
    if (m_path.isEmpty())
        return;
    const QFileInfo info(m_path);
    if (isTransferSuffix(info.completeSuffix()) || isTransferSuffix(info.suffix())) {
        m_action = TransferFile;
        return;
    }
    // Whatever the command line names: a FIFO, a device or a file larger than any start document is no
    // start document, and is never waited for or read.
    QByteArray text;
    if (!OutsideFile::openPcFile(m_path, OutsideKind::StartDocument).readAll(text))
        return;
    QDomDocument document;
    if (!readGuardedXml(text, XmlKind::StartDocument, document))
        return;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("lorixStart"))
        return;
    m_parameters.clear();
    const QDomElement action = root.firstChildElement(QStringLiteral("action"));
    const auto name = m_actionNames.find(childText(action, QStringLiteral("name")).trimmed());
    // The lookup is case-sensitive: "SHOP" gives Shop, while "shop", an unknown name or a missing
    // one gives Main.
    m_action = name == m_actionNames.end() ? Main : name->second;
    m_url = childText(action, QStringLiteral("URL")).trimmed();

    static const char* const pairs[][2] = {{"key", "value"}, {"key1", "value1"}, {"key2", "value2"}, {"key3", "value3"}};
    const QDomElement extra = action.firstChildElement(QStringLiteral("extraStringParams"));
    for (QDomNode node = extra.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement holder = node.toElement();
        // Comments and stray text between the holders are nodes too, and convert to null elements.
        if (holder.isNull())
            continue;
        // One holder can carry up to four parameters: key "a" with value "1" and key1 "b" with
        // value1 "2" store a=1 and b=2. A key without its value is stored with an empty text, and
        // a repeated key keeps the last value read.
        for (const auto& pair : pairs) {
            const QString key = childText(holder, QLatin1String(pair[0]));
            if (!key.isEmpty())
                m_parameters[key] = childText(holder, QLatin1String(pair[1]));
        }
    }
}

int StartFileReader::getAction() const {
    return m_action;
}

QString StartFileReader::getUrl() const {
    return m_url;
}

QString StartFileReader::getPath() const {
    return m_path;
}

QString StartFileReader::getParameter(const QString& key) const {
    const auto found = m_parameters.find(key);
    return found == m_parameters.end() ? QString() : found->second;
}

} // namespace ZorivanLorix
