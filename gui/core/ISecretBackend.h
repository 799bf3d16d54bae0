#pragma once
// The seam between the secret store (SecretStore.h) and the desktop's store behind it, so that tests
// give a store that answers late, fails or never answers.

#include <QString>
#include <functional>

namespace ZorivanLorix {

// One request to a secret store; `done` is called once with the outcome (or never, when the store
// hangs). A read that finds no entry answers found = false.
class ISecretBackend {
public:
    enum Operation { Read, Write, Delete };
    using Done = std::function<void(bool succeeded, const QString& secret)>;
    virtual ~ISecretBackend() = default;
    virtual void start(Operation operation, const QString& key, const QString& secret, const Done& done) = 0;
};

} // namespace ZorivanLorix
