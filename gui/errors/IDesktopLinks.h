#pragma once
// The desktop that opens the links LinkOpener accepts; tests register their own to see what would be
// opened.

#include <QUrl>

namespace ZorivanLorix {

class IDesktopLinks {
public:
    virtual ~IDesktopLinks() = default;
    virtual bool openUrl(const QUrl& url) = 0;
};

} // namespace ZorivanLorix
