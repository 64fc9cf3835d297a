#include "sim_usb/DataPortDevices.h"

#include "sim_ardelon_device/ArdelonDevice.h"
#include "sim_brenvik_device/BrenvikDevice.h"
#include "sim_faltrum_device/FaltrumDevice.h"
#include "sim_korrim_device/KorrimDevice.h"
#include "sim_vessik_device/VessikDevice.h"

#include <iterator>

namespace TlSim::Usb
{
namespace
{
std::unique_ptr<DataPortDevice> makeKorrim (DataPortDevice::Sender sender)
{
    return std::make_unique<SimKorrim::KorrimDevice> (std::move (sender));
}

std::unique_ptr<DataPortDevice> makeFaltrum (DataPortDevice::Sender sender)
{
    return std::make_unique<SimFaltrum::FaltrumDevice> (std::move (sender));
}

std::unique_ptr<DataPortDevice> makeArdelon (DataPortDevice::Sender sender)
{
    return std::make_unique<SimArdelon::ArdelonDevice> (std::move (sender));
}

std::unique_ptr<DataPortDevice> makeBrenvik (DataPortDevice::Sender sender)
{
    return std::make_unique<SimBrenvik::BrenvikDevice> (std::move (sender));
}

std::unique_ptr<DataPortDevice> makeVessik (DataPortDevice::Sender sender)
{
    return std::make_unique<SimVessik::VessikDevice> (std::move (sender));
}

// One product a line.
// clang-format off
const DataPortDeviceRow rows[] = {
    { 4, "Vessik", makeVessik },
    { 6, "Ombrel", makeVessik },
    { 8, "Korrim", makeKorrim },
    { 10, "Ardelon", makeArdelon },
    { 12, "Brenvik", makeBrenvik },
    { 14, "Vessik MKII", makeVessik },
    { 16, "Korrim MKII", makeKorrim },
    { 20, "Faltrum", makeFaltrum },
    { 22, "Ardelon MKII", makeArdelon },
    { 28, "Faltrum Keys", makeFaltrum },
};
// clang-format on
} // namespace

const DataPortDeviceRow* dataPortDeviceRows (size_t* count)
{
    *count = std::size (rows);
    return rows;
}

std::unique_ptr<DataPortDevice> makeDataPortDevice (uint16_t productId, DataPortDevice::Sender sender)
{
    for (const auto& row : rows)
        if (row.productId == productId)
            return row.make (std::move (sender));
    return nullptr;
}
} // namespace TlSim::Usb
