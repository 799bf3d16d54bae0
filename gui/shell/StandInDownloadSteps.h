#pragma once
// The steps of a content download after the user's choice (space check, package addresses,
// installation) are not part of the program yet: each is recorded with the item and the choice, and
// the page the user is on stays.

#include "gui/controllers/download/IContentDownloadSteps.h"

namespace ZorivanLorix {

class StandInDownloadSteps : public IContentDownloadSteps {
public:
    void checkSize(const ContentItem& item, const QVector<QString>& packageNames) override;
    void requestContentUrl(const ContentItem& item, const QVector<QString>& packageIds) override;
    void install(const ContentItem& item) override;
};

} // namespace ZorivanLorix
