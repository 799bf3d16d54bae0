#pragma once
// The device's contacts file "/ZORIVAN/Contacts/contacts.txt": GET_CONTACTS hands its bytes to the GUI
// (answer GetContactsResponse), IMPORT_CONTACTS writes it anew from the GUI's contact list.

#include <cstddef>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace ZorivanLorix {

// One contact as the GUI sends it.
struct ContactRecord {
    std::wstring name;
    std::wstring company;
    std::wstring countryCode;
    std::wstring cityName;
    std::wstring cityPostal;
    std::wstring streetName;
    std::wstring houseNumber;
    std::wstring homeTelephone;
    std::wstring home2Telephone;
    std::wstring businessTelephone;
    std::wstring business2Telephone;
    std::wstring mobileTelephone;

    void readFromXml(tinyxml2::XMLElement* contact);
    // Empty fields become "-"; others lose the extra level of XML escaping and every character that
    // would end a field or a line on the device.
    void prepareForDevice();
    // The device line (UTF-8, without line end); prepares the record first.
    std::string toDeviceLine();
};

// Undoes one level of XML escaping (&amp; &lt; &gt; &quot; &#39;), in place.
void unescapeXmlEntities(std::wstring& text);
// "|", line breaks and other control characters become a blank, in place.
void blankFieldBreakers(std::wstring& text);
bool hasUtf8ByteOrderMark(const unsigned char* data, std::size_t length);

// The contacts file below a drive path.
std::wstring contactsFilePath(const std::wstring& drive);

class GetContactsJob {
public:
    explicit GetContactsJob(const std::wstring& drive);
    ~GetContactsJob();

    int run();
    // Fills the file data; false when an existing file could not be read whole.
    bool readContactsFile();
    // Builds and delivers the answer, then releases the file data; false when not delivered.
    bool writeGetContactsResponse();

private:
    std::wstring m_drive;
    std::vector<unsigned char> m_fileData;
};

class ImportContactsJob {
public:
    ImportContactsJob();
    ~ImportContactsJob();

    int init(std::wstring drive, std::wstring contactsXml);
    int readContacts(tinyxml2::XMLDocument& document);
    int importContacts();

    const std::vector<ContactRecord>& contacts() const { return m_contacts; }

private:
    std::wstring m_drive;
    std::vector<ContactRecord> m_contacts;
    bool m_ready = false;
};

} // namespace ZorivanLorix
