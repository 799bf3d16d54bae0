#pragma once
// One argument or result of a call on an automation object: nothing, an omitted optional argument, a
// 32-bit integer, a text or an object.

#include <QString>
#include <boost/shared_ptr.hpp>

namespace ZorivanLorix {

class IAutomationObject;

struct AutomationValue {
    enum Type { Empty, Missing, Integer, Text, Object };

    static AutomationValue missing() {
        AutomationValue value;
        value.type = Missing;
        return value;
    }
    static AutomationValue fromInteger(qint32 number) {
        AutomationValue value;
        value.type = Integer;
        value.integer = number;
        return value;
    }
    static AutomationValue fromText(const QString& text) {
        AutomationValue value;
        value.type = Text;
        value.text = text;
        return value;
    }
    static AutomationValue fromObject(const boost::shared_ptr<IAutomationObject>& object) {
        AutomationValue value;
        value.type = Object;
        value.object = object;
        return value;
    }

    Type type = Empty;
    qint32 integer = 0;
    QString text;
    boost::shared_ptr<IAutomationObject> object;
};

} // namespace ZorivanLorix
