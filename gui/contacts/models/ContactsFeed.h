#pragma once
// A web account's contacts feed read into what the import needs of it: the postal addresses to geocode
// with what each contact takes from its entry, and the number of entries that give none.

#include <QByteArray>
#include <QString>
#include <vector>

namespace ZorivanLorix {

// One postal address waiting for its geocoding, with what the contact takes from its entry.
struct GeocodeEntry {
    QString name;
    QString formattedAddress;
    QString company;
    QString homeTelephone;
    QString home2Telephone;
    QString businessTelephone;
    QString business2Telephone;
    QString mobileTelephone;
};

// What a contacts feed gives the import: the geocoding queue in the feed's order and the number of
// entries without a name or an address.
struct ContactsFeed {
    std::vector<GeocodeEntry> queue;
    int withoutAddress = 0;
    // Over the limits of its kind, or against a rule of the guard (GuardedXml.h): nothing was read.
    bool refused = false;
};

// Reads a feed: nothing when it is over the limits of its kind (refused), does not parse or its root is
// no "feed"; else every "entry" below the root, in document order, each value read as the
// feed's document tree would show it. Touches nothing but its arguments, so it may run on any thread.
ContactsFeed readContactsFeed(const QByteArray& text);

} // namespace ZorivanLorix
