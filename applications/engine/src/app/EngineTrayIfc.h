#pragma once
// What the application tells the tray icon.
#include "app/DeviceModels.h"

#include <vector>

class EngineTrayIfc
{
public:
    virtual ~EngineTrayIfc() = default;
    virtual void setUseLightIcon (bool light) = 0;
    virtual void setDevices (const std::vector<ConnectedDeviceInfo>& rows) = 0;
    virtual void refresh() = 0;
};

/** Writes what the tray would show to the log. */
class LoggingEngineTray : public EngineTrayIfc
{
public:
    void setUseLightIcon (bool light) override { useLightIcon = light; }
    void setDevices (const std::vector<ConnectedDeviceInfo>& rows) override { devices = rows; }
    void refresh() override;

private:
    bool useLightIcon = false;
    std::vector<ConnectedDeviceInfo> devices;
};
