#pragma once
// The placeholders of the error catalogue's sentences, read where they are written (the catalogue's own
// file, a resource of the errors library registered when the first ErrorDataReader is made): what a
// window of each code shows by its name when the error brings no value for it.

#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <map>

namespace ZorivanLorix {

// The placeholders of a text ("[FILE]", "[backupName]"), each as often as it stands there, in order.
inline QStringList placeholdersIn(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("\\[[A-Za-z_]+\\]"));
    QStringList found;
    for (auto match = placeholder.globalMatch(text); match.hasNext();)
        found << match.next().captured();
    found.sort();
    return found;
}

struct CataloguePlaceholders {
    QStringList header;
    QStringList description;
    QStringList solution;
};

// The placeholders of each entry's header, description and solution, by its code. A field is written in
// the entry, names a shared text ("ref") or takes the same field of another code ("from").
inline std::map<QString, CataloguePlaceholders> cataloguePlaceholders() {
    QFile file(QStringLiteral(":/errors/ErrorCatalogue.xml"));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {};
    const QDomElement root = document.documentElement();
    QHash<QString, QString> shared;
    for (QDomElement e = root.firstChildElement(QStringLiteral("text")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("text")))
        shared.insert(e.attribute(QStringLiteral("id")), e.text());
    const auto written = [&shared](const QDomElement& field) {
        return field.hasAttribute(QStringLiteral("ref"))
                   ? shared.value(field.attribute(QStringLiteral("ref")))
                   : field.text();
    };
    QHash<QString, QDomElement> byCode;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.hasAttribute(QStringLiteral("code")))
            byCode.insert(e.attribute(QStringLiteral("code")), e);
    const auto placeholdersOf = [&](const QDomElement& entry, const char* name) {
        QDomElement field = entry.firstChildElement(QLatin1String(name));
        if (field.hasAttribute(QStringLiteral("from")))
            field =
                byCode.value(field.attribute(QStringLiteral("from"))).firstChildElement(QLatin1String(name));
        return placeholdersIn(written(field));
    };
    std::map<QString, CataloguePlaceholders> placeholders;
    for (QDomElement e = root.firstChildElement(QStringLiteral("entry")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("entry")))
        placeholders[e.attribute(QStringLiteral("code"))] = {placeholdersOf(e, "H"), placeholdersOf(e, "D"),
                                                             placeholdersOf(e, "S")};
    return placeholders;
}

} // namespace ZorivanLorix
