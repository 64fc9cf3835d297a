// The driver's identity, taken from its own file name: driver name, CLSID and the model profile
// (the one instrument it drives, its channel counts and names).
#pragma once

#include "com/Com.h"

#include "usbdriver/FormatVocabulary.h"
#include "usbdriver/UsbDeviceId.h"

#include <cstdint>

namespace asio_common
{

constexpr uint16_t kZandorixVendorId = 0x1935;
constexpr uint32_t kDriverVersion = 0x02096002; // 2.9.96.2
constexpr int kModelCount = 10;

struct ModelEntry
{
    const char* code;
    int32_t model;
    const char* driverName;
    uint16_t productId;
    int32_t inputs;
    int32_t outputs;
    const char* inputNames;
    const char* outputNames;
};
// The model table in search order.
const ModelEntry* modelTable();
// The entry of a model number (1..10), null for any other.
const ModelEntry* findModel (int32_t model);

// One fixed CLSID per model number (1..10) and the generic one (0).
const CLSID& modelClsid (int32_t model);

struct DriverIdentity
{
    win32::WCHAR fileNameW[260] = {};
    char fileName[260] = {};
    char driverName[32] = {};
    win32::WCHAR driverNameW[32] = {};
    CLSID clsid {};
    bool hasModelCode = false;
};

// The identity of a driver whose module has this full path.
void computeDriverIdentity (const win32::WCHAR* modulePath, DriverIdentity& identity);

// The module whose file name makes the identity (the driver stores its own at load). With engine
// true the identity is always the generic one and the profile follows the device's product.
void setIdentityModule (win32::HMODULE module, bool engine = false);

void initDriverIdentity();
const char* getDriverFileName();
const win32::WCHAR* getDriverFileNameW();
const char* getDriverName();
const win32::WCHAR* getDriverNameW();
const CLSID* getDriverClsid();
bool isModelDriver();

// Sets model to 0, then to the model number of the first code of the table found in fileName.
void findModelCode (int32_t& model, const char* fileName);

struct ModelProfile
{
    int32_t computed = 0;
    UsbDeviceId deviceId;
    int32_t inputs = -1;
    int32_t outputs = -1;
    const char* inputNames = nullptr;
    const char* outputNames = nullptr;
};

// The process-wide profile; device is the identity of the device asked about, or null.
ModelProfile* getModelProfile (const UsbDeviceId* device);
// Forgets the cached identity and profile (tests).
void resetIdentityForTesting();

// The name of channel index of a "?"-ended name list, or "<prefix> <index + 1>" past its end
// ("Ch" for a null prefix); at most 31 characters and a terminator into out.
void formatChannelName (int32_t index, const char* prefix, const char* names, char out[32]);

} // namespace asio_common
