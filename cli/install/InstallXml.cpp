#include "cli/install/InstallXml.h"
#include "cli/core/ResultCodes.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"
#include "cli/core/StatusXml.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "cli/install/ZipExtraction.h"

namespace ZorivanLorix {

namespace {

const wchar_t* const kInvalidDescription =
    L"Invalid installation information! Retry later or contact Customer Support.";

// The leading decimal number of a text; 0 when there is none.
std::int64_t leadingInt64(const char* text) {
    if (!text)
        return 0;
    errno = 0;
    long long value = std::strtoll(text, nullptr, 10);
    return static_cast<std::int64_t>(value);
}

std::int32_t leadingInt32(const char* text) {
    std::int64_t value = leadingInt64(text);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

std::wstring wideText(const char* text) {
    return text ? fromUtf8(text) : std::wstring();
}

std::wstring childText(const tinyxml2::XMLElement* parent, const char* name) {
    const tinyxml2::XMLElement* child = parent ? parent->FirstChildElement(name) : nullptr;
    return child ? wideText(child->GetText()) : std::wstring();
}

// A folder target that names nothing below the storage root (empty, ".", "/", "./"): removing it would
// remove the storage's whole content.
bool namesStorageRoot(const std::wstring& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(L"/\\", start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring part = path.substr(start, end - start);
        if (!part.empty() && part != L".")
            return false;
        start = end + 1;
    }
    return true;
}

std::wstring descriptorRootName(const std::wstring& descriptorPath) {
    std::size_t last = descriptorPath.find_last_of(L"/\\");
    std::wstring name = last == std::wstring::npos ? descriptorPath : descriptorPath.substr(last + 1);
    return L"lorix_" + name;
}

} // namespace

bool InstallUpdate::isComplete() const {
    return !m_info.company().empty() && !m_info.name().empty() && !m_info.version().empty() &&
           (!m_files.empty() || !m_xmlEntries.empty());
}

InstallXml::InstallXml() = default;
InstallXml::~InstallXml() = default;

int InstallXml::load(const std::wstring& text) {
    return load(toUtf8(text));
}

int InstallXml::load(std::string utf8Text) {
    m_valid = false;
    // The text ends where its UTF-8 does, as it would in a wide text made from it.
    utf8Text.resize(validUtf8Length(utf8Text));
    if (utf8Text.empty())
        return -1;
    m_text = std::move(utf8Text);
    m_valid = parse();
    return m_valid ? 0 : -1;
}

std::wstring InstallXml::text() const {
    return fromUtf8(m_text);
}

bool InstallXml::reportInvalid(const std::wstring& text, int exitCode) {
    StatusXml::instance().reportError(100, text, exitCode);
    return false;
}

bool InstallXml::parse() {
    m_document.Clear();
    if (!parseXmlText(m_document, m_text))
        return reportInvalid(kInvalidDescription, exitCodeInstallXmlUnparsable);
    return readDocument();
}

bool InstallXml::readDocument() {
    m_valid = false;
    m_version.clear();
    m_updates.clear();

    tinyxml2::XMLElement* install = m_document.FirstChildElement("install");
    if (!install)
        return reportInvalid(kInvalidDescription, exitCodeInstallXmlInvalid);
    if (const char* version = install->Attribute("version"))
        m_version = fromUtf8(version);
    if (const tinyxml2::XMLElement* extra = install->FirstChildElement("extraSpaceSoftware"))
        m_extraSpaceSoftware = leadingInt64(extra->GetText());
    if (const tinyxml2::XMLElement* extra = install->FirstChildElement("extraSpaceContent"))
        m_extraSpaceContent = leadingInt64(extra->GetText());

    for (tinyxml2::XMLElement* element = install->FirstChildElement("update"); element;
         element = element->NextSiblingElement("update")) {
        InstallUpdateInfo info;
        info.setCompany(childText(element, "company"));
        info.setName(childText(element, "name"));
        info.setVersion(childText(element, "version"));
        if (const tinyxml2::XMLElement* child = element->FirstChildElement("update"))
            info.setUpdate(leadingInt32(child->GetText()));
        if (const tinyxml2::XMLElement* child = element->FirstChildElement("uninstall"))
            info.setUninstall(leadingInt32(child->GetText()));

        if (const char* location = element->Attribute("install_location")) {
            std::string text = location;
            if (text == "storage_for_content") {
                info.setToContentStorage(true);
                m_needsStorageCard = true;
            } else if (fromUtf8(text) == storageForSoftware) {
                info.setToSoftwareStorage(true);
            } else {
                info.setToAnyStorage(true);
            }
        }
        info.setUpdateSize(leadingInt64(element->Attribute("update_size")));
        const char* temporary = element->Attribute("temporary");
        if (temporary && std::string(temporary) == "true") {
            if (info.toSoftwareStorage())
                m_temporarySoftwareSize += info.updateSize();
            else if (info.toContentStorage())
                m_temporaryContentSize += info.updateSize();
        }

        InstallUpdate update;
        // Filled in place: a description of thousands of files is not copied on its way into the update.
        std::vector<InstallFile>& files = update.fileList();
        for (tinyxml2::XMLElement* fileElement = element->FirstChildElement("file"); fileElement;
             fileElement = fileElement->NextSiblingElement("file")) {
            const tinyxml2::XMLElement* client = fileElement->FirstChildElement("client");
            std::wstring clientPath = client ? wideText(client->GetText()) : std::wstring();
            if (clientPath.empty())
                continue;
            InstallFile file;
            file.setClient(clientPath);
            file.setUpdateFlag(leadingInt32(client->Attribute("updateflag")));
            file.setPlatform(leadingInt32(client->Attribute("platform")));
            file.setLocal(childText(fileElement, "local"));
            file.setFileSize(leadingInt64(fileElement->Attribute("file_size")));
            file.setHashKey(wideText(fileElement->Attribute("hash_key")));
            // Device paths from outside stay below their storage root; a folder removal must name a
            // folder, never the root itself.
            const bool removesFolder = file.updateFlag() == updateFlagRemoveEmptyFolder ||
                                       file.updateFlag() == updateFlagRemoveFolderTree;
            if (!isConfinedRelativePath(clientPath) || (removesFolder && namesStorageRoot(clientPath))) {
                logLine(L"Refused device path in install description: " + clientPath);
                return reportInvalid(kInvalidDescription, exitCodeInstallXmlInvalid);
            }
            files.push_back(std::move(file));
        }
        std::vector<InstallXmlEntry> entries;
        for (tinyxml2::XMLElement* xmlElement = element->FirstChildElement("xmlentry"); xmlElement;
             xmlElement = xmlElement->NextSiblingElement("xmlentry")) {
            std::wstring filePath = childText(xmlElement, "file");
            if (filePath.empty())
                continue;
            if (!isConfinedRelativePath(filePath)) {
                logLine(L"Refused device path in install description: " + filePath);
                return reportInvalid(kInvalidDescription, exitCodeInstallXmlInvalid);
            }
            InstallXmlEntry entry;
            entry.setFile(filePath);
            if (const tinyxml2::XMLElement* key = xmlElement->FirstChildElement("key")) {
                entry.setCreationFlag(leadingInt32(key->Attribute("creationflag")));
                entry.setBase(childText(key, "base"));
                if (!entry.base().empty()) {
                    entry.setCondition(childText(key, "condition"));
                    if (!entry.condition().empty()) {
                        std::vector<std::wstring> alters;
                        for (const tinyxml2::XMLElement* alter = key->FirstChildElement("alter"); alter;
                             alter = alter->NextSiblingElement("alter"))
                            alters.push_back(wideText(alter->GetText()));
                        entry.setAlters(alters);
                    }
                }
            }
            entries.push_back(entry);
        }
        update.setInfo(info);
        update.setXmlEntries(entries);
        if (update.isComplete())
            m_updates.push_back(std::move(update));
    }
    if (m_updates.empty())
        return reportInvalid(L"Update vector empty!!!", exitCodeInstallXmlInvalid);
    return true;
}

bool updatesBringMapFile(const std::vector<InstallUpdate*>& updates) {
    for (const InstallUpdate* update : updates) {
        for (const InstallFile& file : update->fileList()) {
            const std::wstring& client = file.client();
            const std::size_t dot = client.rfind(L'.');
            if (dot != std::wstring::npos && client.compare(dot, std::wstring::npos, mapFileExtension) == 0)
                return true;
        }
    }
    return false;
}

bool writeDownloadDescriptor(const std::wstring& descriptorPath, const std::wstring& md5) {
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\""));
    tinyxml2::XMLElement* root = document.NewElement(toUtf8(descriptorRootName(descriptorPath)).c_str());
    document.InsertEndChild(root);
    tinyxml2::XMLElement* sum = document.NewElement("md5sum");
    sum->SetText(toUtf8(md5).c_str());
    root->InsertEndChild(sum);
    return saveXmlFile(document, descriptorPath);
}

bool checkDownloadDescriptor(const std::wstring& descriptorPath, const std::wstring& expectedMd5) {
    tinyxml2::XMLDocument document;
    if (!loadXmlFile(document, descriptorPath))
        return false;
    const tinyxml2::XMLElement* root =
        document.FirstChildElement(toUtf8(descriptorRootName(descriptorPath)).c_str());
    const tinyxml2::XMLElement* sum = root ? root->FirstChildElement("md5sum") : nullptr;
    std::wstring stored = sum ? wideText(sum->GetText()) : std::wstring();
    return toUpperAscii(stored) == toUpperAscii(expectedMd5);
}

} // namespace ZorivanLorix
