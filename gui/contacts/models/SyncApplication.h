#pragma once
// One contact source the contacts wizard offers.

#include <QString>

namespace ZorivanLorix {

struct SyncApplication {
    SyncApplication(int id, const QString& name, bool needsAccount)
        : id(id), name(name), needsAccount(needsAccount) {}

    int id; // 0 the local address book, 1 the web account
    QString name;
    bool needsAccount; // asks for e-mail address and password
};

} // namespace ZorivanLorix
