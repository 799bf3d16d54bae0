/*
 * Passes every call on an automation object through one private function that turns a null object
 * or a failed invoke into an exception; the public functions then check the kind of the result.
 * Importers can therefore chain calls, feeding one returned object into the next, without testing
 * each step.
 */
#include "gui/contacts/models/AutomationCalls.h"

namespace ZorivanLorix {

AutomationValue AutomationCalls::call(const AutomationObjectPtr& object, int dispatchId, AutomationCall kind,
                                      const std::vector<AutomationValue>& arguments) {
    AutomationValue result;
    // The null test comes first, so invoke is not reached without an object.
    if (!object || !object->invoke(dispatchId, kind, arguments, result))
        throw AutomationError();
    return result;
}

AutomationObjectPtr AutomationCalls::objectOf(const AutomationObjectPtr& object, int dispatchId,
                                              AutomationCall kind,
                                              const std::vector<AutomationValue>& arguments) {
    const AutomationValue result = call(object, dispatchId, kind, arguments);
    // A value can be marked as an object and still hold a null pointer, so both are checked.
    if (result.type != AutomationValue::Object || !result.object)
        throw AutomationError();
    return result.object;
}

qint32 AutomationCalls::integerProperty(const AutomationObjectPtr& object, int dispatchId) {
    const AutomationValue result = call(object, dispatchId, AutomationCall::PropertyGet, {});
    // An empty result throws too, so a missing number is not mistaken for 0.
    if (result.type != AutomationValue::Integer)
        throw AutomationError();
    return result.integer;
}

QString AutomationCalls::textProperty(const AutomationObjectPtr& object, int dispatchId) {
    const AutomationValue result = call(object, dispatchId, AutomationCall::PropertyGet, {});
    if (result.type == AutomationValue::Empty)
        return QString();
    if (result.type != AutomationValue::Text)
        throw AutomationError();
    return result.text;
}

AutomationObjectPtr AutomationCalls::objectProperty(const AutomationObjectPtr& object, int dispatchId) {
    return objectOf(object, dispatchId, AutomationCall::PropertyGet);
}

} // namespace ZorivanLorix
