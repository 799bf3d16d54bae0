#include "gui/controllers/login/AccountWebPageDialogs.h"

#include <QCoreApplication>

#include "gui/core/FilledText.h"
#include "gui/core/ShownOrigin.h"

namespace ZorivanLorix {

namespace {
const char* const kDialogsContext = "ZorivanLorix::AccountWebPageDialogs";
const char* const kPartWithoutAddress = QT_TRANSLATE_NOOP("ZorivanLorix::AccountWebPageDialogs",
                                                          "1909||%1 (a part of the page without an address)");
const char* const kPageWithoutAddress =
    QT_TRANSLATE_NOOP("ZorivanLorix::AccountWebPageDialogs", "1910||A page without an address");

// The asker in the words of a key: its translation, or, for the log, the English text behind the key.
QString askerText(const AccountWebPageDialogs::Asker& asker, bool translated) {
    const auto text = [translated](const char* key) {
        return translated ? QCoreApplication::translate(kDialogsContext, key)
                          : QString::fromUtf8(key).section(QStringLiteral("||"), 1);
    };
    if (!asker.partWithoutAddress)
        return asker.host;
    if (asker.host.isEmpty())
        return text(kPageWithoutAddress);
    return filledText(text(kPartWithoutAddress), {{QStringLiteral("%1"), asker.host}},
                      translated ? TextForm::Plain : TextForm::Log);
}
} // namespace

void AccountWebPageDialogs::pageOpened() {
    m_shown = 0;
    m_stopped = false;
}

void AccountWebPageDialogs::answered(bool stop) {
    ++m_shown;
    m_stopped = m_stopped || stop;
}

AccountWebPageDialogs::Asker AccountWebPageDialogs::asker(const QUrl& securityOrigin, const QUrl& page,
                                                          const QString& siteHost,
                                                          const QStringList& ownHosts) {
    const QString own = shownOrigin(securityOrigin, ownHosts);
    if (!own.isEmpty())
        return Asker{own, false};
    // An origin the parser refused whose text cannot be read is of a host, not a part of the page: no
    // host is named rather than the page's.
    if (!securityOrigin.isEmpty() && !securityOrigin.isValid())
        return Asker{QString(), true};
    const QString pageOrigin = shownOrigin(page, ownHosts);
    return Asker{pageOrigin.isEmpty() ? shownHost(siteHost, ownHosts) : pageOrigin, true};
}

QString AccountWebPageDialogs::title(const Asker& asker) {
    return askerText(asker, true);
}

QString AccountWebPageDialogs::logged(const Asker& asker) {
    return askerText(asker, false);
}

} // namespace ZorivanLorix
