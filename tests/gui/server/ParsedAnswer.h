#pragma once
// An answer text as the query manager hands it to the readers: parsed, or the test fails.

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QString>

namespace ZorivanLorix {

inline QDomDocument parsed(const QString& text) {
    QDomDocument document;
    EXPECT_TRUE(document.setContent(text)) << text.toStdString();
    return document;
}

} // namespace ZorivanLorix
