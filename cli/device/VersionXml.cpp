/*
 * Fills a storage's version records while the object is constructed, so the getters only hand out
 * copies of finished data. The constructor goes straight into one pass that loads the XML, fills
 * the software block, makes the backup copy, and then collects applications, content packages and
 * maps in that order. Content packages and maps are looked up by company, name and version in the
 * update registry, which also lists the files a map consists of. A description that does not exist
 * ends the pass at once; one that exists but fails to load is logged, and the pass goes on with
 * whatever the document yields.
 */
#include "cli/device/VersionXml.h"

#include <tinyxml2.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/MD5.h"
#include "cli/core/Numbers.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "cli/device/ClientVersionXmlFile.h"
#include "cli/device/DevicePaths.h"
#include "cli/device/UpdatesXml.h"

namespace ZorivanLorix {

// Consulted while a VersionXml is being constructed; a change made afterwards does not touch the
// maps already collected.
bool computeMapsInfo = false;

namespace {

std::wstring queryVersionText(tinyxml2::XMLNode* context, const std::string& path) {
    // The context is a document's root element, which is null when the document has none; that
    // reads as empty text.
    if (context == nullptr)
        return std::wstring();
    std::string text;
    queryXmlText(context, path, text);
    return fromUtf8(text);
}

// The text of the node's first child of that name, when that child is an element whose first child is
// text.
std::wstring childText(tinyxml2::XMLNode* node, const char* name) {
    for (tinyxml2::XMLNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
        // The first child of that name decides, even when it yields nothing: if an empty "name"
        // element stands before a filled one, the result is empty and the second is not looked at.
        if (child->Value() == nullptr || std::string(child->Value()) != name)
            continue;
        if (child->ToElement() == nullptr)
            return std::wstring();
        tinyxml2::XMLNode* first = child->FirstChild();
        if (first != nullptr && first->ToText() != nullptr && first->Value() != nullptr)
            return fromUtf8(first->Value());
        return std::wstring();
    }
    return std::wstring();
}

std::wstring nodeValue(tinyxml2::XMLNode* node) {
    return node->Value() != nullptr ? fromUtf8(node->Value()) : std::wstring();
}

tinyxml2::XMLElement* configChild(tinyxml2::XMLDocument& document, const char* name) {
    tinyxml2::XMLElement* config = document.FirstChildElement("config");
    return config != nullptr ? config->FirstChildElement(name) : nullptr;
}

// The digest covers the first 102400 bytes, so two larger files that differ only further on get
// the same one. With the flag clear the path is not used at all.
std::wstring mapDigest(const std::wstring& path) {
    return computeMapsInfo ? md5OfFileStart(path, kMapDigestBytes, kMapDigestBytes) : kMd5NotComputed;
}

} // namespace

VersionXml::VersionXml(IVersionXmlFile* file, IUpdatesXmlFile* updatesFile, const std::wstring& secondRoot)
    : m_file(file), m_updatesFile(updatesFile), m_secondRoot(secondRoot) {
    // The pass needs both locators and the second root, so it runs in the body, after the
    // initialiser list has set them.
    readVersionXml();
}

void VersionXml::readVersionXml() {
    const std::wstring path = m_file != nullptr ? m_file->getFilePath() : std::wstring();
    tinyxml2::XMLDocument document;
    const bool ok = !path.empty() && loadXmlFile(document, path);
    // Beyond this return the path is known to be non-empty, which also means m_file is not null;
    // the rest of the pass and both helpers dereference it without a further test.
    if (!ok && (path.empty() || !File_platformIndependent(path, false).exists())) {
        logLine(L"Fail to find version xml at path: " + path);
        return;
    }
    if (!ok)
        logLine(L"Version xml corrupted! Error id: " + formatInt(static_cast<int>(document.ErrorID())) +
                L" Path: " + path);

    // Built once and shared by the content and map loops below; both ask isLoaded() before they
    // look anything up.
    UpdatesXml registry(m_updatesFile);

    tinyxml2::XMLElement* root = document.RootElement();
    std::string block;
    if (m_file->isZorivanFolder())
        block = "/config/software/";
    else if (m_file->isQx6Folder())
        block = "/config/qx6/";
    // Joins the block's path and the leaf's name, so "gts" in a QX6 folder is asked for as
    // "/config/qx6/gts". In a folder of neither kind the block stays empty and every leaf reads as
    // empty text.
    const auto leaf = [&](const char* name) {
        return block.empty() ? std::wstring() : queryVersionText(root, block + name);
    };
    // The description's own value wins; the user settings file is opened only when that value is
    // empty.
    std::wstring gts = leaf("gts");
    if (gts.empty())
        gts = readUserSettings();
    m_software.setBrand(leaf("brand"));
    m_software.setPlatform(leaf("platform"));
    m_software.setVersion(leaf("version"));
    m_software.setId(leaf("id"));
    m_software.setGts(gts);
    m_software.setProductid(leaf("productid"));
    m_software.setIMEI(leaf("IMEI"));
    m_software.setStyle(leaf("style"));

    // Only a description that loaded and names brand, platform and version is copied, so a damaged
    // or half-filled one cannot replace an earlier good backup.
    if (ok && !m_software.getBrand().empty() && !m_software.getPlatform().empty() &&
        !m_software.getVersion().empty())
        makeBackupCopy(path);

    if (tinyxml2::XMLElement* apps = configChild(document, "apps")) {
        for (tinyxml2::XMLNode* node = apps->FirstChild(); node != nullptr; node = node->NextSibling()) {
            ClientApplication app;
            app.setName(childText(node, "name"));
            app.setBrand(childText(node, "brand"));
            app.setVersion(childText(node, "version"));
            // The category is the value of the child node itself, which for an element is its tag
            // name; the other fields come from the children below it.
            app.setCategory(nodeValue(node));
            m_apps.push_back(app);
        }
    }

    if (tinyxml2::XMLElement* contents = configChild(document, "content")) {
        for (tinyxml2::XMLNode* node = contents->FirstChild(); node != nullptr; node = node->NextSibling()) {
            ClientContent content;
            content.setCompany(childText(node, "company"));
            content.setName(childText(node, "name"));
            const std::wstring version = childText(node, "version");
            content.setVersion(version);
            content.setCategory(nodeValue(node));
            // Without a loaded registry, or without a named entry for this company, name and
            // version, the record keeps its default deletable value.
            if (registry.isLoaded()) {
                UpdateInfo key;
                key.setCompany(content.getCompany());
                key.setName(content.getName());
                key.setVersion(version);
                const UpdateEntry entry = registry.findEntry(key);
                if (entry.hasName())
                    content.setDeletable(entry.info().uninstall());
            }
            m_contents.push_back(content);
        }
    }

    // The two loops above go through configChild(), which copes with an empty document; the map
    // loop uses the root directly and needs this test.
    if (root == nullptr)
        return;
    // Maps are the "map" elements directly below the root, not grouped under a parent as
    // applications and contents are.
    for (tinyxml2::XMLElement* node = root->FirstChildElement("map"); node != nullptr;
         node = node->NextSiblingElement("map")) {
        ClientMap map;
        map.setName(childText(node, "name"));
        map.setCompany(childText(node, "company"));
        map.setVersion(childText(node, "version"));
        if (registry.isLoaded()) {
            UpdateInfo key;
            key.setCompany(map.getCompany());
            key.setName(map.getName());
            key.setVersion(map.getVersion());
            const UpdateEntry entry = registry.findEntry(key);
            if (entry.hasName())
                map.setDeletable(entry.info().uninstall());
            std::int64_t size = 0;
            std::wstring md5;
            const std::vector<FileEntry> files = entry.files();
            // Sizes add up over the files, while the digest is overwritten each time: for files of
            // 100 and 50 bytes the map gets size 150 and the digest of the second.
            for (const FileEntry& file : files) {
                const std::wstring client = file.client();
                // The registry drops escaping paths when read; never follow one that slipped through.
                if (!isConfinedClientPath(client)) {
                    logLine(L"Map file \"" + client +
                            L"\" does not lie below the storage root and is skipped!");
                    continue;
                }
                const std::wstring onRoot = joinDevicePath(m_file->getRootPath(), client);
                // One look: a size is only given for a file that exists.
                const std::int64_t firstSize = File_platformIndependent(onRoot, false).size();
                // Zero counts as found, so an empty file on the first storage is not searched for
                // on the second.
                if (firstSize >= 0) {
                    size += firstSize;
                    md5 = mapDigest(onRoot);
                    continue;
                }
                // Without a second storage there is no second place to look (never the PC's root).
                if (m_secondRoot.empty()) {
                    // With digests wanted, a missing file gives an empty text; otherwise the
                    // marker stays the same as for files that were found.
                    md5 = computeMapsInfo ? std::wstring() : kMd5NotComputed;
                    continue;
                }
                const std::wstring onSecond = joinDevicePath(m_secondRoot, client);
                File_platformIndependent second(onSecond, false);
                // A file absent from both storages adds nothing to the sum.
                if (second.exists())
                    size += second.size();
                md5 = mapDigest(onSecond);
            }
            // The map's file name comes from the first file listed, wherever that file was found.
            if (!files.empty())
                map.setFile(lastPathComponent(files.front().client()));
            map.setSize(size);
            map.setMd5(md5);
        }
        m_maps.push_back(map);
    }
}

// Chooses the folder by the same two tests, in the same order, as the software block, so the date
// belongs to the same product folder. An unknown folder kind or a file that does not load gives
// empty text.
std::wstring VersionXml::readUserSettings() const {
    std::wstring folder;
    if (m_file->isZorivanFolder())
        folder = L"ZORIVAN";
    else if (m_file->isQx6Folder())
        folder = L"QX6";
    else
        return std::wstring();
    const std::wstring path = joinDevicePath(m_file->getRootPath(), folder + L"\\Settings\\UserSettings.xml");
    tinyxml2::XMLDocument document;
    if (!loadXmlFile(document, path))
        return std::wstring();
    return queryVersionText(document.RootElement(), "/Settings/MapUpdateFlag/Date");
}

void VersionXml::makeBackupCopy(const std::wstring& path) const {
    // Dot-names are already hidden here; a failed copy leaves the older one in place.
    const std::wstring folder = joinDevicePath(m_file->getRootPath(), kVersionBackupFolder);
    // The folder has to be there before the copy; if it cannot be made, the copy is not tried and
    // the caller is not told.
    if (!Directory_new(folder, false).create())
        return;
    copyFileBuffered(path, joinDevicePath(folder, kVersionBackupFile));
}

} // namespace ZorivanLorix
