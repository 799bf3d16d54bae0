#pragma once
// The device's update registry (updates.xml) as a list of entries. Reads the file when constructed and
// writes it back when destroyed, but only when the list was changed. File and client paths that would
// leave the storage root are dropped (and logged) when the file is read, so nothing downstream follows
// them. A registry the model cannot read whole (larger than the back end reads of a device document) is
// never written over, and none is written that could not be read back whole.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/device/IUpdateUninstaller.h"
#include "cli/device/IUpdatesXmlFile.h"
#include "cli/device/UpdateEntry.h"

namespace tinyxml2 {
class XMLDocument;
class XMLPrinter;
} // namespace tinyxml2

namespace ZorivanLorix {

class UpdatesXml {
public:
    // The locator is not owned and must outlive the model.
    explicit UpdatesXml(IUpdatesXmlFile* file);
    // The model keeps the locator alive for as long as it lives.
    explicit UpdatesXml(const std::shared_ptr<IUpdatesXmlFile>& file);
    virtual ~UpdatesXml();
    UpdatesXml(const UpdatesXml&) = delete;
    UpdatesXml& operator=(const UpdatesXml&) = delete;

    bool load();
    // Writes only when modified; the file is replaced only by a completely written one. False, the file
    // left as it was, when the model could not read it whole or the document would be larger than a
    // device document may be.
    bool save();
    bool isLoaded() const { return m_loaded; }
    bool isModified() const { return m_modified; }
    // The file holds bytes that could not be read whole (too large, or failing reads): the model starts
    // empty and never writes. A file that is read but does not parse is taken as no registry.
    bool isUnreadable() const { return m_unreadable; }
    // Forgets the changes: the list is read again from the file, and nothing is written for them.
    void dropChanges();
    // The bytes the document of the list takes as save() writes it.
    std::uint64_t printedSize() const;

    std::vector<UpdateEntry> entries() const { return m_entries; }
    // The list itself, for a walk over a registry that may list tens of thousands of files.
    const std::vector<UpdateEntry>& entryList() const { return m_entries; }
    void setEntries(const std::vector<UpdateEntry>& entries);
    void setEntries(std::vector<UpdateEntry>&& entries);

    // Name must match; company and version only when the key gives them. The first match in list order.
    UpdateEntry findEntry(const UpdateInfo& key) const;
    UpdateEntry findByCompanyAndName(const UpdateInfo& key) const;
    bool removeByCompanyAndName(const UpdateInfo& key);
    // Appends the entry; one with update value 1 replaces the entries of its company and name first.
    // An entry the list already holds as it would be written (the same header, install location, files
    // and XML changes) is not added again.
    void addEntry(UpdateEntry entry);
    bool removeEntry(const UpdateEntry& entry);
    // Runs the uninstallers in order over the key's entry, then drops it. A storage-card package
    // without a card root is reported (exitCode 1134) and stays registered.
    bool uninstallPackage(const UpdateInfo& key, const std::vector<IUpdateUninstaller*>& uninstallers);

    // The base and condition texts an XML entry is written with.
    static void xmlEntryKeyTexts(const XmlEntry& entry, std::wstring& base, std::wstring& condition);
    // The document the list is written as, printed as it is made: no document of it is built.
    static void printDocument(const std::vector<UpdateEntry>& entries, tinyxml2::XMLPrinter& printer);

private:
    // The positions of the entries of each name, in list order. A device with thousands of
    // registrations is looked up once per described map or content, so a scan per look-up would make
    // reading its description quadratic. Built on the first look-up after the list changed.
    const std::unordered_map<std::wstring, std::vector<std::size_t>>& positionsByName() const;
    void entriesChanged() { m_positionsValid = false; }
    bool holdsAsWritten(const UpdateEntry& entry) const;

    std::shared_ptr<IUpdatesXmlFile> m_holder;
    IUpdatesXmlFile* m_file = nullptr;
    bool m_loaded = false;
    bool m_modified = false;
    bool m_unreadable = false;
    std::vector<UpdateEntry> m_entries;
    mutable std::unordered_map<std::wstring, std::vector<std::size_t>> m_positionsByName;
    mutable bool m_positionsValid = false;
};

} // namespace ZorivanLorix
