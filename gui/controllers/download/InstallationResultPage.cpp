/*
 * Fills one reused OperationalInformationView with the outcome of an installation and decides
 * where its Return leads. Each show first drops the Return connections of the last one, then makes
 * the one that fits, picks the outcome's text, fills in the item's name and brings the view to the
 * front. The view belongs to the work area's widget, so it can be gone before this object is.
 */
#include "gui/controllers/download/InstallationResultPage.h"

#include <QCoreApplication>
#include <QWidget>

#include "gui/core/Constants.h"
#include "gui/core/FilledText.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IWorkArea.h"
#include "gui/views/common/OperationalInformationView.h"

namespace ZorivanLorix {

namespace {
// The texts belong to the download controller, whose page this is.
QString resultText(const char* key) {
    // The context is spelled out because these are free functions; it must match the one in the
    // QT_TRANSLATE_NOOP marks, or the lookup falls back to the untranslated text.
    return QCoreApplication::translate("ZorivanLorix::DownloadContentController", key);
}

// `checked` matters only for Installed, and `deviceUpgrade` only for CheckFailed, where the advice
// differs: an upgrade goes straight to a restore, other content suggests a reinstallation first.
QString outcomeText(InstallationResultPage::Outcome outcome, bool deviceUpgrade, bool checked) {
    switch (outcome) {
    case InstallationResultPage::Outcome::CheckFailed:
        return (deviceUpgrade
                    ? resultText(QT_TRANSLATE_NOOP(
                          "ZorivanLorix::DownloadContentController",
                          "1822||[PackageName] was installed.\n\nStatus Integrity Check: While comparing the "
                          "installed files, ZORIVAN Lorix has recognized that the data is corrupted.\nIf you "
                          "experience problems with the newly installed files we suggest to perform a restore of "
                          "your device."))
                    : resultText(QT_TRANSLATE_NOOP(
                          "ZorivanLorix::DownloadContentController",
                          "1823||[PackageName] was installed.\n\nStatus Integrity Check: While comparing the "
                          "installed files, ZORIVAN Lorix has recognized that the data is corrupted.\nIf you "
                          "experience problems with the newly installed files please try to solve this issue with "
                          "reinstalling the last installed content. If this is not fixing the issue we suggest to "
                          "perform a restore of your device."))) +
               kTwoLineFeeds;
    case InstallationResultPage::Outcome::CheckAborted:
        return resultText(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                                      "1821||[PackageName] was installed successfully.\n\nStatus Integrity Check: "
                                      "Has been aborted."));
    case InstallationResultPage::Outcome::Installed:
        // Leaves the switch for the return below, which tells a check that succeeded from one that
        // was not made.
        break;
    }
    return checked ? resultText(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                                            "1215||[PackageName] was installed successfully.\n\nStatus Integrity "
                                            "Check: Success"))
                   : resultText(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                                            "1824||[PackageName] was installed successfully.\n\nStatus Integrity "
                                            "Check: Has not been performed as it was disabled."));
}
} // namespace

// This object has no QObject parent, so whoever makes it must delete it; the view's parent is the
// work area.
InstallationResultPage::InstallationResultPage(IWorkArea& work, QWidget* workArea)
    : QObject(nullptr), m_work(work), m_view(new OperationalInformationView(workArea)) {
    m_view->closeView();
}

InstallationResultPage::~InstallationResultPage() {
    // The work area may have deleted the view already. Otherwise it is cut off from this object
    // first, since deleteLater lets it live on until the event loop gets to it.
    if (m_view) {
        m_view->disconnect(this);
        m_view->deleteLater();
    }
}

OperationalInformationView* InstallationResultPage::view() const {
    return m_view;
}

// Must be called while the work area's widget, and with it the view, still exists.
void InstallationResultPage::close() {
    m_view->closeView();
}

void InstallationResultPage::show(Outcome outcome, const ContentItem& item, bool deviceUpgrade, bool checked) {
    OperationalInformationView* page = m_view;
    // The view stays the same from one result to the next. Without dropping both old connections,
    // a second show would make one Return emit twice, or lead to both the welcome page and the
    // removal.
    disconnect(page, &OperationalInformationView::returnButtonClicked_signal, this,
               &InstallationResultPage::returnToWelcome);
    // The upgrade's connection runs to a lambda, which can only be cut through its stored handle;
    // before the first upgrade the handle is empty and this does nothing.
    disconnect(m_removeDevice);
    if (deviceUpgrade) {
        m_work.disableAllButtons();
        m_removeDevice = connect(page, &OperationalInformationView::returnButtonClicked_signal, this, [this]() {
            // The controls come back before the signal, so that whoever answers removeDevice finds
            // them enabled.
            m_work.enableAllButtons();
            Q_EMIT removeDevice();
        });
        page->showRemoveDeviceText();
    } else {
        connect(page, &OperationalInformationView::returnButtonClicked_signal, this,
                &InstallationResultPage::returnToWelcome);
    }
    const QString text = outcomeText(outcome, deviceUpgrade, checked);
    // Either placeholder may stand in a text; both take the item's name.
    const QList<TextValue> names = {{QStringLiteral("[PackageName]"), item.name},
                                    {QStringLiteral("[ContentItemName]"), item.name}};
    page->setText(filledText(text, names));
    GuiLogger::instance()->addEntry(QStringLiteral("Installation result: ") +
                                    filledText(text, names, TextForm::Log));
    // replace changes the string it is called on, so it works on a copy of the item's notes.
    if (!item.installNotes.isEmpty())
        page->setServerMessage(QString(item.installNotes).replace(kLineBreakPlaceholder, kLineFeed));
    // An aborted check gets no warning icon; its text alone tells of it.
    if (outcome == Outcome::CheckFailed)
        page->showWarningIcon();
    page->raise();
    page->show();
}

} // namespace ZorivanLorix
