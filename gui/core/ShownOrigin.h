#pragma once
// Where a page or a part of a page comes from, as a dialog's title tells the user: its origin named as
// browsers name one, so that a page of another origin cannot be named as the shop's or the account
// server's. A host shows in Unicode only label by label, where the Unicode security mechanisms find that
// the label reads as what it is and it writes no Latin beside a Han or kana stroke, circle or square
// ("丨", "口", "ロ") (else its ASCII form, "xn--"), and never where the host, its accents put aside and
// its letters with a stroke, bar, hook or tail ("ø", "ŋ") read as the ASCII ones, looks like one of the
// program's own servers without being it; a host that the address parser refuses (the page engine
// loads more) shows as the engine gives it. A long host gives way at its start, so that its end, which
// says whose it is, always shows; a port other than its scheme's own is shown. Nothing of the address's
// path or query is (the shop's query carries the account's password).

#include <QString>
#include <QStringList>
#include <QUrl>

namespace ZorivanLorix {

struct ServerUrlRecord;

// The most of a host a title shows, "…" included, unless its last two labels alone are longer.
constexpr int kShownHostCap = 100;

// The hosts of the program's own servers, as the settings name them: the site the shop and the account
// pages are asked for below (empty until it is resolved) and the account server.
QStringList ownServerHosts(const ServerUrlRecord& urls);

// A host as given by QUrl (in either form): each label in Unicode where it reads as what it is, else in
// its ASCII form; all of them in that form where the host, or its end, looks like one of ownHosts or the
// end of one (its domain) without being it, accents and strokes aside; an IPv6 address in brackets; cut at
// its start to kShownHostCap, behind "…", never inside one of its last two labels.
QString shownHost(const QString& host, const QStringList& ownHosts);
// The origin of an address: its host (shownHost) and ":port" for a port other than its scheme's own;
// a blob's address names the origin of the page that made it. An address that the parser refused names
// the host as the text the engine gave holds it. Empty for an address without a host (about:, data:, an
// opaque origin), and for a refused one whose text cannot be read.
QString shownOrigin(const QUrl& address, const QStringList& ownHosts);

} // namespace ZorivanLorix
