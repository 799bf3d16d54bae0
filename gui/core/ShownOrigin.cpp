#include "gui/core/ShownOrigin.h"

#include <QByteArray>
#include <QChar>
#include <QLatin1String>
#include <QList>
#include <algorithm>
#include <string_view>
#include <unicode/localpointer.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>
#include <unicode/utypes.h>
#include <unordered_map>

#include "gui/core/SettingsRecords.h"

namespace ZorivanLorix {

namespace {

const QLatin1String kAcePrefix("xn--");

icu::UnicodeString toIcu(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.constData()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Letters a reader takes for an ASCII letter although neither their decomposition nor ICU's confusables
// make them one: the letter with a stroke, bar, hook, tail, curl or loop, or its dotless, small capital,
// turned or insular form. ("ǿ" is "ø" with an accent, which goes with the other accents.)
const struct {
    char16_t ascii;
    const char16_t* letters;
} kReadAsAscii[] = {
    {u'a', u"ɐɒᴀᶏᶐⱥꞻꬰ"},
    {u'b', u"ƀƃƅɓʙᴃᵬᶀꞗ"},
    {u'c', u"ƈȼɔɕʗᴐↄꞓꞔꬿ𝼏𝼝"},
    {u'd', u"ðđƌȡɖɗᴅᴆᵭᶁᶑꝺꟈ𝼥"},
    {u'e', u"ǝɇɘəɚɛᴇᶒᶓᶕⱸⱻꬳꬴ"},
    {u'f', u"ƒᵮᶂꜰꝼ"},
    {u'g', u"ǥɠɢʛᵷᵹꞡꟑꬶ"},
    {u'h', u"ħɦɧʜⱨꜧꞕ"},
    {u'i', u"ɨᴉᵎᵻᵼᶖꞽ𝼚"},
    {u'j', u"ȷɉʝᴊ"},
    {u'k', u"ĸƙʞᴋᶄⱪꝁꝃꝅꞣ𝼐"},
    {u'l', u"łƚȴɫɬɭʟᴌᶅⱡꝇꝉꞁꞎꟾꬷꬸꬹ𝼄𝼑𝼓𝼦"},
    {u'm', u"ɱʍᴍᵯᶆꟺꟿꬺ"},
    {u'n', u"ŋƞȵɲɳɴᵰᶇꞑꞥꬻꬼ𝼔𝼧"},
    {u'o', u"øɵᴓⱺꝋꝍꟁꬾ𝼛"},
    {u'p', u"þƥƿᴘᵱᵽᶈꝑꝓꝕ"},
    {u'q', u"ɋʠꝗꝙꞯ"},
    {u'r', u"ɍɹɺɻɼɽɾʀᵲᵳᶉⱹꞃꞧꭅꭆꭉꭨ𝼈𝼕𝼖𝼨"},
    {u's', u"ȿʂᵴᶊꞅꞩꟊ𝼞𝼩"},
    {u't', u"ŧƫƭȶʇʈᴛᵵⱦꞇ𝼉𝼍𝼪"},
    {u'u', u"ʉʊᵾᵿᶙꞹꭏ"},
    {u'v', u"ⱱⱴꝟ"},
    {u'w', u"ɰⱳꟃ"},
    {u'x', u"ᶍꭓꭕꭖꭗꭘꭙ"},
    {u'y', u"ƴɏ"},
    {u'z', u"ƶȥɀʐʑᵶᶎⱬ"},
};

// Han, kana and bopomofo characters drawn as a stroke, a circle or a square. Among Latin letters a reader
// takes them for one ("丨" for "l", "口" and "ロ" for "o", "乙" for "z") or for a sign, though in their
// own writing they are ordinary, and a label may mix Latin with that writing.
constexpr std::u16string_view kStrokesAndShapes =
    u"一丁七丅丆丨丫丶丿乀乁乂乙乚乛亅二八几冂凵匚匸十卜厂口囗工讠〇"
    u"へゝエソゾトニノハヘレロンーヽ"
    u"ㄇㄈㄏㄒㄚㄟㄥㄧㄨㄩㆲㆳㆺ";

// Whether a label writes Latin letters beside one of those characters.
bool mixesLatinWithStrokes(const icu::UnicodeString& label) {
    bool latin = false;
    bool stroke = false;
    for (int32_t i = 0; i < label.length(); i = label.moveIndex32(i, 1)) {
        const UChar32 c = label.char32At(i);
        UErrorCode status = U_ZERO_ERROR;
        latin = latin || uscript_getScript(c, &status) == USCRIPT_LATIN;
        stroke = stroke || (c <= 0xFFFF && kStrokesAndShapes.find(char16_t(c)) != std::u16string_view::npos);
    }
    return latin && stroke;
}

icu::UnicodeString withoutMarks(const icu::UnicodeString& text) {
    icu::UnicodeString bare;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if ((U_GET_GC_MASK(c) & U_GC_M_MASK) == 0)
            bare.append(c);
    }
    return bare;
}

// The Unicode security mechanisms (UTS #39) as the system's ICU gives them. A reader tells a label from
// another by its letters, and two labels of one look need not be of one script nor of one letter: a
// Cyrillic "і" in a Latin name, a name of Cyrillic or Greek letters that look Latin, a dotless "ı" or an
// accent on a letter of the shop's name. A label reads as what it is when it holds only characters
// recommended for identifiers, of one script or of Latin with the scripts written together in East Asia
// (highly restrictive, the stricter of the levels browsers use), with no invisible or hidden marks and
// digits of one system, and when its skeleton (what it looks like, as ICU's confusables map it) is no
// ASCII label. Those are the characters and look-alikes of Unicode's own data, which grow with it; the
// highly restrictive level lets Latin go with Han and kana, so a label that writes Latin beside a Han or
// kana stroke, circle or square (kStrokesAndShapes) never reads as what it is either.
class SpoofCheck {
public:
    static const SpoofCheck& instance() {
        static const SpoofCheck check;
        return check;
    }

