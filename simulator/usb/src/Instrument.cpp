#include "sim_usb/Instrument.h"

#include "sim_usb/DataPortDevices.h"
#include "sim_usb/KvbBulkInstrument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <cerrno>

namespace TlSim::Usb
{

const std::vector<InstrumentKind>& instrumentKinds()
{
    static const std::vector<InstrumentKind> kinds = {
        { "vessik", "Zandorix Vessik", 4, Generation::first, 8, 6 },
        { "ombrel", "Zandorix Ombrel", 6, Generation::first, 8, 6 },
        { "korrim", "Zandorix Korrim", 8, Generation::first, 10, 12 },
        // The sampler's and the effects processor's operating systems speak protocol 110; the effects
        // processor's return arrives 1/32 down.
        { "ardelon", "Zandorix Ardelon", 10, Generation::second, 4, 4, kVendorZandorix, 0, 110, 5 },
        { "brenvik", "Zandorix Brenvik", 12, Generation::second, 12, 2, kVendorZandorix, 0, 110 },
        { "vessik2", "Zandorix Vessik MKII", 14, Generation::second, 8, 6 },
        { "korrim2", "Zandorix Korrim MKII", 16, Generation::second, 12, 12 },
        { "faltrum", "Zandorix Faltrum", 20, Generation::second, 12, 2 },
        { "ardelon2", "Zandorix Ardelon MKII", 22, Generation::second, 4, 4, kVendorZandorix, 0, 110, 5 },
        { "faltrumkeys", "Zandorix Faltrum Keys", 28, Generation::second, 12, 2 },
        { "uac1", "USB Audio Interface", 0x0A30, Generation::classCompliant, 2, 2, 0x3C99 },
        { "kvbbulk", "KVB Bulk Interface", 0x0319, Generation::kvbBulk, 8, 8, 0x2B72 },
    };
    return kinds;
}

const InstrumentKind* findKind (const std::string& name)
{
    for (const auto& k : instrumentKinds())
        if (name == k.name)
            return &k;
    return nullptr;
}

int32_t testSample (int channel, uint64_t frame, int bits)
{
    // Channel number in the top 5 bits, the frame counter (wrapping) below.
    int low = bits - 5;
    uint32_t v = (uint32_t (channel & 0x1F) << low) | uint32_t (frame & ((1u << low) - 1));
    // Sign-extend from `bits`.
    return int32_t (v << (32 - bits)) >> (32 - bits);
}

AlternateFormat gen1Alternate (int alternate)
{
    static const AlternateFormat table[8] = { { 0, 0 }, { 0, 2 }, { 2, 2 }, { 2, 3 }, { 4, 2 }, { 6, 2 }, { 8, 2 }, { 6, 3 } };
    return alternate >= 0 && alternate < 8 ? table[alternate] : AlternateFormat { 0, 0 };
}

uint16_t Instrument::gen1InMaxPacket (int alternate)
{
    AlternateFormat f = gen1Alternate (alternate);
    // Room for 50 frames (48 +- 2) after the 6-byte header.
    return uint16_t (std::min (1023, 6 + 50 * f.channels * f.bytesPerSample + (f.channels ? 0 : 2)));
}

uint16_t Instrument::gen1OutMaxPacket (int alternate)
{
    AlternateFormat f = gen1Alternate (alternate);
    return uint16_t (std::min (1023, 104 + 50 * f.channels * f.bytesPerSample));
}

Instrument::Instrument (const InstrumentKind& kind, uint64_t uid)
    : info (kind), uidValue (uid), productName (kind.productName), port (std::make_unique<TlSim::DataPortInstrument>())
{
    auto sender = [this] (const std::vector<uint8_t>& block)
    {
        // Called with or without our lock held by the caller's thread; the queue has its own use of it.
        std::lock_guard<std::mutex> lock (mutex);
        dataOut.push_back (block);
    };
    ident.protocol = kind.protocol;
    signalPath.setLevelShift (kind.inputLevelShift);
    if (kind.vendorId == kVendorZandorix)
        device = makeDataPortDevice (kind.productId, sender);
    if (device == nullptr)
        port->setSender (sender);
}

void Instrument::setOsVersion (const std::string& digits, const std::string& text)
{
    std::lock_guard<std::mutex> lock (mutex);
    ident.osNumber = digits.substr (0, 4);
    ident.osText = text.substr (0, 12);
}

std::string Instrument::name() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return productName;
}

