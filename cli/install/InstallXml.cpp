/*
 * Turns install description text into update records and refuses a text that does not parse, holds
 * no install or no updates, or names a refused path; each of those is reported through StatusXml.
 * The loaders cut the text where its valid UTF-8 ends and go through parse, which fills m_records,
 * while m_valid tells whether that succeeded. The free functions search updates for map files and
 * for paths that reach the pending action file, and write and check the small XML descriptor
 * holding a download's MD5.
 */
#include "cli/install/InstallXml.h"
#include "cli/core/ResultCodes.h"

#include <tinyxml2.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"
#include "cli/core/PathText.h"
#include "cli/core/StatusXml.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "cli/device/PendingActionFile.h"
#include "cli/install/InstallXmlReading.h"

namespace ZorivanLorix {

namespace {

const wchar_t* const kInvalidDescription =
    L"Invalid installation information! Retry later or contact Customer Support.";

std::wstring wideText(const char* text) {
    return text ? fromUtf8(text) : std::wstring();
}

// For "dir/a.zip" the name is "lorix_a.zip". Writer and checker both derive it from the path, so a
// descriptor moved to another file name no longer passes the check.
std::wstring descriptorRootName(const std::wstring& descriptorPath) {
    std::size_t last = descriptorPath.find_last_of(L"/\\");
    std::wstring name = last == std::wstring::npos ? descriptorPath : descriptorPath.substr(last + 1);
    return L"lorix_" + name;
}

bool reportInvalid(const std::wstring& text, int exitCode) {
    StatusXml::instance().reportError(100, text, exitCode);
    return false;
}

} // namespace

InstallXml::InstallXml() = default;
InstallXml::~InstallXml() = default;

int InstallXml::load(const std::wstring& text) {
    return load(toUtf8(text));
}

int InstallXml::load(std::string utf8Text) {
    // Cleared first, so a load that returns early does not leave the object valid from an earlier
    // one.
    m_valid = false;
    // The text ends where its UTF-8 does, as it would in a wide text made from it.
    utf8Text.resize(validUtf8Length(utf8Text));
    // Nothing is reported for an empty text; only the -1 tells the caller.
    if (utf8Text.empty())
        return -1;
    m_valid = parse(utf8Text);
    return m_valid ? 0 : -1;
}

int InstallXml::loadKept(const std::string& utf8Text) {
    m_valid = false;
    const std::size_t valid = validUtf8Length(utf8Text);
    if (valid == 0)
        return -1;
    // The caller's text stays as it is: of 100 bytes with a bad one at offset 60, the first 60 are
    // copied for parsing, while a fully valid text is parsed without a copy.
    m_valid = valid == utf8Text.size() ? parse(utf8Text) : parse(utf8Text.substr(0, valid));
    return m_valid ? 0 : -1;
}

bool InstallXml::parse(const std::string& text) {
    std::wstring refusedPath;
    switch (readInstallDescription(text, m_records, refusedPath)) {
    case DescriptionReading::Unparsable:
        return reportInvalid(kInvalidDescription, exitCodeInstallXmlUnparsable);
    case DescriptionReading::NoInstall:
        return reportInvalid(kInvalidDescription, exitCodeInstallXmlInvalid);
    case DescriptionReading::RefusedPath:
        reportRefusedDevicePath(refusedPath);
        return false;
    case DescriptionReading::Read:
        break;
    }
    if (m_records.updates.empty())
        return reportInvalid(L"Update vector empty!!!", exitCodeInstallXmlInvalid);
    return true;
}

bool updatesBringMapFile(const std::vector<InstallUpdate*>& updates) {
    for (const InstallUpdate* update : updates) {
        for (const InstallFile& file : update->fileList()) {
            const std::wstring& client = file.client();
            const std::size_t dot = client.rfind(L'.');
            // The comparison runs from the last dot to the end, dot included: "a.b.c" offers ".c".
            // A client path without a dot is passed over.
            if (dot != std::wstring::npos && client.compare(dot, std::wstring::npos, mapFileExtension) == 0)
                return true;
        }
    }
    return false;
}

std::wstring pathReachingPendingActionFile(const std::vector<InstallUpdate*>& updates,
                                           const std::wstring& primaryRoot) {
    const PendingActionIdentity record(primaryRoot);
    // Files and XML entries alike are joined below the primary root, whatever storage their update
    // is meant for.
    const auto reaches = [&](const std::wstring& client) {
        return record.reachedBy(joinDevicePath(primaryRoot, client));
    };
    for (const InstallUpdate* update : updates) {
        for (const InstallFile& file : update->fileList())
            if (reaches(file.client()))
                return file.client();
        for (const InstallXmlEntry& entry : update->xmlEntries())
            if (reaches(entry.file()))
                return entry.file();
    }
    // Empty means that no path reaches the record.
    return std::wstring();
}

void reportRefusedDevicePath(const std::wstring& path) {
    logLine(L"Refused device path in install description: " + path);
    reportInvalid(kInvalidDescription, exitCodeInstallXmlInvalid);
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
    // Both sides are upper-cased, so "ab12" matches "AB12".
    return toUpperAscii(stored) == toUpperAscii(expectedMd5);
}

} // namespace ZorivanLorix
