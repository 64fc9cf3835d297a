#pragma once
// Writes the USB driver's SystemAudioDevice value of a model; without administrator rights it starts
// an elevated copy of the control panel to write it and waits for its outcome.
#include <cstdint>
#include <functional>
#include <string>

class AudioDeviceSetter
{
public:
    /** How long the caller waits for the elevated copy to end. */
    static constexpr uint32_t elevatedWaitMilliseconds = 10000;

    /** True when the value was written (here or by the elevated copy). Waits for the copy on the
        calling thread: the message thread uses setSystemAudioDeviceUIDAsync. */
    static bool setSystemAudioDeviceUID (uint32_t productId, uint64_t uid);

    /** The same from the message thread: the wait for the elevated copy runs on a thread of its own
        while the message thread goes on, and `done` gets the outcome on the message thread (at once
        when no copy was started). */
    static void setSystemAudioDeviceUIDAsync (uint32_t productId, uint64_t uid, std::function<void (bool written)> done);

    /** "SYSTEM\CurrentControlSet\services\ZANDORIX_TANDEMLINK_USB\Parameters_%04X_%04X" below
        HKEY_LOCAL_MACHINE. */
    static std::string parametersKeyPath (uint32_t productId);

    /** Writes the value as REG_QWORD (the key is created when missing). */
    static bool writeSystemAudioDeviceUID (uint32_t productId, uint64_t uid);

    /** The stored value; 0 when the key or value is missing, of another type or another size. */
    static uint64_t readSystemAudioDeviceUID (uint32_t productId);
};