std::vector<uint8_t> Instrument::deviceDescriptor() const
{
    bool hs = highSpeed();
    uint16_t usbVersion = hs ? 0x0200 : 0x0110, release = hs ? 0x0001 : classCompliant() ? 0x0100 : 0x0003;
    if (info.release != 0)
        release = info.release;
    return { 18,
             1,
             uint8_t (usbVersion),
             uint8_t (usbVersion >> 8),
             uint8_t (classCompliant() ? 0 : 0xEF),
             uint8_t (classCompliant() ? 0 : 0x02),
             uint8_t (classCompliant() ? 0 : 0x01),
             64,
             uint8_t (info.vendorId),
             uint8_t (info.vendorId >> 8),
             uint8_t (info.productId),
             uint8_t (info.productId >> 8),
             uint8_t (release),
             uint8_t (release >> 8),
             1,
             2,
             3,
             uint8_t (hs || classCompliant() ? 1 : 2) };
}

namespace
{

void add (std::vector<uint8_t>& c, std::initializer_list<uint8_t> bytes) { c.insert (c.end(), bytes); }
void interface (std::vector<uint8_t>& c, uint8_t number, uint8_t alt, uint8_t endpoints, uint8_t cls, uint8_t sub)
{
    add (c, { 9, 4, number, alt, endpoints, cls, sub, 0, 0 });
}
void endpoint (std::vector<uint8_t>& c, uint8_t address, uint8_t type, uint16_t maxPacket, uint8_t interval)
{
    add (c, { 7, 5, address, type, uint8_t (maxPacket), uint8_t (maxPacket >> 8), interval });
}
void finish (std::vector<uint8_t>& c, uint8_t interfaces, uint8_t value)
{
    c[2] = uint8_t (c.size());
    c[3] = uint8_t (c.size() >> 8);
    c[4] = interfaces;
    c[5] = value;
}
void midiAndData (std::vector<uint8_t>& c, uint16_t bulkSize)
{
    interface (c, kMidiInterface, 0, 2, 0x01, 0x03);
    endpoint (c, kMidiOutEndpoint, 2, bulkSize, 0);
    endpoint (c, kMidiInEndpoint, 3, 64, 1);
    interface (c, kDataInterface, 0, 2, 0xFF, 0x00);
    endpoint (c, kDataOutEndpoint, 2, bulkSize, 0);
    endpoint (c, kDataInEndpoint, 2, bulkSize, 0);
}

} // namespace

std::vector<uint8_t> Instrument::gen1Configuration (uint8_t index) const
{
    std::vector<uint8_t> c = { 9, 2, 0, 0, 0, 0, 0, 0x80, 250 };
    if (index == 0)
    {
        // The first configuration offers the control and data interfaces only.
        midiAndData (c, 64);
        finish (c, 2, 1);
        return c;
    }
    interface (c, kAudioInInterfaceGen1, 0, 0, 0xFF, 0x02);
    for (uint8_t alt = 1; alt <= 7; ++alt)
    {
        interface (c, kAudioInInterfaceGen1, alt, 1, 0xFF, 0x02);
        endpoint (c, kAudioInEndpoint, 0x05, gen1InMaxPacket (alt), 1);
    }
    interface (c, kAudioOutInterfaceGen1, 0, 0, 0xFF, 0x02);
    for (uint8_t alt = 1; alt <= 7; ++alt)
    {
        interface (c, kAudioOutInterfaceGen1, alt, 1, 0xFF, 0x02);
        endpoint (c, kAudioOutEndpoint, 0x09, gen1OutMaxPacket (alt), 1);
    }
    midiAndData (c, 64);
    finish (c, 4, 2);
    return c;
}

