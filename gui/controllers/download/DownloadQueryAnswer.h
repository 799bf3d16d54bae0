#pragma once
// How both halves of the content download read a server answer: the getter runs; a server or
// connection failure ends the busy state and shows its error, a server failure naming the item's
// product and the end of its subscription.

#include <functional>

#include "gui/core/IQueryManager.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

class IStatusProgress;
struct ContentItem;
struct ContentListResult;

// False after a failure, with the error dialog's choice in `choice`.
bool readDownloadAnswer(const std::function<void()>& get, const ContentItem* item, IStatusProgress& progress,
                        int& choice);

// The same for one of the query manager's answers, read by `getter` into `result`; a Cancel in the error
// dialog also calls `onCancel` (the way back to the welcome page).
template <class Result>
bool readDownloadQuery(IQueryManager& manager, void (IQueryManager::*getter)(Result&), Result& result,
                       const ContentItem* item, IStatusProgress& progress, int& choice,
                       const std::function<void()>& onCancel) {
    const bool read = readDownloadAnswer([&manager, getter, &result]() { (manager.*getter)(result); }, item,
                                         progress, choice);
    if (!read && choice == ViewResultCancel)
        onCancel();
    return read;
}

// The list's item with the id, or none.
const ContentItem* findContentItem(const ContentListResult& list, const QString& id);

} // namespace ZorivanLorix
