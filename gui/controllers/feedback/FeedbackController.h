#pragma once
// The feedback form's logic: fills in the system and the connected device, checks what the user wrote
// and sends it to the account server as a client event. Only an event the server took counts as sent:
// a failure is shown and the form stays as it is, for another try.

#include <QObject>

#include "gui/controllers/ControllerPeers.h"

namespace ZorivanLorix {

class FeedBackView;
class GeneralConfirmationView;

class FeedbackController : public QObject {
    Q_OBJECT
public:
    FeedbackController();
    ~FeedbackController() override;

    // Without a form the start cannot go on (CG2008). The devices default to the program's.
    void init(FeedBackView* view, GeneralConfirmationView* messageView, const ControllerPeers& managers = {});
    // Fills and shows the form.
    void ShowView();

    // The four user texts as the server receives them: outside Latin-1, each character is a "?".
    static QString squeezedToLatin1(const QString& text);

Q_SIGNALS:
    void signal_FeedbackFinished();
    void signal_showFirstPage();

public Q_SLOTS:
    void on_SendFeedback(bool openedAtStart);

private:
    // The error code of the first thing the form lacks, else an empty text.
    QString missingInput() const;
    // Sends the event until the server takes it or the user stops trying; true when it was taken.
    bool send();

    FeedBackView* m_view = nullptr;
    IDeviceManager* m_devices = nullptr;
    GeneralConfirmationView* m_messageView = nullptr;
};

} // namespace ZorivanLorix