std::vector<uint8_t> Instrument::gen2Configuration() const
{
    std::vector<uint8_t> c = { 9, 2, 0, 0, 0, 0, 0, 0x80, 250 };
    interface (c, kAudioInInterfaceGen2, 0, 0, 0xFF, 0x02);
    interface (c, kAudioInInterfaceGen2, 1, 1, 0xFF, 0x02);
    endpoint (c, kAudioInEndpoint, 3, gen2MaxPacket (info.inputs), 1);
    interface (c, kAudioOutInterfaceGen2, 0, 0, 0xFF, 0x02);
    interface (c, kAudioOutInterfaceGen2, 1, 1, 0xFF, 0x02);
    endpoint (c, kAudioOutEndpoint, 3, gen2MaxPacket (info.outputs), 1);
    midiAndData (c, 512);
    finish (c, 4, 1);
    return c;
}

std::vector<uint8_t> Instrument::uac1Configuration() const
{
    std::vector<uint8_t> c = { 9, 2, 0, 0, 0, 0, 0, 0x80, 50 };
    interface (c, 0, 0, 0, 0x01, 0x01);
    add (c, { 10, 0x24, 0x01, 0x00, 0x01, 10, 0, 2, kUac1OutInterface, kUac1InInterface });
    const uint32_t rates[4] = { 44100, 48000, 88200, 96000 };
    for (uint8_t number : { kUac1OutInterface, kUac1InInterface })
    {
        const bool isIn = number == kUac1InInterface;
        interface (c, number, 0, 0, 0x01, 0x02);
        for (uint8_t alt = 1; alt <= 2; ++alt)
        {
            const uint8_t bytes = alt == 1 ? 2 : 3;
            interface (c, number, alt, 1, 0x01, 0x02);
            add (c, { 7, 0x24, 0x01, uint8_t (isIn ? 3 : 1), 1, 0x01, 0x00 });
            add (c, { 20, 0x24, 0x02, 0x01, 2, bytes, uint8_t (8 * bytes), 4 });
            for (uint32_t r : rates)
                add (c, { uint8_t (r), uint8_t (r >> 8), uint8_t (r >> 16) });
            // Room for 97 frames a millisecond at 96000 Hz.
            const uint16_t maxPacket = uint16_t (97 * 2 * bytes);
            add (c, { 9, 5, uint8_t (isIn ? kAudioInEndpoint : kAudioOutEndpoint), uint8_t (isIn ? 0x05 : 0x09), uint8_t (maxPacket),
                      uint8_t (maxPacket >> 8), 1, 0, 0 });
            add (c, { 7, 0x25, 0x01, 0x01, 0, 0, 0 });
        }
    }
    finish (c, 3, 1);
    return c;
}

std::optional<size_t> Instrument::uac1UnitRequest (const usb::SetupPacket& s, uint8_t* data)
{
    // Units of the audio control interface (wIndex: unit id << 8 + interface 0). The input selector
    // answers control 0 with its 1-based position; the feature unit holds mute (control 1) and
    // volume (control 2) per channel in the low byte of wValue.
    const bool in = s.bmRequestType & usb::kDirectionIn;
    if ((s.wIndex & 0xFF) != 0 || (s.wIndex >> 8) == 0)
        return std::nullopt;
    unitRequestLog.push_back (s);
    const uint8_t control = uint8_t (s.wValue >> 8);
    const bool selector = (s.wIndex >> 8) == kUac1SelectorUnit;
    if (selector ? s.wValue != 0 : (control != 1 && control != 2))
        return std::nullopt;
    const size_t size = selector || control == 1 ? 1 : 2;
    if (s.wLength < size)
        return std::nullopt;
    const auto key = std::make_pair (s.wValue, s.wIndex);
    if (!in && s.bRequest == 0x01)
    {
        int16_t v = size == 1 ? int16_t (data[0]) : int16_t (data[0] | data[1] << 8);
        if (selector && (v < 1 || v > kUac1SelectorInputs))
            return std::nullopt;
        unitValues[key] = v;
        return 0;
    }
    if (!in)
        return std::nullopt;
    int16_t v = 0;
    if (s.bRequest == 0x81)
    {
        auto found = unitValues.find (key);
        v = found != unitValues.end() ? found->second : selector ? 1 : control == 2 ? int16_t (-0x0A00) : 0;
    }
    else if (s.bRequest == 0x82)
        v = selector ? 1 : control == 2 ? int16_t (-0x7F00) : 0;
    else if (s.bRequest == 0x83)
        v = selector ? kUac1SelectorInputs : control == 2 ? int16_t (0x0600) : 1;
    else
        return std::nullopt;
    data[0] = uint8_t (v);
    if (size == 2)
        data[1] = uint8_t (uint16_t (v) >> 8);
    return size;
}

