#pragma once
// Device recognition, safe removal and the upload of the device's report files.

#include "gui/backend/Command.h"

namespace ZorivanLorix {

class GetInfoCommand : public Command {
    Q_OBJECT
public:
    GetInfoCommand();
    void fillCommandElement() override;
    bool getInfo(bool computeMapsInfo);

private:
    bool m_computeMapsInfo = false;
};

class RemoveDeviceCommand : public Command {
public:
    RemoveDeviceCommand();
    void fillCommandElement() override;
};

class UploadFilesCommand : public Command {
    Q_OBJECT
public:
    UploadFilesCommand();
    void fillCommandElement() override;
public Q_SLOTS:
    bool on_uploadFiles(QString uploadUrl);

private:
    QString m_uploadUrl;
};

} // namespace ZorivanLorix
