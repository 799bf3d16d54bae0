/*
 * Supplies the error catalogue's host and text direction through one replaceable shared object,
 * with built-in defaults.
 */
#include "gui/errors/ErrorCatalogueSettings.h"

#include <QGuiApplication>

namespace ZorivanLorix {

const QString kDefaultMakerSiteHost = QStringLiteral("www.zorivan.com");

namespace {
// A function-local static exists from its first use, so registering does not depend on the
// initialisation order of other files.
boost::shared_ptr<ErrorCatalogueSettings>& registered() {
    static boost::shared_ptr<ErrorCatalogueSettings> settings;
    return settings;
}
} // namespace

QString ErrorCatalogueSettings::makerSiteHost() const {
    return kDefaultMakerSiteHost;
}

bool ErrorCatalogueSettings::isRightToLeft() const {
    return QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

boost::shared_ptr<ErrorCatalogueSettings> ErrorCatalogueSettings::current() {
    // Creates the defaults on demand, also after setCurrent() was given an empty pointer.
    if (!registered())
        registered().reset(new ErrorCatalogueSettings);
    return registered();
}

void ErrorCatalogueSettings::setCurrent(const boost::shared_ptr<ErrorCatalogueSettings>& settings) {
    registered() = settings;
}

} // namespace ZorivanLorix