std::vector<usb::SetupPacket> Instrument::unitRequests() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return unitRequestLog;
}

std::optional<int16_t> Instrument::unitValue (uint16_t wValue, uint16_t wIndex) const
{
    std::lock_guard<std::mutex> lock (mutex);
    auto found = unitValues.find (std::make_pair (wValue, wIndex));
    if (found == unitValues.end())
        return std::nullopt;
    return found->second;
}

std::optional<size_t> Instrument::uac1Request (const usb::SetupPacket& s, uint8_t* data)
{
    if ((s.bmRequestType & 0x60) == usb::kRequestTypeClass && (s.bmRequestType & 0x1F) == usb::kRecipientInterface)
        return uac1UnitRequest (s, data);
    // Sampling frequency control of an endpoint: SET_CUR 1, GET_CUR 0x81, 3 bytes.
    const bool in = s.bmRequestType & usb::kDirectionIn;
    if ((s.bmRequestType & 0x60) != usb::kRequestTypeClass || (s.bmRequestType & 0x1F) != usb::kRecipientEndpoint || s.wValue != 0x0100 ||
        (s.wIndex != kAudioInEndpoint && s.wIndex != kAudioOutEndpoint) || s.wLength < 3)
        return std::nullopt;
    uint32_t& rate = s.wIndex == kAudioInEndpoint ? rateIn : rateOut;
    if (!in && s.bRequest == 0x01)
    {
        uint32_t r = uint32_t (data[0] | data[1] << 8 | data[2] << 16);
        if (r != 44100 && r != 48000 && r != 88200 && r != 96000)
            return std::nullopt;
        rate = r;
        return 0;
    }
    if (in && s.bRequest == 0x81)
    {
        data[0] = uint8_t (rate);
        data[1] = uint8_t (rate >> 8);
        data[2] = uint8_t (rate >> 16);
        return 3;
    }
    return std::nullopt;
}

std::optional<size_t> Instrument::uac1VendorRequest (const usb::SetupPacket& s, uint8_t* data)
{
    const bool in = s.bmRequestType & usb::kDirectionIn;
    if (in && s.bRequest == 86 && firmware)
    {
        // Byte 0 the build, 1 the major version, 2 minor * 10 + patch; the rest is zero.
        uint8_t reply[15] = {};
        reply[1] = firmware->major;
        reply[2] = uint8_t (firmware->minor * 10 + firmware->patch);
        const size_t n = std::min<size_t> (sizeof reply, s.wLength);
        std::memcpy (data, reply, n);
        return n;
    }
    if (!in && (s.bRequest == 'r' || s.bRequest == 'R') && s.wLength == 0)
    {
        replugs.push_back (s.bRequest);
        return 0;
    }
    return std::nullopt;
}

void Instrument::setFirmware (std::optional<Firmware> version)
{
    std::lock_guard<std::mutex> lock (mutex);
    firmware = version;
}

std::vector<uint8_t> Instrument::replugRequests() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return replugs;
}

uint32_t Instrument::endpointRate (uint8_t endpoint) const
{
    std::lock_guard<std::mutex> lock (mutex);
    return endpoint == kAudioInEndpoint ? rateIn : rateOut;
}

std::vector<uint8_t> Instrument::configurationDescriptor (uint8_t index) const
{
    if (classCompliant())
        return index == 0 ? uac1Configuration() : std::vector<uint8_t> {};
    if (highSpeed())
        return index == 0 ? gen2Configuration() : std::vector<uint8_t> {};
    return index < 2 ? gen1Configuration (index) : std::vector<uint8_t> {};
}