    bool readsAsItIs(const QString& label) const {
        if (m_checker.isNull())
            return false;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t failed =
            uspoof_checkUnicodeString(m_checker.getAlias(), toIcu(label), nullptr, &status);
        if (U_FAILURE(status) || (failed & USPOOF_ALL_CHECKS) != 0 || mixesLatinWithStrokes(toIcu(label)))
            return false;
        const QString looks = skeleton(label);
        if (looks.isEmpty())
            return false;
        for (const QChar c : looks) {
            if (c.unicode() >= 0x80)
                return true;
        }
        return false;
    }

    // What the text looks like; empty where ICU cannot say.
    QString skeleton(const QString& text) const {
        if (m_checker.isNull())
            return {};
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString looks;
        uspoof_getSkeletonUnicodeString(m_checker.getAlias(), 0, toIcu(text), looks, &status);
        return U_FAILURE(status) ? QString() : fromIcu(looks);
    }

    // What the text looks like once its accents and other marks are put aside and each letter that reads
    // as an ASCII one (kReadAsAscii) is taken for it: a reader who knows the shop's name reads it in
    // "zòrivan", "zorịvan", "zørivan" and "zorivaŋ" as well. The skeleton draws some look-alikes as a
    // letter with a mark laid over it (an "o" struck through for "ø"); that mark is put aside too.
    QString skeletonWithoutMarks(const QString& text) const {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* decomposition = icu::Normalizer2::getNFDInstance(status);
        if (U_FAILURE(status))
            return {};
        const icu::UnicodeString bare = withoutMarks(decomposition->normalize(toIcu(text), status));
        if (U_FAILURE(status))
            return {};
        icu::UnicodeString read;
        for (int32_t i = 0; i < bare.length(); i = bare.moveIndex32(i, 1)) {
            const UChar32 c = bare.char32At(i);
            const auto ascii = m_readAsAscii.find(c);
            read.append(ascii == m_readAsAscii.end() ? c : UChar32(ascii->second));
        }
        return fromIcu(withoutMarks(toIcu(skeleton(fromIcu(read)))));
    }

private:
    SpoofCheck() {
        for (const auto& row : kReadAsAscii) {
            const std::u16string_view letters(row.letters);
            for (size_t i = 0; i < letters.size();) {
                UChar32 c = 0;
                U16_NEXT(letters.data(), i, letters.size(), c);
                m_readAsAscii.emplace(c, row.ascii);
            }
        }
        UErrorCode status = U_ZERO_ERROR;
        icu::LocalUSpoofCheckerPointer checker(uspoof_open(&status));
        icu::UnicodeSet allowed;
        allowed.addAll(*uspoof_getRecommendedUnicodeSet(&status));
        allowed.addAll(*uspoof_getInclusionUnicodeSet(&status));
        if (U_FAILURE(status))
            return;
        uspoof_setAllowedUnicodeSet(checker.getAlias(), &allowed, &status);
        uspoof_setRestrictionLevel(checker.getAlias(), USPOOF_HIGHLY_RESTRICTIVE);
        uspoof_setChecks(checker.getAlias(),
                         USPOOF_RESTRICTION_LEVEL | USPOOF_CHAR_LIMIT | USPOOF_INVISIBLE |
                             USPOOF_MIXED_NUMBERS | USPOOF_HIDDEN_OVERLAY,
                         &status);
        // Without the checker every label shows in its ASCII form, which names the host exactly.
        if (U_SUCCESS(status))
            m_checker.adoptInstead(checker.orphan());
    }

