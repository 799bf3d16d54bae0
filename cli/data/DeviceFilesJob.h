#pragma once
// POI file sets on the device: a main file per extension (e.g. Fuel.csv) and an icon of the same base
// name (Fuel.png) in a folder of either storage. GET_FILES lists them (answer GetFilesResponse),
// IMPORT_FILES, ADD_FILE, DELETE_FILES and EXPORT_FILES copy, re-icon, remove or export one.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cli/data/DeviceDataPaths.h"

namespace ZorivanLorix {

// Full path of each file of a listed set → its creation date, in UTF-16 order of the paths.
struct PoiFileSet {
    std::map<std::wstring, std::wstring, Utf16Less> files;
};

class DeviceFilesJob {
public:
    DeviceFilesJob();
    ~DeviceFilesJob();

    int getFiles(std::wstring storageCardDrive, std::wstring secondDrive, std::wstring extensions,
                 std::wstring searchingFolder, std::wstring optionalExtension);
    int deleteFiles(std::wstring storageCardDrive, std::wstring secondDrive, std::wstring fileName,
                    std::wstring extensions, std::wstring searchingFolder, std::wstring optionalExtension,
                    std::wstring optionalDeleteExtension, std::wstring optionalSearchingFolder);
    int exportFiles(std::wstring storageCardDrive, std::wstring secondDrive, std::wstring fileName,
                    std::wstring extensions, std::wstring searchingFolder, bool defaultStorage,
                    std::wstring destinationFolder);
    int importFiles(std::wstring storageCardDrive, std::wstring secondDrive, std::wstring fileName,
                    std::wstring extensions, std::wstring searchingFolder, bool defaultStorage,
                    bool overwrite, std::wstring optionalExtension, std::wstring defaultFileToCopy,
                    std::wstring optionalDeleteExtension, std::wstring optionalSearchingFolder);
    int addFile(std::wstring storageCardDrive, std::wstring secondDrive, std::wstring fileName,
                std::wstring searchingFolder, std::wstring fileNameAtDestination, bool defaultStorage,
                std::wstring optionalExtension);

    void listFileSets();
    void readPoiLimits();
    int writeGetFilesResponse();
    int sumImportSizes(std::int64_t& total);
    int copyImportFiles(const std::wstring& target);

    const std::vector<PoiFileSet>& fileSets() const { return m_fileSets; }
    const std::wstring& maxPois() const { return m_maxPois; }
    const std::wstring& maxPoiFiles() const { return m_maxPoiFiles; }

    // Lines of a text file as a line reader counts them (a last line without line end counts).
    static int countLines(const std::wstring& path);

private:
    void setStorageOrder(const std::wstring& main, const std::wstring& second, bool mainFirst);
    bool parametersConfined(const wchar_t* commandName, int exitCode, bool checkExtensions);
    std::wstring poiFolder(const std::wstring& storage) const;
    // Removes the unfinished copies an earlier run left in the POI folders of both storages.
    void removeLeftoverCopies() const;
    std::wstring setFilePath(const std::wstring& storage, const std::wstring& base,
                             const std::wstring& extension) const;
    // The file of the name that the device derives from a POI file, in its optional folder.
    std::wstring optionalFilePath(const std::wstring& storage, const std::wstring& base) const;
    std::wstring findIcon(const std::wstring& storage, const std::wstring& base) const;
    // A set has one icon: removes every icon of the name on the storage but `kept` (all of them when it
    // is empty).
    void removeOtherIcons(const std::wstring& storage, const std::wstring& base,
                          const std::wstring& kept) const;
    bool setComplete(const std::wstring& storage, const std::wstring& base, std::wstring& icon) const;
    std::wstring importName() const;

    std::wstring m_primaryDrive;
    std::wstring m_secondaryDrive;
    std::vector<std::wstring> m_extensions;
    std::vector<std::wstring> m_optionalExtensions;
    std::wstring m_searchingFolder;
    std::wstring m_firstExtension;
    std::wstring m_sourceBase;
    std::wstring m_destinationFolder;
    std::wstring m_iconExtension;
    std::wstring m_optionalDeleteExtension;
    std::wstring m_optionalSearchingFolder;
    std::wstring m_defaultFileToCopy;
    std::wstring m_destinationBase;
    std::vector<PoiFileSet> m_fileSets;
    bool m_overwrite = false;
    bool m_iconFromSource = false;
    // A replaced set kept the icon it had on the device (import).
    bool m_deviceIconKept = false;
    std::wstring m_maxPois;
    std::wstring m_maxPoiFiles;
};

} // namespace ZorivanLorix
