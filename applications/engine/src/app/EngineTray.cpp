/*
 * Sums up the device rows in one log line, where a fault outranks streaming and anything else,
 * even no devices, counts as idle.
 */
#include "app/EngineTrayIfc.h"

#include "zandorix/ZandorixLogger.h"

void LoggingEngineTray::refresh()
{
    bool active = false;
    bool fault = false;
    for (const auto& d : devices)
    {
        active = active || d.status == EngineDeviceStatus::Streaming;
        fault = fault || isFaultStatus (d.status);
    }
    TL_LOG_INFO ("Tray: {} device(s), {}{}", devices.size(), fault ? "Fault" : (active ? "Active" : "Idle"),
                 useLightIcon ? ", light icon" : "");
}