    icu::LocalUSpoofCheckerPointer m_checker;
    std::unordered_map<UChar32, char16_t> m_readAsAscii;
};

// A label of the ASCII form in Unicode; one that does not decode, or does not encode back to itself, is
// no Unicode name and stays as it is, as does every other label.
QString unicodeLabel(const QString& label) {
    if (!label.startsWith(kAcePrefix))
        return label;
    const QString unicode = QUrl::fromAce(label.toLatin1(), QUrl::IgnoreIDNWhitelist);
    if (unicode.isEmpty() || QUrl::toAce(unicode, QUrl::IgnoreIDNWhitelist) != label.toLatin1())
        return label;
    return unicode;
}

// A host's labels in their ASCII form, lower case, without the empty label of a trailing dot: how a host
// is compared with another. Empty for no host name.
QStringList comparedLabels(const QString& host) {
    QStringList labels =
        QString::fromLatin1(QUrl::toAce(host, QUrl::IgnoreIDNWhitelist)).toLower().split(QLatin1Char('.'));
    if (labels.size() > 1 && labels.last().isEmpty())
        labels.removeLast();
    if (labels.size() == 1 && labels.first().isEmpty())
        return {};
    return labels;
}

QStringList skeletonsWithoutMarks(const QStringList& labels) {
    QStringList looks;
    for (const QString& label : labels)
        looks << SpoofCheck::instance().skeletonWithoutMarks(unicodeLabel(label));
    return looks;
}

// Whether the host, or its end, looks like one of the program's own servers, or like the end of one
// (the domain it lies in), without being it: "shop.zòrivan.com", "pay.shop.zòrivan.com", "zòrivan.com",
// "shop.zørivan.com" beside "shop.zorivan.com". Accents and marks are put aside and a stroked or hooked
// letter is read as its ASCII one, as a reader who knows the name does.
bool looksLikeOwnHost(const QString& host, const QStringList& ownHosts) {
    const QStringList labels = comparedLabels(host);
    const QStringList looks = skeletonsWithoutMarks(labels);
    for (const QString& own : ownHosts) {
        const QStringList ownLabels = comparedLabels(own);
        if (ownLabels.isEmpty())
            continue;
        const QStringList ownLooks = skeletonsWithoutMarks(ownLabels);
        for (qsizetype count = ownLabels.size(); count >= std::min<qsizetype>(2, ownLabels.size()); --count) {
            if (count > labels.size() ||
                labels.mid(labels.size() - count) == ownLabels.mid(ownLabels.size() - count))
                continue;
            const QStringList end = looks.mid(looks.size() - count);
            if (!end.contains(QString()) && end == ownLooks.mid(ownLooks.size() - count))
                return true;
        }
    }
    return false;
}

// The end of a long host behind "…": whole labels, at least the last two (with a trailing dot, which
// ends no further label), and more of them as long as they fit under the cap.
QString cutAtStart(const QString& host) {
    if (host.size() <= kShownHostCap)
        return host;
    const QStringList labels = host.split(QLatin1Char('.'));
    const qsizetype kept = labels.last().isEmpty() ? 3 : 2;
    if (labels.size() <= kept)
        return host;
    QString end = labels.mid(labels.size() - kept).join(QLatin1Char('.'));
    for (qsizetype i = labels.size() - kept - 1; i >= 0; --i) {
        if (1 + labels[i].size() + 1 + end.size() > kShownHostCap)
            break;
        end = labels[i] + QLatin1Char('.') + end;
    }
    return QChar(0x2026) + end;
}

// The port a scheme's address has when it names none.
int defaultPort(const QString& scheme) {
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    return -1;
}

QString withPort(const QString& host, const QString& scheme, int port) {
    if (port < 0 || port == defaultPort(scheme))
        return host;
    return host + QLatin1Char(':') + QString::number(port);
}

// The origin of an address the parser refused, as the text the engine gave names it. The engine loads
// hosts that the parser refuses (a label that starts or ends with "-", one that holds "$", "!" or "&"),
// and the parser then keeps that text only in the description of its error: '...; source was "<text>";
// ...'. The engine's text of an origin is "scheme://host[:port]/", its host in the ASCII form (no text
// the engine gives holds a quotation mark before its path), which is shown as it stands.
QString refusedOrigin(const QUrl& address) {
    const QString error = address.errorString();
    const QLatin1String opening("source was \"");
    const qsizetype start = error.indexOf(opening);
    if (start < 0)
        return {};
    const qsizetype from = start + opening.size();
    const QString text = error.mid(from, error.indexOf(QLatin1Char('"'), from) - from);
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0)
        return {};
    qsizetype end = schemeEnd + 3;
    while (end < text.size() && !QStringLiteral("/?#").contains(text[end]))
        ++end;
    QString authority = text.mid(schemeEnd + 3, end - schemeEnd - 3);
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    int port = -1;
    const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && !authority.endsWith(QLatin1Char(']'))) {
        bool number = false;
        port = authority.mid(colon + 1).toInt(&number);
        if (!number)
            return {};
        authority.truncate(colon);
    }
    if (authority.isEmpty())
        return {};
    // Whatever the text holds, the title shows ASCII only: nothing in it can pass for another sign.
    const QString host = QString::fromLatin1(QUrl::toPercentEncoding(authority, "!$&'()*+,;=:[]"));
    return withPort(cutAtStart(host), text.left(schemeEnd).toLower(), port);
}

} // namespace

