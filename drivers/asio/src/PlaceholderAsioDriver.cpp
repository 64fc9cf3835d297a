/*
 * Gives the driver's name, version and a fixed error text from the shared identity, while init
 * fails and the channel counts are zero.
 */
#include "PlaceholderAsioDriver.h"

#include "asio_common/DriverIdentity.h"

#include <cstring>

PlaceholderAsioDriver::PlaceholderAsioDriver (IUnknown* outer) : CUnknown (asio_common::getDriverName(), outer) {}

PlaceholderAsioDriver::~PlaceholderAsioDriver() = default;

HRESULT PlaceholderAsioDriver::NonDelegatingQueryInterface (REFIID riid, void** object)
{
    // Hosts ask for the driver interface with the driver's CLSID.
    if (object != nullptr && riid == *asio_common::getDriverClsid())
        return GetInterface (static_cast<IASIO*> (this), object);
    return CUnknown::NonDelegatingQueryInterface (riid, object);
}

ASIOBool PlaceholderAsioDriver::init (void*) { return ASIOFalse; }

void PlaceholderAsioDriver::getDriverName (char* name)
{
    if (name == nullptr)
        return;
    // strncpy adds no terminator to a name of 31 characters or more, so the last byte is set by
    // hand; the caller provides 32 bytes.
    std::strncpy (name, asio_common::getDriverName(), 31);
    name[31] = 0;
}

int32_t PlaceholderAsioDriver::getDriverVersion() { return int32_t (asio_common::kDriverVersion); }

void PlaceholderAsioDriver::getErrorMessage (char* string)
{
    if (string == nullptr)
        return;
    std::strncpy (string, "USB hardware not found.", 123);
    string[123] = 0;
}

ASIOError PlaceholderAsioDriver::getChannels (int32_t* inputs, int32_t* outputs)
{
    // Either pointer may be null, and the zeros are written even though the call reports an error.
    if (inputs)
        *inputs = 0;
    if (outputs)
        *outputs = 0;
    return ASE_NotPresent;
}
