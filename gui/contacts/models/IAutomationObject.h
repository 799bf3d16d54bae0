#pragma once
// An object of another program's automation interface, reached by dispatch identifiers: a method call
// or a property read, with positional arguments.

#include <vector>

#include "gui/contacts/models/AutomationValue.h"

namespace ZorivanLorix {

enum class AutomationCall { Method, PropertyGet };

class IAutomationObject {
public:
    virtual ~IAutomationObject() = default;
    // False when the call failed: the object does not know the identifier, refused the arguments, or
    // its program has gone.
    virtual bool invoke(int dispatchId, AutomationCall kind, const std::vector<AutomationValue>& arguments,
                        AutomationValue& result) = 0;
};

} // namespace ZorivanLorix
