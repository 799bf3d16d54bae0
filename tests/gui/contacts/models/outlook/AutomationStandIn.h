#pragma once
// A stand-in for the address book program's automation interface: it serves the object model the
// importer walks (namespace, default folders, folders, entries and their properties by dispatch
// identifier) from a fixture document, refuses calls the real objects would refuse, and records who
// called what from which thread.
//
// Fixture: <addressBook user="…" [initialize="N"] [application="none"] [namespace="none"]> holding
// <folder id="…" type="N" [default="N"]> elements (nested as in the store) with <contact …/> entries
// (attributes named as in kContactProperties) and <entry/> entries of another kind (no contact
// properties). closes="true" on a folder or entry: fetching it closes the program, so that call and
// every later one fail.

#include <QByteArray>
#include <QDomDocument>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QThread>

#include "gui/contacts/models/IAutomationSystem.h"

namespace ZorivanLorix {

class AutomationStandIn : public IAutomationSystem {
public:
    bool loadFile(const QString& path);
    bool loadText(const QByteArray& text);

    int initializeThread() override;
    boost::shared_ptr<IAutomationObject> createObject(const QString& programId, int classContext) override;
    void uninitializeThread() override;

    // Shared with the served objects (all calls come from the importer's worker thread).
    bool serve(const char* what, bool ok);
    void recordThread();
    void recordItemsRead(const QString& folderId);
    void close() { m_closed = true; }
    bool closed() const { return m_closed; }
    QDomElement root() const { return m_model.documentElement(); }

    // What happened, read after the import.
    QStringList lifecycle() const;        // "initialize", "create <id> <context>", "uninitialize"
    QStringList refusals() const;         // calls the real objects would have refused
    QStringList foldersItemsRead() const; // folder ids whose entries were listed, in order
    // True when every call came from one thread and that thread is not `other`.
    bool allCallsOnOneThreadOtherThan(QThread* other) const;

private:
    void record(QStringList& list, const QString& line);

    QDomDocument m_model;
    bool m_closed = false;
    mutable QMutex m_mutex;
    QStringList m_lifecycle;
    QStringList m_refusals;
    QStringList m_itemsRead;
    QSet<QThread*> m_threads;
};

} // namespace ZorivanLorix