std::vector<uint8_t> Instrument::stringDescriptor (uint8_t index, uint16_t languageId) const
{
    if (index == 0)
        return { 4, 3, 0x09, 0x04 };
    if (languageId != 0x0409)
        return {};
    std::string text;
    if (index == 1)
        text = classCompliant() ? "Generic Audio" : "Zandorix";
    else if (index == 2)
        text = name();
    else if (index == 3)
    {
        char serial[20];
        std::snprintf (serial, sizeof serial, "%016llX", static_cast<unsigned long long> (uidValue));
        text = serial;
    }
    else
        return {};
    std::vector<uint8_t> d = { uint8_t (2 + 2 * text.size()), 3 };
    for (char ch : text)
    {
        d.push_back (uint8_t (ch));
        d.push_back (0);
    }
    return d;
}

std::optional<size_t> Instrument::controlRequest (const usb::SetupPacket& s, uint8_t* data)
{
    std::lock_guard<std::mutex> lock (mutex);
    bool in = s.bmRequestType & usb::kDirectionIn;
    uint8_t type = s.bmRequestType & 0x60, recipient = s.bmRequestType & 0x1F;
    if (classCompliant())
        return type == usb::kRequestTypeVendor && recipient == usb::kRecipientDevice ? uac1VendorRequest (s, data) : uac1Request (s, data);
    if (type != usb::kRequestTypeVendor)
        return std::nullopt;
    if (recipient == usb::kRecipientDevice)
    {
        if (in && s.bRequest == 0)
        { // unique id, 8 bytes little-endian
            size_t n = std::min<size_t> (8, s.wLength);
            for (size_t i = 0; i < n; ++i)
                data[i] = uint8_t (uidValue >> (8 * i));
            return n;
        }
        if (in && s.bRequest == 1)
        { // name, 32 bytes NUL-padded
            size_t n = std::min<size_t> (32, s.wLength);
            std::memset (data, 0, n);
            std::memcpy (data, productName.data(), std::min (n, productName.size()));
            return n;
        }
        if (in && s.bRequest == 2)
        { // operating system: bytes 0-3 the number, 4-15 the version text, NUL-padded
            size_t n = std::min<size_t> (16, s.wLength);
            uint8_t reply[16] = {};
            std::memcpy (reply, ident.osNumber.data(), std::min<size_t> (4, ident.osNumber.size()));
            std::memcpy (reply + 4, ident.osText.data(), std::min<size_t> (12, ident.osText.size()));
            std::memcpy (data, reply, n);
            return n;
        }
        if (in && s.bRequest == 4)
        { // protocol and message header versions, big-endian; the short form carries the protocol only
            if (!ident.protocol || s.wLength < 2 || (s.wLength >= 4 && !ident.headerVersion))
                return std::nullopt;
            data[0] = uint8_t (*ident.protocol >> 8);
            data[1] = uint8_t (*ident.protocol);
            if (s.wLength < 4)
                return 2;
            data[2] = uint8_t (*ident.headerVersion >> 8);
            data[3] = uint8_t (*ident.headerVersion);
            return 4;
        }
        if (in && s.bRequest == 5)
        { // streaming error counter, big-endian
            if (!ident.errorCounter || s.wLength < 4)
                return std::nullopt;
            for (int i = 0; i < 4; ++i)
                data[i] = uint8_t (*ident.errorCounter >> (24 - 8 * i));
            return 4;
        }
        if (!in && s.bRequest == 1)
        {
            size_t n = std::min<size_t> (32, s.wLength);
            productName.assign (reinterpret_cast<const char*> (data), strnlen (reinterpret_cast<const char*> (data), n));
            return 0;
        }
        return std::nullopt;
    }
    if (recipient == usb::kRecipientInterface)
    {
        if (!in && (s.bRequest == 0 || s.bRequest == 1))
        { // resolution, channel map
            if (s.bRequest == 1)
                map.assign (data, data + s.wLength);
            return 0;
        }
        if (in && highSpeed() && (s.bRequest == 0x11 || s.bRequest == 0x12) && (s.wIndex == 1 || s.wIndex == 2) && s.wLength >= 1)
        {
            data[0] = s.bRequest == 0x11 ? uint8_t (info.inputs) : uint8_t (info.outputs);
            return 1;
        }
    }
    return std::nullopt;
}

