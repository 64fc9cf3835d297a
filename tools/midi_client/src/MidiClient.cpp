/*
 * Talks to the device host through Win32-style calls: it lists the MIDI ports and moves MIDI bytes
 * through one open pin. open() makes the handle that the sending and receiving methods need, and
 * for capture also an event that receive() sleeps on. Outgoing bytes are cut into records, and
 * send() watches the queue level when the host reports that it is busy; drain() then waits for the
 * rest to leave. Pin methods report trouble by returning false with the text kept in lastError.
 */
#include "midi_client/MidiClient.h"

#include "portcls/PinRequests.h"
#include "win32/Device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace midi_client
{

namespace
{
// KSCATEGORY_AUDIO: every port registers one interface of it.
constexpr win32::GUID kAudioCategory { 0x6994AD04, 0x93EF, 0x11D0, { 0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96 } };
// Limits the MIDI bytes of one write; the record header comes on top.
constexpr size_t kWriteLimit = 4 * 1024;
// The one failure of a write that send() answers by waiting and trying again.
constexpr uint32_t kStatusDeviceBusy = 0x80000011;

std::string statusText (const char* what)
{
    char text[96];
    std::snprintf (text, sizeof text, "%s failed: status %08X", what, unsigned (win32::lastNtStatus()));
    return text;
}
} // namespace

bool listPorts (std::vector<std::string>& paths)
{
    paths.clear();
    std::vector<win32::DeviceInterfaceDetail> list;
    if (!win32::EnumerateDeviceInterfaces (kAudioCategory, list))
        return false;
    for (auto& d : list)
        paths.push_back (d.DevicePath);
    return true;
}

Pin::~Pin() { close(); }

// Returns false in every case, so that a caller can store the text and leave with one return
// statement.
bool Pin::fail (const std::string& what)
{
    lastError = what;
    return false;
}

// The order matters: an old pin is closed first, and a capture pin gets its event before it is set
// running, so that early events can already signal it. A failure after the file was opened closes
// everything again, leaving isOpen() false.
bool Pin::open (const std::string& portPath, bool capture)
{
    close();
    const std::string path = portPath + "\\pin" + std::to_string (capture ? tlks::kMidiCapturePin : tlks::kMidiRenderPin);
    win32::HANDLE h = win32::CreateFileA (path.c_str());
    // Null is refused as well, because a null handle means "closed" throughout this class.
    if (h == win32::INVALID_HANDLE_VALUE || !h)
        return fail (statusText (("open " + path).c_str()));
    handle = h;
    if (capture)
    {
        // An auto-reset event, initially unset: a wait that succeeds clears it for the next one.
        event = win32::CreateEventA (nullptr, 0, 0, nullptr);
        // The control takes the event as a 64-bit number, whatever the size of a pointer here.
        const uint64_t value = uint64_t (reinterpret_cast<uintptr_t> (event));
        if (!event || !win32::DeviceIoControl (handle, tlks::IOCTL_TLKS_ENABLE_EVENT, &value, 8, nullptr, 0, nullptr))
        {
            close();
            return fail (statusText ("event"));
        }
    }
    const uint32_t run = 3;
    if (!win32::DeviceIoControl (handle, tlks::IOCTL_TLKS_SET_STATE, &run, 4, nullptr, 0, nullptr))
    {
        close();
        return fail (statusText ("run"));
    }
    return true;
}

// May be called repeatedly, as the members are nulled at the end. The pin goes before the event it
// was given to signal.
void Pin::close()
{
    if (handle)
        win32::CloseHandle (handle);
    if (event)
        win32::CloseHandle (event);
    handle = event = nullptr;
}

// Cuts the bytes into records of up to 4096: 10000 bytes go out as 4096, 4096 and 1808. The
// position advances only after a successful write, so a busy one is repeated whole. On false,
// earlier pieces may already have been queued.
bool Pin::send (const std::vector<uint8_t>& bytes, uint32_t stallMs)
{
    if (!handle)
        return fail ("not open");
    for (size_t at = 0; at < bytes.size();)
    {
        const size_t n = std::min (kWriteLimit, bytes.size() - at);
        std::vector<uint8_t> record (sizeof (tlks::MidiRecordHeader) + n);
        const tlks::MidiRecordHeader h { 0, 1, uint32_t (n) };
        std::memcpy (record.data(), &h, sizeof h);
        std::memcpy (record.data() + sizeof h, bytes.data() + at, n);
        if (win32::DeviceIoControl (handle, tlks::IOCTL_TLKS_WRITE_STREAM, record.data(), win32::DWORD (record.size()), nullptr, 0,
                                    nullptr))
        {
            at += n;
            continue;
        }
        if (static_cast<uint32_t> (win32::lastNtStatus()) != kStatusDeviceBusy)
            return fail (statusText ("send"));
        // The queue is full: wait until it has room for this write, as long as it moves.
        uint32_t last = 0;
        if (!queued (last))
            return false;
        auto movedAt = std::chrono::steady_clock::now();
        // Waits for room for the whole piece, not just for some movement. If there is room by now,
        // the body is skipped and the write is tried again at once.
        for (uint32_t now = last; now + n > tlks::kMaxQueuedRenderBytes; last = now)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            if (!queued (now))
                return false;
            // Each fall of the level restarts the clock, so a slow queue may take longer than
            // stallMs in total; only a standstill of that length fails.
            if (now < last)
                movedAt = std::chrono::steady_clock::now();
            else if (std::chrono::steady_clock::now() - movedAt > std::chrono::milliseconds (stallMs))
                return fail ("send stalled with " + std::to_string (now) + " bytes queued and " + std::to_string (bytes.size() - at) +
                             " not written");
        }
    }
    return true;
}

