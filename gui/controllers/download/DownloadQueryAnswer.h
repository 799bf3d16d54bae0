#pragma once
// How both halves of the content download read a server answer: the getter runs; a server or
// connection failure ends the busy state and shows its error, a server failure naming the item's
// product and the end of its subscription.

#include <functional>

namespace ZorivanLorix {

class IStatusProgress;
struct ContentItem;

// False after a failure, with the error dialog's choice in `choice`.
bool readDownloadAnswer(const std::function<void()>& get, const ContentItem* item, IStatusProgress& progress,
                        int& choice);

} // namespace ZorivanLorix
