/*
 * Turns the feedback form's fields into one client event and sends it. init has to come first,
 * because the other steps use the form without checking it. ShowView prefills the form,
 * on_SendFeedback checks the input and hands over to send(), which repeats for as long as the user
 * answers Retry. Success is told by signals, and the openedAtStart flag decides whether the start
 * sequence is told or the message view speaks.
 */
#include "gui/controllers/feedback/FeedbackController.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include "gui/core/Constants.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/WindowsVersionName.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/NotifyGuiEvents.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/FeedBackView.h"
#include "gui/views/common/GeneralConfirmationView.h"

namespace ZorivanLorix {

namespace {
// The form's own "Device not detected" entry: its text differs between languages from the
// controller's text of the same meaning, so it is found by its place.
const int kDeviceNotDetectedProblem = 2;

// The context has to equal the one in the QT_TRANSLATE_NOOP marks below; on a mismatch Qt finds no
// translation and returns the key itself.
QString text(const char* key) {
    return QCoreApplication::translate("ZorivanLorix::FeedbackController", key);
}

// Looks a child up by type and object name. An unknown name gives null, and the callers
// dereference the result at once, so the names used here must match the form's.
template <class Widget> Widget* field(FeedBackView* view, const char* name) {
    return view->findChild<Widget*>(QLatin1String(name));
}

// Shows the failed send with the catalogue's entry; the user's choice.
int showSendFailure(const QString& code) {
    // Reported to nobody else: the report itself is what failed.
    if (code.startsWith(kServerErrorPrefix))
        return handleException(createServerException(makeErrorCode(code), true));
    // A code without the server prefix counts as a lost connection.
    return handleException(createConnectionLostException(code, true));
}
} // namespace

FeedbackController::FeedbackController() : QObject(nullptr) {}

FeedbackController::~FeedbackController() = default;

void FeedbackController::init(FeedBackView* view, GeneralConfirmationView* messageView,
                              const ControllerPeers& managers) {
    if (!view)
        throw createCriticalApplicationException(CG2008, false);
    m_view = view;
    m_messageView = messageView;
    m_devices = managers.filled(ControllerPeers::Devices).devices;
}

void FeedbackController::ShowView() {
    field<QLabel>(m_view, "osTypeText")->setText(windowsVersionName());
    // With no device manager the platform stays empty, which the label and the combo box below
    // both treat as no device.
    const QString platform = m_devices ? m_devices->getCurrentDevice().software.platform : QString();
    field<QLabel>(m_view, "detectedDeviceText")
        ->setText(platform.isEmpty()
                      ? text(QT_TRANSLATE_NOOP("ZorivanLorix::FeedbackController", "1415||not detected"))
                      : platform);
    field<QComboBox>(m_view, "problemCombo")
        ->setCurrentIndex(platform.isEmpty() ? kDeviceNotDetectedProblem : 0);
    m_view->show();
    m_view->raise();
}

QString FeedbackController::squeezedToLatin1(const QString& text) {
    QString result;
    result.reserve(text.size());
    // Goes by code points, not UTF-16 units, so a character stored as a surrogate pair becomes one
    // "?" and not two. "é" (0xe9) is kept, "€" (0x20ac) becomes "?".
    for (const char32_t character : text.toUcs4())
        result += character <= 0xff ? QChar(char16_t(character)) : QLatin1Char('?');
    return result;
}

// Stops at the first gap, in the order address, name, comment. The address only has to contain an
// "@": "a@b" passes, "a.b" gives CG2013.
QString FeedbackController::missingInput() const {
    const QString email = field<QLineEdit>(m_view, "emailText")->text();
    if (email.isEmpty() || !email.contains(QLatin1Char('@')))
        return CG2013;
    if (field<QLineEdit>(m_view, "userNameText")->text().isEmpty())
        return CG2014;
    if (field<QTextEdit>(m_view, "commentText")->toPlainText().isEmpty())
        return CG2015;
    return QString();
}

void FeedbackController::on_SendFeedback(bool openedAtStart) {
    m_view->openedAtStart = openedAtStart;
    const QString missing = missingInput();
    if (!missing.isEmpty()) {
        handleException(createApplicationException(missing, false));
        return;
    }
    if (!send())
        return;
    // The first page comes back before success is reported, on both paths below.
    Q_EMIT signal_showFirstPage();
    if (openedAtStart) {
        Q_EMIT signal_FeedbackFinished();
    } else if (m_messageView) {
        m_messageView->showSuccessMessage(
            text(QT_TRANSLATE_NOOP("ZorivanLorix::FeedbackController",
                                   "1440||An e-mail was sent to ZORIVAN. Thank you for your help.")));
    }
}

bool FeedbackController::send() {
    GuiEventMap event;
    event.insert(kEventKey, kEventUserFeedback);
    event.insert(kResultCode, kEventUf1000);
    // Address, name and problem share the result text, one per line in this order; the comment
    // travels under the file name key.
    event.insert(kResultText,
                 squeezedToLatin1(field<QLineEdit>(m_view, "emailText")->text()) + QLatin1Char('\n') +
                     squeezedToLatin1(field<QLineEdit>(m_view, "userNameText")->text()) + QLatin1Char('\n') +
                     squeezedToLatin1(field<QComboBox>(m_view, "problemCombo")->currentText()));
    event.insert(kFileNameKey, squeezedToLatin1(field<QTextEdit>(m_view, "commentText")->toPlainText()));
    // The event is built once, so each retry sends the same texts.
    for (;;) {
        const QString failure = NotifyGuiEvents().notifyEvent(event);
        if (failure.isEmpty())
            return true;
        if (showSendFailure(failure) != ViewResultRetry)
            return false;
    }
}

} // namespace ZorivanLorix
