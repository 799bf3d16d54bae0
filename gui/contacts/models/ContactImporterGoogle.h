#pragma once
// The import from a web mail account: sign-in with the typed e-mail address and password, the account's
// contacts feed, then one geocoding request per postal address (from the back of the queue, 125 ms
// apart) that turns the address into street, city and country. Runs on the GUI thread: startImport
// waits in the importer's own loop while the replies drive it from slot to slot. Only the feed, which
// can hold a hundred thousand entries, is read on a thread of its own; its result comes back to the
// GUI thread as a queued call, and the import goes on from there.

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

#include "gui/contacts/models/ContactsFeed.h"
#include "gui/contacts/models/IContactImporter.h"
#include "gui/core/ProgramPeers.h"

class QDomDocument;
class QNetworkAccessManager;
class QNetworkRequest;
class QThread;

namespace ZorivanLorix {

class ContactImporterGoogle : public QObject, public IContactImporter {
    Q_OBJECT
public:
    // Settings null: the program's settings store (the service addresses and the user's proxy).
    explicit ContactImporterGoogle(const ProgramPeers& managers = {});
    ~ContactImporterGoogle() override;

    ContactPointerListPtr getContacts() override;
    void startImport(boost::shared_ptr<SyncDataModel> model) override;
    int getValidCount() override;
    int getInvalidCount() override;
    QString getUserName() override;

public Q_SLOTS:
    void readyRead();
    void commandFinishedGetToken();
    void commandFinishGetContacts();
    void slotError(QNetworkReply::NetworkError error);
    void RequestParsedAddress();
    void CommandFinishRequestParsedAddress();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void requestToken();
    void requestContacts();
    // Hands the answer buffer to the feed's reader thread; feedRead goes on with its result.
    void parseFeed();
    void feedRead(ContactsFeed feed);
    // The geocoding answer in the buffer as a document whose status is OK or missing; false for any
    // other (an answer over the query limit counted).
    bool readGeocodeAnswer(QDomDocument& document);
    // The contact of the current entry at the first complete address of the answer.
    void parseGeocodeResponse();

    // The step a reply's end goes to.
    using FinishSlot = void (ContactImporterGoogle::*)();
    // Sends the request (a POST when a body is given) with the time-out, its end going to `finishSlot`.
    void send(const QNetworkRequest& request, const QByteArray* body, FinishSlot finishSlot);
    // The start of every finish slot: the reply's connections gone, the time-out stopped, the rest of
    // the answer read, the reply closed. The reply's HTTP status for the log.
    int finishReply(FinishSlot finishSlot);
    // Quits the loop and ends the busy state, once per import.
    void end();
    // Reads one slice of what the reply holds into the answer buffer; true when more is left. A large
    // answer arrives faster than it is copied: read whole, one turn of the event loop would copy
    // megabytes into memory touched for the first time.
    bool readSlice();
    // Takes all the reply holds into the answer buffer; past the cap the reply is aborted and the answer
    // refused.
    void takeWithinCap();

    QString m_email;
    QString m_password;
    QNetworkAccessManager* m_network;
    QNetworkReply* m_reply = nullptr;
    int m_timeoutTimer = -1;
    QByteArray m_buffer;
    QString m_token;
    bool m_errorFlag = false;
    // An answer of this import was larger than its cap, or refused by the guard.
    bool m_refused = false;
    std::vector<GeocodeEntry> m_queue;
    GeocodeEntry m_current;
    int m_withoutAddress = 0;
    ContactPointerListPtr m_contacts;
    QEventLoop* m_loop;
    QTimer* m_pacing;
    int m_overLimit = 0;

    // The progress monitor and the settings store (the service addresses, the user's proxy, the country
    // table's language).
    ProgramPeers m_peers;
    QString m_loginAddress;
    QString m_contactsAddress;
    QString m_geocodeAddress;
    bool m_ended = true;
    QThread* m_feedReader = nullptr;
    // A read of the next slice waits for the next turn of the event loop.
    bool m_slicePending = false;
};

} // namespace ZorivanLorix
