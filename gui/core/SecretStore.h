#pragma once
// The account and proxy passwords in the desktop's secret store. The store answers asynchronously, so
// each request waits in a local event loop; a store that does not answer in time counts as none for
// the rest of the run, and the passwords then stay in the private settings file as before.

#include <QString>
#include <memory>

#include "gui/core/ISecretBackend.h"

namespace ZorivanLorix {

class SecretStore {
public:
    // The entries of the two passwords.
    static const QString kAccountKey; // "account"
    static const QString kProxyKey;   // "proxy"

    // Without a backend the desktop's store (service "ZORIVAN Lorix") is used.
    explicit SecretStore(std::shared_ptr<ISecretBackend> backend = nullptr);

    // False when LORIX_SECRET_STORE is "file", when there is no session bus, or when the store did not
    // answer before.
    bool isAvailable() const;
    // Each is false when the store is unavailable, failed or did not answer in time.
    bool write(const QString& key, const QString& secret);
    bool read(const QString& key, QString& secret);
    bool remove(const QString& key);

private:
    bool run(ISecretBackend::Operation operation, const QString& key, const QString& secret, QString* answer);

    std::shared_ptr<ISecretBackend> m_backend;
    bool m_silent = false;
};

} // namespace ZorivanLorix
