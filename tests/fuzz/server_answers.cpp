// The account server's answers as the GUI reads them: the first byte picks the reader, the rest is the
// answer. A malformed answer may only end in the readers' own exception.
// fuzz-max-len: 1048576

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QDomDocument>

#include "gui/core/GuardedXml.h"
#include "gui/errors/Exceptions.h"
#include "gui/server/ContentListReader.h"
#include "gui/server/UpdateResponseParsers.h"

using namespace ZorivanLorix;
using namespace ZorivanLorix::UpdateResponseParsers;

namespace {
template <typename Record>
void read(void (*parse)(const QDomDocument&, Record&), const QDomDocument& document) {
    Record record;
    try {
        parse(document, record);
    } catch (const boost::shared_ptr<ConnectionLostException>&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArray answer(reinterpret_cast<const char*>(data + 1), int(size - 1));
    // The content list is read from the text itself, in one pass.
    if (data[0] % 15 == 7) {
        ContentListResult list;
        readContentListAnswer(answer, list);
        return 0;
    }
    QDomDocument document;
    // The query manager's own parse step: anything that is no XML never reaches a reader.
    if (!readGuardedXml(answer, XmlKind::ServerAnswer, document))
        return 0;
    switch (data[0] % 15) {
    case 0:
        read(parseResultCodeAnswer, document);
        break;
    case 1:
        read(parsePrivilegesAnswer, document);
        break;
    case 2:
        read(parseLatestMapAnswer, document);
        break;
    case 3:
        read(parseClientInfoAnswer, document);
        break;
    case 4:
        read(parseFtpUploadUrlAnswer, document);
        break;
    case 5:
        read(parseDeviceInformationAnswer, document);
        break;
    case 6:
        read(parseWebsiteAnswer, document);
        break;
    case 8:
        read(parseContentUrlAnswer, document);
        break;
    case 9:
        read(parseRegistrationListAnswer, document);
        break;
    case 10:
        read(parseSoftwareVersionAnswer, document);
        break;
    case 11:
        read(parseSoftwareVersion2Answer, document);
        break;
    case 12:
        read(parseRegistrationAnswer, document);
        break;
    case 13:
        read(parseAdditionalContentRegistrationAnswer, document);
        break;
    default:
        read(parseDrfPackageAnswer, document);
        break;
    }
    return 0;
}
