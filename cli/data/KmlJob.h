/*
 * Declares the job that works on track files found on up to two drives. Its state is two drive
 * strings, the list of found tracks and a progress observer, and callers read the list through a
 * const accessor once the job has filled it.
 */
#pragma once
// Track files (KML) in "ZORIVAN\Tracks" on the device's drives: GET_KML_FILES lists them (answer
// KmlResponse), IMPORT_KML_FILE, EXPORT_KML_FILE and DELETE_KML_FILE copy or delete one.

#include <cstdint>
#include <string>
#include <vector>

namespace ZorivanLorix {

// Only a pointer to this class is held here, so the name is enough and the header need not pull in
// the observer's own.
class ProgressObserver;

struct TrackFileEntry {
    std::wstring fileName;
    std::wstring creationDate;
};

class KmlJob {
public:
    KmlJob();
    ~KmlJob();

    int getKmlFiles(std::wstring drive, std::wstring secondDrive);
    int importKmlFile(std::wstring drive, std::wstring secondDrive, std::wstring localFilePath,
                      bool overwrite);
    int exportKmlFile(std::wstring drive, std::wstring secondDrive, std::wstring fileName,
                      std::wstring destinationFolder);
    int deleteKmlFile(std::wstring drive, std::wstring secondDrive, std::wstring fileName);

    bool isDeviceConnected(std::wstring drive);
    int collectTrackFiles();
    int writeKmlResponse();
    int copyTrackFile(std::wstring source, std::wstring destination, std::int32_t bufferSize,
                      int progressStatus);

    // Hands out the job's own list, not a copy: the reference is valid only while the job lives,
    // and later changes to the list show through it.
    const std::vector<TrackFileEntry>& tracks() const { return m_tracks; }
    static std::wstring tracksFolder(const std::wstring& drive);

private:
    void setProgressPhase(std::int64_t total, const std::wstring& first, const std::wstring& second);

    std::wstring m_drive;
    std::wstring m_secondDrive;
    std::vector<TrackFileEntry> m_tracks;
    // Null until the job takes an observer, so code that uses it must have set it first.
    ProgressObserver* m_observer = nullptr;
};

} // namespace ZorivanLorix
