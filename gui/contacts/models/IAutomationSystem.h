#pragma once
// The automation runtime of the calling thread: it is set up per thread, creates another program's
// application object by its registered name, and is taken down again on the same thread.
//
// Linux has no automation peer: the program's own runtime sets up fine and creates nothing. Tests
// register a stand-in that serves an object model.

#include <QString>
#include <boost/shared_ptr.hpp>

#include "gui/contacts/models/IAutomationObject.h"
#include "gui/core/Registration.h"

namespace ZorivanLorix {

class IAutomationSystem : public Registration<IAutomationSystem> {
public:
    // Results of initializeThread that are no failure.
    static constexpr int kInitialized = 0;
    static constexpr int kAlreadyInitialized = 1;

    virtual ~IAutomationSystem() = default;
    virtual int initializeThread() = 0;
    // The program's application object, brought into its running state; null when it cannot be created
    // (not installed, refuses) or offers no dispatch interface.
    virtual boost::shared_ptr<IAutomationObject> createObject(const QString& programId, int classContext) = 0;
    virtual void uninitializeThread() = 0;

    // The registered runtime, else the program's own, which importers use unless they are given one;
    // never null.
    static IAutomationSystem* instance();
};

} // namespace ZorivanLorix
