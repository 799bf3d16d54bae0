#pragma once
// The shape of a tree the guarded XML reader built, for the fuzz targets that check it against the caps.

#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QDomNode>
#include <QtGlobal>

namespace ZorivanLorix {

struct Shape {
    qint64 elements = 0;
    qint64 attributes = 0;
    int widest = 0;
    int deepest = 0;
};

// The tree's elements and attributes, walked without recursion.
inline Shape shapeOf(const QDomDocument& document) {
    Shape shape;
    int depth = 0; // elements around `node`
    QDomNode node = document.firstChild();
    while (!node.isNull()) {
        if (node.isElement()) {
            ++shape.elements;
            const int own = node.attributes().count();
            shape.attributes += own;
            shape.widest = qMax(shape.widest, own);
            shape.deepest = qMax(shape.deepest, depth + 1);
        }
        if (node.hasChildNodes()) {
            depth += node.isElement() ? 1 : 0;
            node = node.firstChild();
            continue;
        }
        while (node.nextSibling().isNull()) {
            node = node.parentNode();
            if (node.isNull() || node.isDocument())
                return shape;
            depth -= node.isElement() ? 1 : 0;
        }
        node = node.nextSibling();
    }
    return shape;
}

} // namespace ZorivanLorix