Instrument::Identity Instrument::identity() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return ident;
}

std::string Instrument::setIdentity (const std::string& key, const std::string& value)
{
    auto number = [&value] (unsigned long long high, unsigned long long& out)
    {
        char* end = nullptr;
        errno = 0;
        out = std::strtoull (value.c_str(), &end, 0);
        return !value.empty() && value[0] != '-' && *end == 0 && errno == 0 && out <= high;
    };
    std::lock_guard<std::mutex> lock (mutex);
    if (key == "osversion")
    {
        // "0150" reads as version text "1.50"; "0150,1.5b" or "0150 Studio OS" gives the text itself.
        const auto comma = value.find_first_of (", ");
        const std::string digits = value.substr (0, comma);
        std::string text;
        if (comma != std::string::npos)
            text = value.substr (comma + 1);
        else if (digits.size() == 4 && std::all_of (digits.begin(), digits.end(), [] (char c) { return c >= '0' && c <= '9'; }))
        {
            const int v = std::atoi (digits.c_str());
            text = std::to_string (v / 100) + "." + (v % 100 < 10 ? "0" : "") + std::to_string (v % 100);
        }
        if (digits.empty() || digits.size() > 4 || text.size() > 12)
            return "osversion takes NNNN, NNNN,TEXT or NNNN TEXT (up to 4 and 12 characters)";
        ident.osNumber = digits;
        ident.osText = text;
        return {};
    }
    if (key == "protocol" || key == "headerversion" || key == "errorcounter")
    {
        const bool none = value == "none";
        unsigned long long v = 0;
        const unsigned long long high = key == "errorcounter" ? 0xFFFFFFFFull : 0xFFFFull;
        if (!none && !number (high, v))
            return key + " takes a number up to " + std::to_string (high) + " or none";
        if (key == "protocol")
            ident.protocol = none ? std::nullopt : std::optional<uint16_t> (uint16_t (v));
        else if (key == "headerversion")
            ident.headerVersion = none ? std::nullopt : std::optional<uint16_t> (uint16_t (v));
        else
            ident.errorCounter = none ? std::nullopt : std::optional<uint32_t> (uint32_t (v));
        return {};
    }
    return "unknown setting \"" + key + "\"";
}

void Instrument::configurationSelected (uint8_t value)
{
    std::lock_guard<std::mutex> lock (mutex);
    configuration = value;
    alternates.fill (0);
}

void Instrument::interfaceSelected (uint8_t number, uint8_t alternate)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (number < alternates.size())
        alternates[number] = alternate;
    audioStreamSelected (number);
}

std::optional<size_t> Instrument::in (uint8_t ep, uint64_t, uint8_t* data, size_t maxLength)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (classCompliant())
    {
        if (ep != kAudioInEndpoint || alternates[kUac1InInterface] == 0)
            return std::nullopt;
        ++inPackets;
        return uac1InPacket (data, maxLength);
    }
    if (ep == kAudioInEndpoint)
    {
        uint8_t iface = highSpeed() ? kAudioInInterfaceGen2 : kAudioInInterfaceGen1;
        if (alternates[iface] == 0)
            return std::nullopt;
        ++inPackets;
        return highSpeed() ? gen2InUnit (data, maxLength) : gen1InPacket (data, maxLength);
    }
    if (ep == kDataInEndpoint)
    {
        if (dataOut.empty())
            return std::nullopt;
        const std::vector<uint8_t>& block = dataOut.front();
        size_t left = block.size() - dataOutOffset;
        size_t n = std::min (left, maxLength);
        std::memcpy (data, block.data() + dataOutOffset, n);
        dataOutOffset += n;
        // A block ends with a short (possibly empty) packet.
        if (n < maxLength)
        {
            dataOut.pop_front();
            dataOutOffset = 0;
        }
        return n;
    }
    if (ep == kMidiInEndpoint && !midiIn.empty())
    {
        const size_t n = std::min (midiIn.size(), maxLength & ~size_t (3));
        if (n == 0)
            return std::nullopt;
        std::copy (midiIn.begin(), midiIn.begin() + long (n), data);
        midiIn.erase (midiIn.begin(), midiIn.begin() + long (n));
        return n;
    }
    return std::nullopt; // MIDI IN: nothing to say
}

