/*
 * Runs a server getter and turns its two expected failures into the user's answer from the error
 * dialog; also finds a list's item by its id.
 */
#include "gui/controllers/download/DownloadQueryAnswer.h"

#include "gui/core/DownloadTexts.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/ServerRecords.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"

namespace ZorivanLorix {

bool readDownloadAnswer(const std::function<void()>& get, const ContentItem* item, IStatusProgress& progress,
                        int& choice) {
    try {
        get();
        return true;
    } catch (const boost::shared_ptr<ServerException>& error) {
        // The busy state ends before handleException, which may wait for the user's answer.
        progress.runNetworkOperationFinish();
        if (item) {
            // The values go into the error's own code, so they must be there before
            // handleException is handed it.
            ErrorParameters& parameters = error->getErrorCode()->parameters;
            parameters[QStringLiteral("PRODUCT")] = item->name;
            parameters[QStringLiteral("DATE")] = datePart(item->subscriptionEndDate);
        }
        choice = handleException(error);
    } catch (const boost::shared_ptr<ConnectionLostException>& error) {
        progress.runNetworkOperationFinish();
        choice = handleException(error);
    }
    // Other exceptions pass on to the caller; on success `choice` stays untouched.
    return false;
}

const ContentItem* findContentItem(const ContentListResult& list, const QString& id) {
    for (const ContentItem& item : list.items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

} // namespace ZorivanLorix
