#pragma once
// Reads the back end's GET_INFO answer from the segment into one device record per connected device.
// The records outlive the parser: its lists share them with whoever takes the lists.

#include <QByteArray>
#include <QObject>

#include "gui/core/DeviceRecords.h"

namespace ZorivanLorix {

class GetInfoParser : public QObject {
    Q_OBJECT
public:
    explicit GetInfoParser(QObject* parent = nullptr);
    ~GetInfoParser() override;

    // Rebuilds both lists from the answer in the segment; throws boost::shared_ptr<DeviceException>
    // "CG2001" when the answer is unusable (devices read before the faulty one stay in the lists).
    void parseGetInfo();
    // The same from an answer text already in hand.
    void parseAnswer(const QByteArray& text);

    // Devices whose entry has a software description, in document order.
    DeviceRecordList getDevicesWithSoftware() const;
    // Every device of the answer, in document order.
    DeviceRecordList getAllDevices() const;

private:
    DeviceRecordList m_devicesWithSoftware;
    DeviceRecordList m_allDevices;
};

} // namespace ZorivanLorix