bool Pin::queued (uint32_t& bytes)
{
    bytes = 0;
    if (!handle)
        return fail ("not open");
    win32::DWORD got = 0;
    // A reply of another size than the counter is treated as a failure.
    if (!win32::DeviceIoControl (handle, tlks::IOCTL_TLKS_GET_QUEUED, nullptr, 0, &bytes, sizeof bytes, &got) || got != sizeof bytes)
        return fail (statusText ("queued"));
    return true;
}

// The host does the waiting; the time-out is handed to it. True means that the request worked, not
// that the queue is empty, so the caller must look at left.
bool Pin::drain (uint32_t timeoutMs, uint32_t& left)
{
    left = 0;
    if (!handle)
        return fail ("not open");
    win32::DWORD got = 0;
    if (!win32::DeviceIoControl (handle, tlks::IOCTL_TLKS_DRAIN, &timeoutMs, sizeof timeoutMs, &left, sizeof left, &got) ||
        got != sizeof left)
        return fail (statusText ("drain"));
    return true;
}

// Reads first and sleeps only if nothing was there, then reads once more. That second read is
// returned as it is, even when empty.
bool Pin::receive (std::vector<Event>& events, uint32_t timeoutMs)
{
    events.clear();
    if (!handle || !event)
        return fail ("not open");
    std::vector<uint8_t> out (32 * 1024);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        win32::DWORD got = 0;
        if (!win32::DeviceIoControl (handle, tlks::IOCTL_TLKS_READ_STREAM, nullptr, 0, out.data(), win32::DWORD (out.size()), &got))
            return fail (statusText ("receive"));
        tlks::ReadHeader rh {};
        if (got < sizeof rh)
            return fail ("short read");
        std::memcpy (&rh, out.data(), sizeof rh);
        // Added before the records are parsed, so the count is kept even if a record turns out
        // bad.
        droppedCount += rh.dropped;
        size_t at = sizeof rh;
        for (uint32_t i = 0; i < rh.records; ++i)
        {
            tlks::MidiRecordHeader h;
            // at never passes got, since each step forward is checked first, so the subtraction
            // cannot wrap. Comparing count with the bytes left also avoids an overflow that adding
            // a huge count to at could cause.
            if (got - at < sizeof h)
                return fail ("bad record");
            // Copied out because records follow data of varying length and may lie unaligned.
            std::memcpy (&h, out.data() + at, sizeof h);
            at += sizeof h;
            if (h.count > got - at)
                return fail ("bad record");
            events.push_back (Event { h.time, h.group, std::vector<uint8_t> (out.begin() + long (at), out.begin() + long (at + h.count)) });
            at += h.count;
        }
        if (!events.empty() || attempt == 1)
            return true;
        // Running out of time is no error: the list is simply empty.
        if (win32::WaitForSingleObject (event, timeoutMs) != win32::WAIT_OBJECT_0)
            return true;
    }
    return true;
}

// Each word must hold whole pairs, so "903c" passes and "9 03c" does not. No words at all also
// gives false. After a failure, bytes may hold the pairs read before the bad one.
bool parseHex (const std::vector<std::string>& words, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    for (const std::string& w : words)
    {
        if (w.empty() || w.size() % 2)
            return false;
        for (size_t i = 0; i < w.size(); i += 2)
        {
            unsigned v = 0;
            for (size_t k = i; k < i + 2; ++k)
            {
                const char c = w[k];
                const int d = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
                if (d < 0)
                    return false;
                // For "3c" v goes from 0 to 3 and then to 3 * 16 + 12 = 60.
                v = v * 16 + unsigned (d);
            }
            bytes.push_back (uint8_t (v));
        }
    }
    return !bytes.empty();
}

std::string hexText (const std::vector<uint8_t>& bytes)
{
    std::string out;
    for (uint8_t b : bytes)
    {
        // Room for a space, two digits and the terminating zero.
        char hex[4];
        std::snprintf (hex, sizeof hex, out.empty() ? "%02x" : " %02x", b);
        out += hex;
    }
    return out;
}

} // namespace midi_client
