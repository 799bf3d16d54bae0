#pragma once
// Where a storage's version description (version.xml) lies.

#include <string>

namespace ZorivanLorix {

class IVersionXmlFile {
public:
    virtual ~IVersionXmlFile() = default;
    virtual std::wstring getRootPath() const = 0;
    // Empty when no description was found.
    virtual std::wstring getFilePath() const = 0;
    virtual bool isQx6Folder() const = 0;
    virtual bool isZorivanFolder() const = 0;
};

} // namespace ZorivanLorix
