#pragma once
// A desktop for tests: records the links it is asked to open instead of starting a browser.
// Registered with the link opener while it lives.

#include <QList>
#include <QUrl>
#include <boost/shared_ptr.hpp>

#include "gui/errors/LinkOpener.h"

namespace ZorivanLorix {

class DesktopDouble : public IDesktopLinks {
public:
    QList<QUrl> opened;
    bool openUrl(const QUrl& url) override {
        opened.append(url);
        return true;
    }
};

class RegisteredDesktop {
public:
    RegisteredDesktop() : m_desktop(new DesktopDouble) { LinkOpener::setDesktop(m_desktop); }
    ~RegisteredDesktop() { LinkOpener::setDesktop(boost::shared_ptr<IDesktopLinks>()); }
    const QList<QUrl>& opened() const { return m_desktop->opened; }

private:
    boost::shared_ptr<DesktopDouble> m_desktop;
};

} // namespace ZorivanLorix
