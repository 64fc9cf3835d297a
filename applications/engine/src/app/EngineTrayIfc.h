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
