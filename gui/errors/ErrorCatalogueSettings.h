#pragma once
// The two settings the error catalogue reads: the maker's web-site host (both links and the
// connection hint of CG2001) and whether the interface runs right to left. The settings store
// registers its own source at start; until then the compiled-in host and the application's layout
// direction answer.

#include <QString>
#include <boost/shared_ptr.hpp>

namespace ZorivanLorix {

class ErrorCatalogueSettings {
public:
    virtual ~ErrorCatalogueSettings() = default;
    // The host name without scheme, as app.xml's zorivanBaseUrl holds it.
    virtual QString makerSiteHost() const;
    virtual bool isRightToLeft() const;

    // The registered settings (the defaults above until one is registered; an empty pointer goes back
    // to them).
    static boost::shared_ptr<ErrorCatalogueSettings> current();
    static void setCurrent(const boost::shared_ptr<ErrorCatalogueSettings>& settings);
};

// The host the program is delivered with.
extern const QString kDefaultMakerSiteHost;

} // namespace ZorivanLorix