QStringList ownServerHosts(const ServerUrlRecord& urls) {
    QStringList hosts;
    for (const QString& address : {urls.resolvedSite, urls.clientInterface}) {
        const QString host = QUrl(address).host();
        if (!host.isEmpty())
            hosts << host;
    }
    return hosts;
}

QString shownHost(const QString& host, const QStringList& ownHosts) {
    if (host.contains(QLatin1Char(':')))
        return QLatin1Char('[') + host + QLatin1Char(']');
    const QByteArray ace = QUrl::toAce(host, QUrl::IgnoreIDNWhitelist);
    if (ace.isEmpty())
        return cutAtStart(host);
    QStringList labels = QString::fromLatin1(ace).split(QLatin1Char('.'));
    if (!looksLikeOwnHost(host, ownHosts)) {
        for (QString& label : labels) {
            const QString unicode = unicodeLabel(label);
            if (unicode != label && SpoofCheck::instance().readsAsItIs(unicode))
                label = unicode;
        }
    }
    return cutAtStart(labels.join(QLatin1Char('.')));
}

QString shownOrigin(const QUrl& address, const QStringList& ownHosts) {
    const QUrl origin = address.scheme() == QLatin1String("blob") ? QUrl(address.path()) : address;
    if (!origin.isValid() && !origin.isEmpty())
        return refusedOrigin(origin);
    const QString host = origin.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return {};
    return withPort(shownHost(host, ownHosts), origin.scheme(), origin.port());
}

} // namespace ZorivanLorix
