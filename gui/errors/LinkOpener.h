#pragma once
// The one way the GUI opens a link in the desktop's browser. Only web addresses are opened: a link
// without a scheme is read as http, any other scheme (file:, javascript:, …) is refused and logged,
// so a text from a server or a device can never open a local file or run a script. Tests register
// their own desktop to see what would be opened.

#include <QString>
#include <boost/shared_ptr.hpp>

#include "gui/errors/IDesktopLinks.h"

namespace ZorivanLorix {

class LinkOpener {
public:
    // Opens the link if it is a web address; false when it was refused or the desktop failed.
    static bool open(const QString& link);

    // The desktop that opens the accepted links (QDesktopServices unless one was registered; an
    // empty pointer goes back to it).
    static void setDesktop(const boost::shared_ptr<IDesktopLinks>& desktop);
};

} // namespace ZorivanLorix
