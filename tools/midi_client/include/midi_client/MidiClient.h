// A user-mode MIDI client of the device host: the MIDI ports (audio-category interfaces) and their
// pins, opened as "<port path>\pin<n>", with the pin's device controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace midi_client
{

// Paths of the present MIDI ports; false when the device host cannot be reached.
bool listPorts (std::vector<std::string>& paths);

struct Event
{
    uint64_t time;
    uint32_t group;
    std::vector<uint8_t> bytes;
};

// One open pin; the file closes with the object.
class Pin
{
public:
    Pin() = default;
    ~Pin();
    Pin (const Pin&) = delete;
    Pin& operator= (const Pin&) = delete;

    // Opens a render (false) or capture (true) pin of the port and sets it running. False with
    // error() set on failure.
    bool open (const std::string& portPath, bool capture);
    void close();
    bool isOpen() const { return handle != nullptr; }

    // Sends the bytes (group 1, time 0) in writes of at most 4 KiB. While the pin's queue has no
    // room for the next write it waits; false when no queued byte leaves for `stallMs`.
    bool send (const std::vector<uint8_t>& bytes, uint32_t stallMs = 10000);
    // Bytes written but not yet sent on to the instrument.
    bool queued (uint32_t& bytes);
    // Waits up to `timeoutMs` for the queued bytes to leave; `left` is what is still queued after.
    bool drain (uint32_t timeoutMs, uint32_t& left);
    // The next captured events, waiting up to `timeoutMs` for the first; an empty list on time-out.
    bool receive (std::vector<Event>& events, uint32_t timeoutMs);
    // Events the pin dropped (full queue) since it opened.
    uint64_t dropped() const { return droppedCount; }

    const std::string& error() const { return lastError; }

private:
    bool fail (const std::string& what);

    void* handle = nullptr;
    void* event = nullptr;
    uint64_t droppedCount = 0;
    std::string lastError;
};

// "90 3C 40" or "903c40" into bytes; false on anything else.
bool parseHex (const std::vector<std::string>& words, std::vector<uint8_t>& bytes);
std::string hexText (const std::vector<uint8_t>& bytes);

} // namespace midi_client
