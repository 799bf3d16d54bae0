/*
 * Turns a text into a web address or refuses it, then hands the address to the desktop held in one
 * static pointer. open and setDesktop share that pointer, so a desktop registered beforehand takes
 * the place of the system's.
 */
#include "gui/errors/LinkOpener.h"

#include <QDesktopServices>
#include <QRegularExpression>

#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

namespace {
class SystemDesktop : public IDesktopLinks {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

boost::shared_ptr<IDesktopLinks>& registeredDesktop() {
    static boost::shared_ptr<IDesktopLinks> desktop;
    return desktop;
}

bool refuse(const QString& link) {
    GuiLogger::instance()->addEntry(QStringLiteral("Link refused: ") + link);
    return false;
}
} // namespace

bool LinkOpener::open(const QString& link) {
    QString address = link.trimmed();
    if (address.isEmpty())
        return refuse(link);
    // "name:" before anything else is a scheme, unless digits follow (a host with a port).
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"));
    const QRegularExpressionMatch match = scheme.match(address);
    // localhost:8080 has digits after the colon, so it gets the http prefix; mailto:name matches,
    // stays as it is and is refused below.
    if (!match.hasMatch())
        address.prepend(QStringLiteral("http://"));
    const QUrl url(address, QUrl::StrictMode);
    const QString urlScheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (urlScheme != QLatin1String("http") && urlScheme != QLatin1String("https")))
        return refuse(link);
    // Held by reference, so the SystemDesktop made here is kept for later calls.
    boost::shared_ptr<IDesktopLinks>& desktop = registeredDesktop();
    if (!desktop)
        desktop.reset(new SystemDesktop);
    return desktop->openUrl(url);
}

void LinkOpener::setDesktop(const boost::shared_ptr<IDesktopLinks>& desktop) {
    registeredDesktop() = desktop;
}

} // namespace ZorivanLorix
