// The GUI's side of names as the disk has them: the same escape as the back end's, so a name taken
// from a document, or from the command line, comes back to the disk's bytes.
#include <gtest/gtest.h>

#include "gui/core/DiskName.h"

namespace ZorivanLorix {
namespace {

TEST(DiskNameTest, BytesComeBackAndTheReadableNameReadsEscapedBytesAsLatin1) {
    const struct {
        const char* what;
        QByteArray bytes;
        QString text;
        QString readable;
    } rows[] = {
        {"UTF-8", "Stra\303\237e", QString::fromUtf16(u"Stra\u00DFe"), QString::fromUtf16(u"Stra\u00DFe")},
        {"Latin-1", "Stra\337e", QString::fromUtf16(u"Stra\uF7DFe"), QString::fromUtf16(u"Stra\u00DFe")},
        {"a character of the escape range", "\xEF\x9F\x9F", QString::fromUtf16(u"\uF7EF\uF79F\uF79F"),
         QString::fromUtf8("\xC3\xAF\xC2\x9F\xC2\x9F")},
        {"a cut sequence", "a\xE2\x82", QString::fromUtf16(u"a\uF7E2\uF782"),
         QString::fromUtf8("a\xC3\xA2\xC2\x82")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(diskNameText(row.bytes), row.text);
        EXPECT_EQ(diskNameBytes(diskNameText(row.bytes)), row.bytes);
        // What a document carries and the back end sends back: the text's UTF-8.
        EXPECT_EQ(diskNameBytes(QString::fromUtf8(diskNameText(row.bytes).toUtf8())), row.bytes);
        EXPECT_EQ(readableDiskName(diskNameText(row.bytes)), row.readable);
    }
}

} // namespace
} // namespace ZorivanLorix
