/*
 * Stands in for a real adapter by reporting a successful start and an empty device list.
 * Everything that would need a device then fails in the way its return type allows: false, null,
 * nullopt or InvalidDeviceState. Callers can therefore run their normal paths without a special
 * case for a missing instrument.
 */
#pragma once
// A driver adapter that initialises and never reports an instrument: the master's adapter until
// the streaming library is wired in.
#include "driver/DeviceDriverIfc.h"

class NoDeviceDriver : public DeviceDriverIfc
{
public:
    void setClient (Client* c) override { client = c; }
    // Succeeds even without a client, whereas DurnavelDeviceDriver throws in that case.
    bool init() override { return true; }
    void deinit() override {}
    // With a count of 0, a loop over the indices never reaches getDevice or getDeviceInfo.
    uint32_t getDeviceCount() override { return 0; }
    DeviceHandle getDevice (uint32_t) override { return nullptr; }
    bool getDeviceInfo (uint32_t, DeviceInfo&) override { return false; }
    void reserved1() override {}
    bool openDevice (DeviceHandle) override { return false; }
    void closeDevice() override {}
    // No async operation is ever accepted, so no completion callback will follow and callers must
    // not wait for one.
    DeviceDriverResult asyncOpen() override { return DeviceDriverResult::InvalidDeviceState; }
    DeviceDriverResult asyncClose() override { return DeviceDriverResult::InvalidDeviceState; }
    DeviceDriverResult asyncWrite (const void*, uint32_t, uint64_t) override { return DeviceDriverResult::InvalidDeviceState; }
    DeviceDriverResult asyncRead (void*, uint32_t, void*) override { return DeviceDriverResult::InvalidDeviceState; }
    DeviceDriverResult getAsyncState() override { return DeviceDriverResult::InvalidDeviceState; }
    bool isOpenForStreaming() override { return false; }
    bool openForStreaming() override { return false; }
    bool startStreaming (uint32_t) override { return false; }
    void reserved2() override {}
    uint32_t reserved3() override { return 0; }
    void stopStreaming() override {}
    bool isDeviceOpen() override { return false; }
    std::optional<std::string> getDeviceName() override { return std::nullopt; }
    std::optional<uint32_t> getStreamingErrorCounter() override { return std::nullopt; }
    // The output arguments stay untouched, so callers must check the result before using them.
    bool getDeviceOsVersion (int&, std::string&) override { return false; }
    std::optional<ProtocolVersions> getDeviceProtocolVersions() override { return std::nullopt; }

private:
    Client* client = nullptr;
};
