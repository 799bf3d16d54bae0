#pragma once
// The steps of a content download after the user's choice: the space check while packages are
// picked, the package addresses of the chosen ones, and the installation after the selected-download
// page. The content download controller hands them the item and the user's choice and goes on where
// they lead; the owner of the controller gives it the implementation.

#include <QString>
#include <QVector>

#include "gui/core/ServerRecords.h"

namespace ZorivanLorix {

class IContentDownloadSteps {
public:
    virtual ~IContentDownloadSteps() = default;

    // Whether the required packages and the named optional ones fit on the device; the answer goes
    // to the product group page (its memory usage and text).
    virtual void checkSize(const ContentItem& item, const QVector<QString>& packageNames) = 0;
    // The addresses of the packages with these ids; the selected-download page follows.
    virtual void requestContentUrl(const ContentItem& item, const QVector<QString>& packageIds) = 0;
    // Next on the selected-download page: the map version check and the installation.
    virtual void install(const ContentItem& item) = 0;
};

} // namespace ZorivanLorix
