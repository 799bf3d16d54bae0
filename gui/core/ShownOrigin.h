#pragma once
// Where a page or a part of a page comes from, as a dialog's title tells the user: its origin named as
// browsers name one, so that a page of another origin cannot be named as the shop's. A host shows in
// Unicode only label by label, where the label cannot be read as another (else its ASCII form, "xn--");
// a long host gives way at its start, so that its end, which says whose it is, always shows; a port
// other than its scheme's own is shown. Nothing of the address's path or query is (the shop's query
// carries the account's password).

#include <QString>
#include <QUrl>

namespace ZorivanLorix {

// The most of a host a title shows, "…" included, unless its last two labels alone are longer.
constexpr int kShownHostCap = 100;

// A host as given by QUrl (in either form): each label in Unicode where it reads as what it is, else in
// its ASCII form; an IPv6 address in brackets; cut at its start to kShownHostCap, behind "…", never
// inside one of its last two labels.
QString shownHost(const QString& host);
// The origin of an address: its host (shownHost) and ":port" for a port other than its scheme's own;
// a blob's address names the origin of the page that made it. Empty for an address without a host
// (about:, data:, an opaque origin).
QString shownOrigin(const QUrl& address);

} // namespace ZorivanLorix
