#pragma once
// Typed calls on automation objects for the importers: each either gives the value of the kind it asks
// for or throws AutomationError (a failed call, a missing object, a value of another kind).

#include <QString>
#include <boost/shared_ptr.hpp>
#include <vector>

#include "gui/contacts/models/IAutomationObject.h"

namespace ZorivanLorix {

struct AutomationError {};

using AutomationObjectPtr = boost::shared_ptr<IAutomationObject>;

class AutomationCalls {
public:
    static AutomationObjectPtr objectOf(const AutomationObjectPtr& object, int dispatchId,
                                        AutomationCall kind,
                                        const std::vector<AutomationValue>& arguments = {});
    static qint32 integerProperty(const AutomationObjectPtr& object, int dispatchId);
    // An empty result reads as an empty text.
    static QString textProperty(const AutomationObjectPtr& object, int dispatchId);
    static AutomationObjectPtr objectProperty(const AutomationObjectPtr& object, int dispatchId);

private:
    static AutomationValue call(const AutomationObjectPtr& object, int dispatchId, AutomationCall kind,
                                const std::vector<AutomationValue>& arguments);
};

} // namespace ZorivanLorix