bool Instrument::out (uint8_t ep, uint64_t, const uint8_t* data, size_t length)
{
    if (classCompliant())
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (ep == kAudioOutEndpoint && alternates[kUac1OutInterface] != 0)
        {
            ++outPackets;
            lastOut.assign (data, data + length);
            checkUac1Output (data, length);
        }
        return true;
    }
    if (ep == kDataOutEndpoint)
    {
        if (device)
            device->receive (data, length);
        else
            port->receive (data, length);
        return true;
    }
    std::lock_guard<std::mutex> lock (mutex);
    if (ep == kAudioOutEndpoint)
    {
        if (highSpeed())
        {
            // Six frames leave per microframe; a seven-frame unit waits (NAK) until there is room.
            outCredit = std::min (outCredit + 6, 14);
            if (outCredit < 7)
                return false;
            outCredit -= 7;
        }
        ++outPackets;
        lastOut.assign (data, data + length);
        checkOutput (data, length);
        return true;
    }
    if (ep == kMidiOutEndpoint)
    {
        if (midiOutHeld)
            return false;
        midi.insert (midi.end(), data, data + length);
        return true;
    }
    return false;
}

uint64_t Instrument::inputPackets() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return inPackets;
}
uint64_t Instrument::outputPackets() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return outPackets;
}
uint64_t Instrument::framesSent() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return frameCounter;
}
std::vector<uint8_t> Instrument::lastOutputPacket() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return lastOut;
}
std::vector<uint8_t> Instrument::takeMidiReceived()
{
    std::lock_guard<std::mutex> lock (mutex);
    std::vector<uint8_t> out;
    out.swap (midi);
    return out;
}

void Instrument::receiveMidi (const uint8_t* bytes, size_t count)
{
    std::lock_guard<std::mutex> lock (mutex);
    midi.insert (midi.end(), bytes, bytes + count);
}

bool Instrument::queuePrivateData (const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (info.generation != Generation::second || privateIn.size() + bytes.size() > kMaxPrivateQueued)
        return false;
    privateIn.insert (privateIn.end(), bytes.begin(), bytes.end());
    return true;
}

void Instrument::sendMidi (const std::vector<uint8_t>& packets)
{
    std::lock_guard<std::mutex> lock (mutex);
    midiIn.insert (midiIn.end(), packets.begin(), packets.end());
}

std::vector<uint8_t> Instrument::midiReceived() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return midi;
}
uint8_t Instrument::selectedConfiguration() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return configuration;
}
uint8_t Instrument::selectedAlternate (uint8_t interface) const
{
    std::lock_guard<std::mutex> lock (mutex);
    return interface < alternates.size() ? alternates[interface] : 0;
}
std::vector<uint8_t> Instrument::channelMap() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return map;
}

