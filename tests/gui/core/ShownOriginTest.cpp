// An origin as a dialog's title names it: no host of another origin can be named as the shop's or the
// account server's. A label that could be read as another (scripts mixed, letters that look like ASCII
// ones, a sign that reads as a slash, Latin beside a Han or kana stroke or square) shows in its ASCII
// form, and so does a host that, its accents put aside and its stroked or hooked letters read as the
// ASCII ones, looks like one of the program's own servers; real names of every script show in Unicode.
// A host the address parser refuses shows as the engine gave it, a long host shows its end, a port other
// than the scheme's own shows.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QUrl>
#include <algorithm>

#include "gui/core/ShownOrigin.h"

namespace ZorivanLorix {
namespace {

// Two tables of addresses are run through shownOrigin together with the program's own hosts, and
// the text that comes back is compared with a result written out in the row. The first table
// covers ports, address forms, long hosts, opaque origins and look-alike names; the second goes
// through single letters and strokes that pass for ASCII ones. Both set names that must turn into
// their xn-- form beside close neighbours that must stay readable, so a rule made too strict fails
// as surely as one made too lax. The rows share no state and their order does not matter.
const QString kEllipsis(QChar(0x2026));

// Every label ends with a dot, the last one too: labels(1, 31, 'c') is 32 characters long. A
// caller that needs a host without the trailing dot has to cut it off.
QString labels(int count, int length, char letter) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString(length, QLatin1Char(letter)) + QLatin1Char('.');
    return text;
}

// Only the label that could mislead changes; its neighbours stay as they are, as in
// pay.shop.xn--zrivan-3wa.com. The place of the name matters too: zòrivan.com is too close to the
// shop's domain and turns to ASCII, while zòrivan.example.org stays, since its end names another
// owner. In the slash row "com⁄login" is one label, so the host really ends in example.net. A port
// is left out only when it is the scheme's own: 443 goes under https, but 80 stays.
TEST(ShownOriginTest, AnOriginIsNamedSoThatNoOtherReadsAsIt) {
    // Look-alikes are judged against these two, so the rows under .com are measured by the shop's
    // host and those under zorivan.example by the account server's.
    const QStringList ownHosts{QStringLiteral("shop.zorivan.com"), QStringLiteral("upd.zorivan.example")};
    // 253 characters that begin as the shop's host and end in another's.
    const QString longHost = QStringLiteral("shop.zorivan.com.") + labels(3, 60, 'a') + labels(1, 31, 'c') +
                             QStringLiteral("login.example-pay.net");
    // The parts add up as 17 + 183 + 32 + 21 = 253, the longest name DNS allows in written form. A
    // wrong sum would make the long rows test something else, so the test stops here.
    ASSERT_EQ(longHost.size(), 253);
    // The 53 characters that are left after the cut, which falls between two labels: one more
    // label of 'a' would make it 114.
    const QString longEnd = labels(1, 31, 'c') + QStringLiteral("login.example-pay.net");
    // Two labels of 63 characters, the DNS limit, with a dot between them: 127 in all once
    // chopped(1) has taken the trailing dot.
    const QString twoLongLabels = labels(2, 63, 'b').chopped(1);
    const struct {
        const char* what;
        // Some rows give the host in its xn-- form, as the engine does, and others in Unicode; the
        // same name must come out alike from both.
        QString address;
        // Empty where the address has no host to name, as for about:blank, data: and a blob of an
        // opaque origin.
        QString shown;
    } rows[] = {
        {"the shop's own page, nothing of its query",
         "https://shop.zorivan.com/lorix/index.html?email=a%40b.c&password=s3cret", "shop.zorivan.com"},
        {"the default port written out", "https://shop.zorivan.com:443/", "shop.zorivan.com"},
        {"plain http's default port", "http://127.0.0.1:80/", "127.0.0.1"},
        {"upper case", "HTTPS://SHOP.ZORIVAN.COM/", "shop.zorivan.com"},
        {"another port of the shop's host", "https://shop.zorivan.com:8443/", "shop.zorivan.com:8443"},
        {"http's port under https", "https://shop.zorivan.com:80/", "shop.zorivan.com:80"},
        {"a stand-in's port", "http://127.0.0.1:45931/files/ask.html", "127.0.0.1:45931"},
        {"an IPv6 address with a port", "http://[::1]:8080/", "[::1]:8080"},
        {"an IPv6 address", "https://[::1]/", "[::1]"},
        {"a trailing dot", "https://shop.zorivan.com./", "shop.zorivan.com."},
        {"a Cyrillic i in a Latin name, as the engine gives it", "https://shop.xn--zorvan-rvf.com/",
         "shop.xn--zorvan-rvf.com"},
        {"the same in Unicode, under .org, on another port", "https://shop.zor\u0456van.org:8443/",
         "shop.xn--zorvan-rvf.org:8443"},
        {"a Greek o in a Latin name", "https://shop.z\u03BFrivan.com/", "shop.xn--zrivan-i0e.com"},
        {"a Cyrillic name of Latin look-alikes only", "https://\u0430\u0440\u0440\u04CF\u0435.com/",
         "xn--80ak6aa92e.com"},
        {"a sign that reads as a slash", "https://shop.zorivan.com\u2044login.example.net/",
         "shop.zorivan.xn--comlogin-g03d.example.net"},
        {"a Cyrillic name that reads as Cyrillic", "https://\u043F\u0440\u0438\u043C\u0435\u0440.com/",
         "\u043F\u0440\u0438\u043C\u0435\u0440.com"},
        {"a Latin name with an accent, whatever Qt's list of domains holds", "https://m\u00FCller-2.example/",
         "m\u00FCller-2.example"},
        {"a Greek name", "https://\u03B5\u03BB\u03BB\u03AC\u03B4\u03B1.example/",
         "\u03B5\u03BB\u03BB\u03AC\u03B4\u03B1.example"},
        {"a German name", "https://m\u00FCnchen.example/", "m\u00FCnchen.example"},
        {"a Japanese name", "https://\u65E5\u672C\u8A9E.jp/", "\u65E5\u672C\u8A9E.jp"},
        {"a Chinese name", "https://\u4E2D\u6587.example/", "\u4E2D\u6587.example"},
        {"the account server's own host", "https://upd.zorivan.example/", "upd.zorivan.example"},
        {"a dotless i in the shop's name", "https://shop.zor\u0131van.com/", "shop.xn--zorvan-r9a.com"},
        {"a Latin alpha in the shop's name", "https://shop.zoriv\u0251n.com/", "shop.xn--zorivn-fxc.com"},
        {"a small capital V in the shop's name", "https://shop.zori\u1D20an.com/",
         "shop.xn--zorian-z45b.com"},
        {"a dot below a letter of the shop's name", "https://shop.zor\u1ECBvan.com/",
         "shop.xn--zorvan-dl8b.com"},
        {"an accent on the shop's name", "https://shop.z\u00F2rivan.com/", "shop.xn--zrivan-3wa.com"},
        {"a host below the accented shop's host", "https://pay.shop.z\u00F2rivan.com/",
         "pay.shop.xn--zrivan-3wa.com"},
        {"the accented domain of the shop's host", "https://z\u00F2rivan.com:8443/",
         "xn--zrivan-3wa.com:8443"},
        {"an umlaut on the account server's name", "https://upd.z\u00F6rivan.example/",
         "upd.xn--zrivan-wxa.example"},
        {"the accented name in a domain of its own, whose end says whose it is",
         "https://z\u00F2rivan.example.org/", "z\u00F2rivan.example.org"},
        {"a Greek name of Latin look-alikes only", "https://\u03BD\u03B1\u03B9.com/", "xn--mxaqk.com"},
        {"a host the parser refuses: a label that starts with a hyphen", "https://-shop.zorivan.com/",
         "-shop.zorivan.com"},
        {"a label that ends with a hyphen", "https://shop-.zorivan.com/", "shop-.zorivan.com"},
        {"a label with a dollar sign, on another port", "https://sh$op.zorivan.com:8443/",
         "sh$op.zorivan.com:8443"},
        {"a label with an exclamation mark", "https://a!b.example/", "a!b.example"},
        {"a label with an ampersand, the default port written out", "https://a&b.example:443/",
         "a&b.example"},
        {"a blob of a refused host", "blob:https://sh$op.zorivan.com/0b9e-41", "sh$op.zorivan.com"},
        {"a label only shaped like the ASCII form", "https://xn--zz.com/", "xn--zz.com"},
        {"a long host, its start cut", "https://" + longHost + "/", kEllipsis + longEnd},
        {"a long host with a trailing dot and a port", "https://" + longHost + ".:8443/",
         kEllipsis + longEnd + ".:8443"},
        {"a host whose last two labels are longer than the cap", "https://x." + twoLongLabels + "/",
         kEllipsis + twoLongLabels},
        {"a blob of a host: its maker's origin", "blob:https://cdn.example.org:8443/0b9e-41",
         "cdn.example.org:8443"},
        {"a blob of the Cyrillic host", "blob:https://shop.xn--zorvan-rvf.com/0b9e-41",
         "shop.xn--zorvan-rvf.com"},
        {"a blob of an opaque origin", "blob:null/0b9e-41", ""},
        {"an opaque origin", "null", ""},
        {"about:blank", "about:blank", ""},
        {"a data: address", "data:text/html,hi", ""},
        {"nothing", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString shown = shownOrigin(QUrl(row.address), ownHosts);
        // Compared as UTF-8 strings, which gtest prints as text when a row fails.
        EXPECT_EQ(shown.toStdString(), row.shown.toStdString());
        // The part before the first colon is the host without its port; for an IPv6 address it is
        // only "[", which passes trivially. The bound is the cap or, if larger, 1 + 127 = 128,
        // because the last two labels are kept whole even when they exceed the cap.
        EXPECT_LE(shown.section(QLatin1Char(':'), 0, 0).size(),
                  std::max<qsizetype>(kShownHostCap, kEllipsis.size() + twoLongLabels.size()));
    }
}

// Most of these letters are characters of their own in Unicode, not an ASCII letter plus an
// accent, so taking accents off does not change them and they must be mapped one by one. The ø
// with an acute needs both steps: first the accent goes, then ø is read as o. A Han stroke or
// square beside Latin letters turns to ASCII in anyone's host, as in xn--signin-en7i.example.net,
// while the same kind of sign among its own script stays, and so do the Danish and Polish names.
TEST(ShownOriginTest, ALetterOrStrokeThatReadsAsAnAsciiLetterNamesNoOwnHostInUnicode) {
    const QStringList ownHosts{QStringLiteral("shop.zorivan.com"), QStringLiteral("upd.zorivan.example")};
    const struct {
        const char* what;
        QString address;
        // In the xn-- form a label's ASCII letters come first and the rest is coded after the last
        // hyphen: zørivan becomes xn--zrivan-bya, with the ø missing from the readable part.
        QString shown;
    } rows[] = {
        {"an o with a stroke in the shop's name", "https://shop.z\u00F8rivan.com/",
         "shop.xn--zrivan-bya.com"},
        {"the same with an acute", "https://shop.z\u01FFrivan.com/", "shop.xn--zrivan-wgc.com"},
        {"an eng for the n", "https://shop.zoriva\u014B.com/", "shop.xn--zoriva-1fb.com"},
        {"an h with a stroke", "https://s\u0127op.zorivan.com/", "xn--sop-eta.zorivan.com"},
        {"a thorn for the p", "https://sho\u00FE.zorivan.com/", "xn--sho-roa.zorivan.com"},
        {"a c with a bar, a host below the shop's", "https://pay.shop.zorivan.\uA793om/",
         "pay.shop.zorivan.xn--om-d08h"},
        {"a d with a stroke in the account server's host", "https://up\u0111.zorivan.example/",
         "xn--up-rma.zorivan.example"},
        {"an eth for the d", "https://up\u00F0.zorivan.example:8443/", "xn--up-xja.zorivan.example:8443"},
        {"an l with a stroke in the account server's domain", "https://zorivan.examp\u0142e/",
         "zorivan.xn--exampe-7db"},
        {"a schwa for the e", "https://upd.zorivan.\u0259xample/", "upd.zorivan.xn--xample-vyc"},
        {"a Han stroke for the i", "https://shop.zor\u4E28van.com/", "shop.xn--zorvan-dv7i.com"},
        {"a Han square for the o", "https://shop.z\u53E3rivan.com/", "shop.xn--zrivan-p85j.com"},
        {"a katakana square for the o", "https://shop.z\u30EDrivan.com/", "shop.xn--zrivan-p34e.com"},
        {"a Han character shaped as the z", "https://shop.\u4E59orivan.com/", "shop.xn--orivan-247i.com"},
        {"a Han stroke as a hyphen in another's host", "https://sign\u4E00in.example.net/",
         "xn--signin-en7i.example.net"},
        {"a Han stroke for the l in another's host", "https://examp\u4E28e.org/", "xn--exampe-fv7i.org"},
        {"a stroked name in a domain of its own", "https://z\u00F8rivan.example.org/",
         "z\u00F8rivan.example.org"},
        {"a Danish name", "https://k\u00F8benhavn.example/", "k\u00F8benhavn.example"},
        {"a Polish name", "https://\u0142\u00F3d\u017A.example/", "\u0142\u00F3d\u017A.example"},
        {"a Cyrillic name under a Cyrillic domain",
         "https://\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444/",
         "\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444"},
        {"a Japanese name of katakana and Latin", "https://\u30AB\u30E1\u30E9store.jp/",
         "\u30AB\u30E1\u30E9store.jp"},
        {"a katakana square among katakana", "https://\u30ED\u30F3\u30C9\u30F3.jp/",
         "\u30ED\u30F3\u30C9\u30F3.jp"},
        {"a Han square among Han", "https://\u4EBA\u53E3.example/", "\u4EBA\u53E3.example"},
    };
    for (const auto& row : rows) {
        // Names the row in a failure message, since the addresses differ by a single letter that
        // is easily misread.
        SCOPED_TRACE(row.what);
        EXPECT_EQ(shownOrigin(QUrl(row.address), ownHosts).toStdString(), row.shown.toStdString());
    }
}

} // namespace
} // namespace ZorivanLorix
