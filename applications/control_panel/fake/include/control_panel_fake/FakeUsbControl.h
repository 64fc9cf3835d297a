// A stand-in for the USB driver's control files as the control panel reaches them: instruments that
// come and go, the device controls at their exact sizes, the dispatch requests with a per-model
// format table, name rules, per-handle notification words and level blocks.
#pragma once

#include "control_panel/DeviceIo.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class FakeUsbControl : public DeviceIo
{
public:
    struct Instrument
    {
        uint32_t deviceInstance = 0;
        std::string vendorName = "Zandorix";
        std::string productName = "Zandorix Korrim";
        uint32_t productId = 8;
        uint64_t uid = 0;
        bool usb2 = false;
        bool controlOpenFails = false;
        // Vendor request 2: four version digits then twelve characters of text.
        std::array<uint8_t, 16> osVersion {};
        // Bytes the instrument delivers to a vendor read (-1: what was asked).
        int vendorReplyLength = -1;
        bool vendorRequestsFail = false;
        // Name as the driver holds it (32 bytes, not necessarily terminated).
        std::array<uint8_t, 32> name {};
        bool nameTransferFails = false;
        uint32_t config[5] = { 48000, 2, 16, 2, 16 }; // rate, in channels, in bits, out channels, out bits
        uint32_t map[16] = {};
        int maxInputs = 12, maxOutputs = 12;
        // The write-back of a configuration names other input bits than the stored ones.
        int reportInputBitsOverride = 0;
        uint32_t performance[2] = { 3, 3 };
        uint32_t buffer[2] = { 256, 0 };
        int32_t levels[64] = {};
        int levelAttachCount = 0;
        std::vector<uint32_t> failingCodes; // dispatch codes answered with a failure
        bool dispatchWrongSize = false;     // dispatch replies report 256 bytes
        // What the panel sent, in order: dispatch codes and their payloads.
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> dispatched;
    };

    // Installed as the process's device I/O while it lives.
    FakeUsbControl();
    ~FakeUsbControl() override;

    // Plugs an instrument in; its device instance is returned (and used to address it).
    uint32_t plug (Instrument instrument);
    void unplug (uint32_t deviceInstance);
    Instrument* instrument (uint32_t deviceInstance);
    // An instrument of a model by product string with a matching id and a valid format.
    static Instrument makeInstrument (const std::string& productName, uint32_t productId, uint64_t uid);
    static std::array<uint8_t, 16> osVersionBytes (const std::string& digits, const std::string& text);
    static std::array<uint8_t, 32> nameBytes (const std::string& text);

    // Sets bits in the notification word of every open file of the instrument.
    void notify (uint32_t deviceInstance, uint32_t bits);
    int openHandles() const;
    int openHandles (uint32_t deviceInstance) const;
    bool enumerationFails = false;

    bool enumerate (const win32::GUID& interfaceClass, std::vector<InterfaceEntry>& out) override;
    win32::HANDLE open (const std::string& path) override;
    bool ioctl (win32::HANDLE handle, uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                uint32_t* bytesReturned) override;
    void close (win32::HANDLE handle) override;

    static std::string pathOf (uint32_t deviceInstance);

private:
    struct File
    {
        uint32_t deviceInstance;
        uint32_t notification[2];
    };
    bool dispatch (Instrument& d, File& file, uint8_t* block);
    bool formatAccepted (const Instrument& d, const uint32_t* config) const;
    void notifyLocked (uint32_t deviceInstance, uint32_t bits);

    mutable std::recursive_mutex mutex;
    std::vector<Instrument> instruments;
    std::map<uintptr_t, File> files;
    uintptr_t nextHandle = 0x1000;
    uint32_t nextInstance = 100;
    DeviceIo* previous = nullptr;
};
