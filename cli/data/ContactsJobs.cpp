/*
 * Reads a device's contacts file into an answer for the GUI, and writes a list of contacts given
 * as XML to that same file. Both jobs first require the drive to be present and writable. On the
 * way out, run() checks the size, reads the whole file into memory and wraps it in base64. On the
 * way in, init() must succeed before importContacts(): it parses the XML into records, which are
 * then turned into lines of fields split by "|", written to a work file and exchanged for the
 * present list. Failures that reach the user go through StatusXml, each followed by a -1 return.
 */
#include "cli/data/ContactsJobs.h"
#include "cli/core/Constants.h"
#include "cli/core/ResultCodes.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <tinyxml2.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/Base64.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/PathText.h"
#include "cli/core/SharedMemoryChannel.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "cli/data/DeviceDataPaths.h"
#include "platform/SharedSegmentLayout.h"

namespace ZorivanLorix {

namespace {

// In bytes, 10 * 1024 * 1024. The import asks for this much on top of the new list's length, so a
// list of 2000 bytes needs 10487760.
const std::int64_t kSpaceSafetyMargin = 10485760;
// The answer carries the file in base64 inside a few elements; it must fit the channel's text area
// with its closing NUL. The allowance covers the declaration and the element names with room to spare.
const std::int64_t kAnswerAllowance = 1024;

// An answer that can never be delivered is refused before the file is read, with its own code: the
// cause is the file's size, not the device.
bool answerFits(std::int64_t fileSize) {
    // Base64 turns each started group of three bytes into four characters: 4 bytes give (4 + 2) /
    // 3 * 4 = 8. The comparison below is strict, which leaves a place for the closing NUL.
    const std::int64_t encoded = (fileSize + 2) / 3 * 4;
    return encoded + kAnswerAllowance < static_cast<std::int64_t>(segment::kTextAreaSize);
}

const wchar_t kDriveFailure[] = L"Flash cannot be accessed. Was it ejected or is it write protected?";

// The device must be there and writable for both commands (the GUI writes back what it read).
bool driveUsable(const std::wstring& drive) {
    Directory_new folder(drive, true);
    return folder.exists() && !folder.isWriteProtected();
}

void reportDriveFailure(const std::wstring& drive) {
    StatusXml::instance().reportFailure({100, kDriveFailure, drive}, exitCodeContactsDriveUnusable);
}

// Replaces in place until the pattern is gone. The loop ends because the replacements passed here
// are shorter than their patterns, so the text shrinks at every step.
void replaceAgain(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement) {
    std::size_t pos = text.find(pattern);
    while (pos != std::wstring::npos) {
        text.replace(pos, pattern.size(), replacement);
        // From the replacement itself: "&amp;amp;" ends as "&".
        pos = text.find(pattern, pos);
    }
}

// The query's result is not looked at: the text starts empty, so a path that sets nothing gives an
// empty field, which prepareForDevice() later writes as "-".
std::wstring childText(tinyxml2::XMLElement* contact, const char* path) {
    std::string text;
    queryXmlText(contact, path, text);
    return fromUtf8(text);
}

} // namespace

// Both jobs take the path from here, so an import replaces the very file that a read answers with.
std::wstring contactsFilePath(const std::wstring& drive) {
    return joinDevicePath(drive, contactsFileBelowDrive, PathJoin::slash);
}

// ---- ContactRecord ----------------------------------------------------------------------------

void ContactRecord::readFromXml(tinyxml2::XMLElement* contact) {
    name = childText(contact, "/contact/name");
    company = childText(contact, "/contact/company");
    countryCode = childText(contact, "/contact/countryCode");
    cityName = childText(contact, "/contact/cityName");
    cityPostal = childText(contact, "/contact/cityPostal");
    streetName = childText(contact, "/contact/streetName");
    houseNumber = childText(contact, "/contact/houseNumber");
    homeTelephone = childText(contact, "/contact/homeTelephone");
    home2Telephone = childText(contact, "/contact/home2Telephone");
    businessTelephone = childText(contact, "/contact/businessTelephone");
    business2Telephone = childText(contact, "/contact/business2Telephone");
    mobileTelephone = childText(contact, "/contact/mobileTelephone");
}

// Changes the record itself. Emptiness is tested before the cleaning, so a field holding only "|"
// goes out as a blank and not as "-".
void ContactRecord::prepareForDevice() {
    for (std::wstring* field :
         {&name, &company, &countryCode, &cityName, &cityPostal, &streetName, &houseNumber, &homeTelephone,
          &home2Telephone, &businessTelephone, &business2Telephone, &mobileTelephone}) {
        if (field->empty()) {
            *field = L"-";
        } else {
            unescapeXmlEntities(*field);
            blankFieldBreakers(*field);
        }
    }
}

// Gives 21 fields whose position alone tells the device what they are: seven for company, name and
// address, nine fixed "-" places, then five telephone numbers. Company comes before name and
// postal code before city, unlike the order of the members. Leaving out an empty field would shift
// all that follow, hence the "-" fillers.
std::string ContactRecord::toDeviceLine() {
    prepareForDevice();
    std::wstring line = company + L"|" + name + L"|" + countryCode + L"|" + cityPostal + L"|" + cityName +
                        L"|" + streetName + L"|" + houseNumber + L"|-|-|-|-|-|-|-|-|-|" + homeTelephone +
                        L"|" + home2Telephone + L"|" + businessTelephone + L"|" + business2Telephone + L"|" +
                        mobileTelephone;
    return toUtf8(line);
}

void unescapeXmlEntities(std::wstring& text) {
    // The ampersand goes first so that text escaped twice is fully undone: "&amp;lt;" becomes
    // "&lt;" here and "<" in the next step. In a later place it would leave "&lt;" behind.
    replaceAgain(text, L"&amp;", L"&");
    replaceAgain(text, L"&lt;", L"<");
    replaceAgain(text, L"&gt;", L">");
    replaceAgain(text, L"&quot;", L"\"");
    replaceAgain(text, L"&#39;", L"'");
}

// Each offending character becomes one blank, so the text keeps its length. Besides control
// characters such as line feeds, this covers the Unicode line and paragraph separators.
void blankFieldBreakers(std::wstring& text) {
    for (wchar_t& c : text) {
        // The device splits records at line ends and fields at "|": a field must never add either.
        if (c == L'|' || isControlCharacter(c) || c == 0x2028 || c == 0x2029) {
            c = L' ';
        }
    }
}

// Null data or fewer than three bytes count as having no mark, so short files need no test by the
// caller.
bool hasUtf8ByteOrderMark(const unsigned char* data, std::size_t length) {
    return data != nullptr && length >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
}

// ---- GetContactsJob ---------------------------------------------------------------------------

GetContactsJob::GetContactsJob(const std::wstring& drive) : m_drive(drive) {}

GetContactsJob::~GetContactsJob() {
    m_drive.clear();
}

// A missing file is no failure: both file checks are skipped and the answer goes out with an empty
// root element. The size is tested here only to give an oversized file its own exit code;
// readContactsFile() tests again on the opened file.
int GetContactsJob::run() {
    if (!driveUsable(m_drive)) {
        reportDriveFailure(m_drive);
        return -1;
    }
    File_platformIndependent file(contactsFilePath(m_drive), true);
    // An answer without contacts makes the GUI write its own list back over the device's file, so a
    // file that exists but cannot be read is a failure, never "no contacts".
    if (file.exists() && !answerFits(file.size())) {
        logLine(L"The contacts file is too large to be answered: " + file.path());
        StatusXml::instance().reportFailure({100, L"The contacts file is too large to be read!"},
                                            exitCodeContactsFileTooLarge, {{fileKey, file.path()}});
        return -1;
    }
    if (file.exists() && !readContactsFile()) {
        logLine(L"Could not read the contacts file " + file.path());
        reportDriveFailure(m_drive);
        return -1;
    }
    // A failed delivery is reported with the same code as an unusable drive; only the log line
    // tells the two apart.
    if (!writeGetContactsResponse()) {
        logLine(L"Could not deliver the contacts answer");
        reportDriveFailure(m_drive);
        return -1;
    }
    return 0;
}

// True means m_fileData holds the complete file, or nothing when the file is empty. On false it
// stays empty, because the bytes are gathered in a local buffer and swapped in only at the end.
bool GetContactsJob::readContactsFile() {
    m_fileData.clear();
    File_platformIndependent file(contactsFilePath(m_drive), true);
    // Judged on the file the open gave, whatever the name holds by now.
    if (!file.openForRead()) {
        return false;
    }
    const std::int64_t size = file.openedSize();
    if (size == 0) {
        file.close();
        return true;
    }
    // A negative size needs its own test, since answerFits() would accept it: -1 works out as 0
    // encoded characters. Without it the cast below would ask for an enormous buffer.
    if (size < 0 || !answerFits(size)) {
        file.close();
        return false;
    }
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    std::size_t done = 0;
    // A read may give fewer bytes than asked, so the loop goes on from where the last one ended,
    // at most 1 MiB at a time. An error or early end breaks out, and the comparison after the
    // close then refuses the partial data.
    while (done < data.size()) {
        std::int32_t count = 0;
        const std::int32_t want =
            static_cast<std::int32_t>(std::min<std::size_t>(data.size() - done, 1 << 20));
        file.read(data.data() + done, want, count);
        if (count <= 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    file.close();
    if (done != data.size()) {
        return false;
    }
    m_fileData.swap(data);
    return true;
}

bool GetContactsJob::writeGetContactsResponse() {
    tinyxml2::XMLDocument document;
    addUtf8Declaration(document);
    tinyxml2::XMLElement* root = document.NewElement("GetContactsResponse");
    document.InsertEndChild(root);
    // An empty file is answered like a missing one, without the contacts and utf8 elements.
    if (!m_fileData.empty()) {
        tinyxml2::XMLElement* contacts = document.NewElement("contacts");
        contacts->SetText(base64Encode(m_fileData.data(), m_fileData.size()).c_str());
        root->InsertEndChild(contacts);
        tinyxml2::XMLElement* utf8 = document.NewElement("utf8");
        utf8->SetText(hasUtf8ByteOrderMark(m_fileData.data(), m_fileData.size()) ? "true" : "false");
        root->InsertEndChild(utf8);
    }
    // Swapping with a temporary gives the memory back, which clear() need not do, before the
    // document is handed on. A further call without a new read would therefore answer without
    // contacts.
    std::vector<unsigned char>().swap(m_fileData);
    return writeAnswerDocument(document);
}

// ---- ImportContactsJob ------------------------------------------------------------------------

ImportContactsJob::ImportContactsJob() = default;

ImportContactsJob::~ImportContactsJob() {
    m_drive.clear();
    m_contacts.clear();
}

int ImportContactsJob::init(std::wstring drive, std::wstring contactsXml) {
    // Stays false on every failure below, so importContacts() refuses to run after an init() that
    // did not succeed.
    m_ready = false;
    if (!driveUsable(drive)) {
        reportDriveFailure(drive);
        return -1;
    }
    m_drive = drive;
    tinyxml2::XMLDocument document;
    if (!parseXmlText(document, toUtf8(contactsXml))) {
        StatusXml::instance().reportFailure({100, L"Invalid contacts informations!", drive},
                                            exitCodeContactsInvalid);
        return -1;
    }
    readContacts(document);
    m_ready = true;
    return 0;
}

// Without a "contacts" root the list simply stays empty and 0 is returned; the import then
// succeeds without writing.
int ImportContactsJob::readContacts(tinyxml2::XMLDocument& document) {
    tinyxml2::XMLElement* list = document.FirstChildElement("contacts");
    if (list == nullptr) {
        return 0;
    }
    for (tinyxml2::XMLElement* contact = list->FirstChildElement("contact"); contact != nullptr;
         contact = contact->NextSiblingElement("contact")) {
        ContactRecord record;
        record.readFromXml(contact);
        m_contacts.push_back(record);
    }
    return 0;
}

int ImportContactsJob::importContacts() {
    if (!m_ready) {
        return -1;
    }
    // An empty list leaves the device's present contacts file untouched and still reports success.
    if (m_contacts.empty()) {
        StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
        return 0;
    }
    // The file opens with the UTF-8 byte order mark, by which a later GetContactsJob answers
    // "true" in its utf8 element. The group name takes the first line and each contact one line
    // after it.
    std::string content("\xEF\xBB\xBF");
    content += contactsGroupName;
    content += "\n";
    for (ContactRecord& record : m_contacts) {
        content += record.toDeviceLine();
        content += '\n';
    }
    // Counted in UTF-8 bytes with the mark and line ends included, as it is compared with the size
    // on the device further down.
    const std::int64_t length = static_cast<std::int64_t>(content.size());

    // Leftovers are removed before the free space is measured, so the room they took counts as
    // available.
    const std::wstring path = contactsFilePath(m_drive);
    // An earlier import that was ended part way left its unfinished list beside the contacts file.
    removeLeftoverPartFiles(File_platformIndependent(path, true).parentPath());
    File_platformIndependent present(path, true);
    // A missing file, or a size reported as negative, counts as zero bytes.
    const std::int64_t existing = present.exists() ? std::max<std::int64_t>(present.size(), 0) : 0;
    const std::int64_t room = Directory_new(m_drive, true).availableSpace();
    if (room + existing < kSpaceSafetyMargin + length) {
        StatusXml::instance().reportFailure({100, L"The contacts file will not fit to device!"},
                                            exitCodeContactsNotEnoughSpace,
                                            spaceValues(m_drive, kSpaceSafetyMargin + length));
        return -1;
    }

    // The new list goes to a temporary file first: until it is complete on the device the old contacts
    // stay where they were.
    const std::unique_ptr<File_platformIndependent> made =
        File_platformIndependent::createWorkFileBeside(path);
    const std::wstring temporary = made ? made->path() : std::wstring();
    bool written = made != nullptr;
    std::size_t done = 0;
    // Writes at most 1 MiB at a time: 2500000 bytes go as 1048576, 1048576 and 402848. A short
    // write clears the flag and ends the loop, and with no work file the loop is never entered.
    while (written && done < content.size()) {
        const std::int32_t chunk =
            static_cast<std::int32_t>(std::min<std::size_t>(content.size() - done, 1 << 20));
        written = made->write(content.data() + done, chunk) == chunk;
        done += static_cast<std::size_t>(chunk);
    }
    if (made && !made->close()) {
        written = false;
    }
    // A close that could not flush shows as a short file.
    written = written && File_platformIndependent(temporary, true).size() == length;
    // The exchange is tried only for a list proven complete. If it or any earlier step fails, the
    // work file is removed, provided one was created.
    if (!written || !replaceFileWith(temporary, path)) {
        if (made)
            File_platformIndependent(temporary, true).remove();
        StatusXml::instance().reportFailure({100, L"The contacts file could not be created!"},
                                            exitCodeContactsNotCreated);
        return -1;
    }
    StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
    return 0;
}

} // namespace ZorivanLorix
