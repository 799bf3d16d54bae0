// The back end's GET_INFO answer as the GUI reads it from the segment, and the device model's use of the
// records it gives. A malformed answer may only end in the parser's own exception.
// fuzz-max-len: 1048576

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "gui/backend/DeviceInformation.h"
#include "gui/backend/GetInfoParser.h"
#include "gui/errors/Exceptions.h"

using namespace ZorivanLorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GetInfoParser parser;
    try {
        parser.parseAnswer(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    } catch (const boost::shared_ptr<DeviceException>&) {
    }
    DeviceInformation information;
    information.setAllDevices(parser.getAllDevices());
    information.setDevices(parser.getDevicesWithSoftware());
    information.useAllDevices();
    for (int index = 0; index < information.getDevices().size(); ++index) {
        information.selectDevice(index);
        information.getDeviceSummary();
        information.restrictToSoftwareStorage();
        information.formatSize(information.getCurrentDevice().freeSpace);
    }
    return 0;
}
