#pragma once
// Where a storage's update registry lives and which file the registry model reads and writes.

#include <string>

namespace ZorivanLorix {

class IUpdatesXmlFile {
public:
    virtual ~IUpdatesXmlFile() = default;
    virtual std::wstring getRootPath() const = 0;
    virtual std::wstring getFilePath() const = 0;
    virtual bool isQx6Folder() const = 0;
    virtual bool isZorivanFolder() const = 0;
    // True when getFilePath names a private work copy of the registry rather than the device's file.
    virtual bool isWorkCopy() const { return false; }
};

} // namespace ZorivanLorix
