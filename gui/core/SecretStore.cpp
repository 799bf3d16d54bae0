/*
 * Keeps secrets in the system keychain behind calls that block until there is an answer. write,
 * read and remove all go through run, which starts the operation on the backend and waits in a
 * local event loop until the callback or a timer ends it. The first time-out turns the store off
 * for the calls that follow.
 */
#include "gui/core/SecretStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include "gui/core/Constants.h"
#include "gui/core/ProgramEnvironment.h"

namespace ZorivanLorix {

const QString SecretStore::kAccountKey = QStringLiteral("account");
const QString SecretStore::kProxyKey = QStringLiteral("proxy");

namespace {
constexpr int kStoreAnswerMilliseconds = 5000;

// Holds no state: each start makes one job of its own, which reports through `done`.
class KeychainBackend : public ISecretBackend {
public:
    void start(Operation operation, const QString& key, const QString& secret, const Done& done) override {
        QKeychain::Job* job = nullptr;
        if (operation == Read) {
            job = new QKeychain::ReadPasswordJob(kProductFolderName);
        } else if (operation == Write) {
            auto* write = new QKeychain::WritePasswordJob(kProductFolderName);
            write->setTextData(secret);
            job = write;
        } else {
            job = new QKeychain::DeletePasswordJob(kProductFolderName);
        }
        // Never a clear-text file of the library's own beside ours.
        job->setInsecureFallback(false);
        // The job frees itself once it has finished, so no pointer to it is kept.
        job->setAutoDelete(true);
        job->setKey(key);
        // `done` is captured by value because the job can finish after start has returned.
        QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* finished) {
            const bool succeeded = finished->error() == QKeychain::NoError;
            QString answer;
            // The cast gives null for write and delete jobs, whose answer stays empty.
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
                answer = read->textData();
            done(succeeded, answer);
        });
        job->start();
    }
};

// Shared by run and the backend's callback; `loop` is set only while run may still be waiting.
struct PendingAnswer {
    bool answered = false;
    bool succeeded = false;
    QString secret;
    QEventLoop* loop = nullptr;
};
} // namespace

SecretStore::SecretStore(std::shared_ptr<ISecretBackend> backend) : m_backend(std::move(backend)) {}

bool SecretStore::isAvailable() const {
    // After a time-out this refuses at once, so later calls do not wait again.
    if (m_silent || qgetenv("LORIX_SECRET_STORE") == "file")
        return false;
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

bool SecretStore::write(const QString& key, const QString& secret) {
    return run(ISecretBackend::Write, key, secret, nullptr);
}

bool SecretStore::read(const QString& key, QString& secret) {
    return run(ISecretBackend::Read, key, QString(), &secret);
}

bool SecretStore::remove(const QString& key) {
    return run(ISecretBackend::Delete, key, QString(), nullptr);
}

bool SecretStore::run(ISecretBackend::Operation operation, const QString& key, const QString& secret,
                      QString* answer) {
    if (!isAvailable())
        return false;
    // Made only when a request gets this far; a backend given to the constructor is kept.
    if (!m_backend)
        m_backend = std::make_shared<KeychainBackend>();
    // The answer may arrive after the wait gave up: it then lands in this shared record, not in a
    // loop that is gone.
    auto pending = std::make_shared<PendingAnswer>();
    QEventLoop loop;
    pending->loop = &loop;
    m_backend->start(operation, key, secret, [pending](bool succeeded, const QString& value) {
        pending->answered = true;
        pending->succeeded = succeeded;
        pending->secret = value;
        if (pending->loop)
            pending->loop->quit();
    });
    // A backend may answer inside start. quit() has no effect on a loop that is not yet running,
    // so exec() would then sit out the whole time-out.
    if (!pending->answered) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMilliseconds(kStoreAnswerMilliseconds));
        // Other events of this thread are handled during the wait, so the caller's objects can be
        // called again before run returns.
        loop.exec();
    }
    // `loop` dies with this call, so the pointer must be cleared before any return below.
    pending->loop = nullptr;
    if (!pending->answered) {
        // A store that hangs (a locked keyring waiting for a prompt nobody sees) is as good as none.
        m_silent = true;
        return false;
    }
    // On failure the caller's string is left as it was.
    if (answer && pending->succeeded)
        *answer = pending->secret;
    return pending->succeeded;
}

} // namespace ZorivanLorix
