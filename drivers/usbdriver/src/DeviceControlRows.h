// The device-controls record of other makers' interfaces: feature-unit mutes and volumes, selector
// units and the sync choice, built per device from a fixed row and applied as a client changes it.
#pragma once

#include "usbdriver/DeviceControlsLayout.h"
#include "usbdriver/UsbDeviceId.h"

#include "kernel/Wdm.h"

#include <cstdint>

class QVKernelDevice;

// The class requests (recipient interface) the record's units take.
struct ControlRequester
{
    virtual ~ControlRequester() = default;
    // One request; `in` reads `length` bytes into data, otherwise writes them.
    virtual NTSTATUS classRequest (bool in, uint8_t request, uint16_t value, uint16_t index, void* data, ULONG length) = 0;
    // A vendor request to the device (recipient 0) or an interface (1).
    virtual NTSTATUS vendorRequest (bool in, uint8_t recipient, uint8_t request, uint16_t value, uint16_t index, void* data,
                                    ULONG length) = 0;
    // Whether the device's current configuration has an output alternate of that format.
    virtual bool hasOutputAlternate (int32_t rate, uint32_t bits, uint32_t channels) = 0;
};

// Sends through the kernel device, repeating a failing request up to 100 times.
class KernelControlRequester : public ControlRequester
{
public:
    explicit KernelControlRequester (QVKernelDevice& device) : mDevice (device) {}
    NTSTATUS classRequest (bool in, uint8_t request, uint16_t value, uint16_t index, void* data, ULONG length) override;
    NTSTATUS vendorRequest (bool in, uint8_t recipient, uint8_t request, uint16_t value, uint16_t index, void* data, ULONG length) override;
    bool hasOutputAlternate (int32_t rate, uint32_t bits, uint32_t channels) override;

private:
    QVKernelDevice& mDevice;
};

namespace DeviceControlRows
{
struct Channel
{
    const char* name;
    int16_t count; // -1 master, 1..8
    int16_t base;
    uint16_t volumeIndex;
    uint16_t muteIndex;
};

struct Group
{
    uint8_t blockCount;
    uint8_t mode;
    uint16_t selectorIndex;
    bool readSelection;
    Channel blocks[DeviceControlsLayout::kGroupBlocks];
};

// One device-specific request of a row; kind 0 is none.
struct Request
{
    enum : uint8_t
    {
        none,
        classInterface,
        vendorDevice,
        vendorInterface
    };
    uint8_t kind;
    uint8_t request;
    uint16_t value;
    uint16_t index;
};

// What a few devices add to their groups.
struct Special
{
    bool inputMonitoring;      // input monitoring present
    Request monitorWrite;      // sends "InputMonitoringOn" (one byte) when it changes
    Request monitorRead;       // reads it once while the record is built
    Request routingWrite;      // sends "RoutingAccess" (u32) on every apply
    bool needsNoStereo16At32k; // built only without an output alternate of 2 x 16 bit at 32000 Hz
    bool forceSecondInput;     // after building: input block 1 selected at volume 0, applied at once
};

struct Row
{
    DeviceIdRow id;
    Group out;
    Group in;
    Group monitor;
    uint32_t syncWidth;
    const char* syncNames[8];
    uint8_t inSelection;   // forced when not 0
    uint8_t syncSelection; // forced when not 0
    bool syncFollowsInput;
    const Special* special = nullptr;
};

// The row of a device, or null.
const Row* find (uint16_t vendor, uint16_t product);
const Row* rows();
uint32_t rowCount();
} // namespace DeviceControlRows

void buildDeviceControls (ControlRequester& device, uint16_t vendor, uint16_t product, uint8_t* record);
void addControlChannel (ControlRequester& device, uint8_t* block, const char* name, int16_t count, int16_t base, uint16_t volumeIndex,
                        uint16_t muteIndex);
void readChannelMute (ControlRequester& device, uint8_t* block);
void readChannelVolumes (ControlRequester& device, uint8_t* block);
void readSelector (ControlRequester& device, uint16_t selectorIndex, uint8_t* selection);
// Nonzero when anything changed.
uint8_t applyDeviceControls (ControlRequester& device, uint16_t vendor, uint16_t product, const uint8_t* current, uint8_t* wanted,
                             bool& changed, bool& syncChanged);
void applyControlGroup (ControlRequester& device, const uint8_t* current, uint8_t* wanted, bool& changed);
void applyControlChannel (ControlRequester& device, const uint8_t* current, uint8_t* wanted, bool& changed, bool force);
void applySyncSelection (const uint8_t* current, uint8_t* wanted, bool& changed, bool& syncChanged, bool syncFollowsInput);
bool syncSelectionValid (uint32_t width, uint32_t value);

// The same through the kernel device.
void buildDeviceControls (QVKernelDevice& device, uint16_t vendor, uint16_t product, uint8_t* record);
uint8_t applyDeviceControls (QVKernelDevice& device, uint16_t vendor, uint16_t product, const uint8_t* current, uint8_t* wanted,
                             bool& changed, bool& syncChanged);