std::shared_ptr<Instrument> createInstrument (const std::string& text, std::string* error)
{
    std::string kindName = text.substr (0, text.find (','));
    const InstrumentKind* kind = findKind (kindName);
    if (!kind)
    {
        if (error)
            *error = "unknown instrument \"" + kindName + "\"";
        return nullptr;
    }
    uint64_t uid = 0x1A2B3C4D00000000ull | kind->productId;
    InstrumentKind custom = *kind;
    uint32_t digital = 0;
    KvbBulkInstrument::Options kvbOptions;
    std::optional<Instrument::Firmware> firmware;
    size_t at = text.find (',');
    while (at != std::string::npos)
    {
        size_t next = text.find (',', at + 1);
        std::string option = text.substr (at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        if (option.rfind ("id=", 0) == 0)
        {
            // Another maker's identity for the class-compliant interface: id=VVVV:PPPP (hex).
            unsigned vendor = 0, product = 0;
            char tail = 0;
            if (std::sscanf (option.c_str() + 3, "%4x:%4x%c", &vendor, &product, &tail) != 2 ||
                custom.generation != Generation::classCompliant)
            {
                if (error)
                    *error = "bad id \"" + option.substr (3) + "\" (VVVV:PPPP, uac1 only)";
                return nullptr;
            }
            custom.vendorId = uint16_t (vendor);
            custom.productId = uint16_t (product);
        }
        else if (option.rfind ("digital=", 0) == 0)
        {
            // A digital input locked at a rate (kvbbulk only).
            const char* digits = option.c_str() + 8;
            char* end = nullptr;
            errno = 0;
            const unsigned long v = std::strtoul (digits, &end, 10);
            if (!*digits || *end || errno || v == 0 || v > 192000 || custom.generation != Generation::kvbBulk)
            {
                if (error)
                    *error = "bad digital rate \"" + option.substr (8) + "\" (1..192000 Hz, kvbbulk only)";
                return nullptr;
            }
            digital = uint32_t (v);
        }
        else if (option == "keepalive=iso" || option == "in=iso" || option == "out=iso" || option == "in=int" || option == "out=int")
        {
            using T = KvbBulkInstrument::Transport;
            const bool in = option[0] == 'i';
            const T t = option.back() == 't' ? T::interrupt : T::iso;
            const bool bothIso = t == T::iso && (in ? kvbOptions.out : kvbOptions.in) == T::iso;
            if (custom.generation != Generation::kvbBulk || bothIso)
            {
                if (error)
                    *error = "bad option \"" + option + "\" (kvbbulk only, one direction isochronous)";
                return nullptr;
            }
            if (option[0] == 'k')
                kvbOptions.isoKeepAlive = true;
            else
                (in ? kvbOptions.in : kvbOptions.out) = t;
        }
        else if (option.rfind ("firmware=", 0) == 0)
        {
            // The firmware version the class-compliant interface reports: M.N.P (decimal).
            unsigned major = 0, minor = 0, patch = 0;
            char tail = 0;
            if (std::sscanf (option.c_str() + 9, "%3u.%2u.%1u%c", &major, &minor, &patch, &tail) != 3 || major > 255 || minor > 25 ||
                patch > 9 || option.find_first_not_of ("0123456789.", 9) != std::string::npos ||
                custom.generation != Generation::classCompliant)
            {
                if (error)
                    *error = "bad firmware \"" + option.substr (9) + "\" (M.N.P, minor up to 25, patch up to 9, uac1 only)";
                return nullptr;
            }
            firmware = Instrument::Firmware { uint8_t (major), uint8_t (minor), uint8_t (patch) };
        }
        else if (option.rfind ("bcd=", 0) == 0)
        {
            // The release number the device descriptor reports, in hex (bcd=2: release 0x0002).
            const char* digits = option.c_str() + 4;
            char* end = nullptr;
            errno = 0;
            unsigned long v = std::strtoul (digits, &end, 16);
            if (!*digits || *digits == '-' || *end || errno || v == 0 || v > 0xFFFF)
            {
                if (error)
                    *error = "bad bcd \"" + option.substr (4) + "\" (1 to FFFF, hex)";
                return nullptr;
            }
            custom.release = uint16_t (v);
        }
        else if (option.rfind ("uid=", 0) == 0)
        {
            const char* digits = option.c_str() + 4;
            char* end = nullptr;
            errno = 0;
            unsigned long long v = std::strtoull (digits, &end, 16);
            if (!*digits || *end || errno)
            {
                if (error)
                    *error = "bad uid \"" + option.substr (4) + "\"";
                return nullptr;
            }
            uid = v;
        }
        else
        {
            if (error)
                *error = "unknown option \"" + option + "\"";
            return nullptr;
        }
        at = next;
    }
    if (custom.generation == Generation::kvbBulk)
    {
        auto bulk = std::make_shared<KvbBulkInstrument> (custom, uid, kvbOptions);
        bulk->setDigitalInput (digital);
        return bulk;
    }
    auto instrument = std::make_shared<Instrument> (custom, uid);
    instrument->setFirmware (firmware);
    return instrument;
}

} // namespace TlSim::Usb
