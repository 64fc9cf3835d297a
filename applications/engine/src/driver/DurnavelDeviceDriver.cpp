/*
 * Sits between the zq_ library functions and one Client. Calls going down have their numeric
 * results turned into DeviceDriverResult, and library callbacks coming up are passed to the
 * client, or dropped when none is set. The identity queries share vendorIn, which fills a small
 * zeroed buffer that is then decoded as big-endian numbers or plain text. setClient has to come
 * before init, which throws without a client.
 */
#include "driver/DurnavelDeviceDriver.h"

#include "zandorix/ZandorixLogger.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <stdexcept>

namespace
{
DeviceDriverResult E_ZQ_IO_RESULT_to_DeviceDriverResult (uint32_t value)
{
    // The cast relies on DeviceDriverResult numbering its first eight values as the library does:
    // 7 is cast directly, 8 is logged and becomes UsbError.
    if (value <= 7)
        return DeviceDriverResult (value);
    TL_LOG_ERROR ("Unhandled value {}", value);
    return DeviceDriverResult::UsbError;
}

// The first byte is the high one: 0x01, 0x02 gives 0x0102, or 258.
uint16_t bigEndian16 (const uint8_t* p) { return uint16_t ((p[0] << 8) | p[1]); }
} // namespace

DeviceDriverResult DurnavelDeviceDriver::mapResult (uint32_t result) { return E_ZQ_IO_RESULT_to_DeviceDriverResult (result); }

std::string DurnavelDeviceDriver::versionText (uint32_t v)
{
    return std::to_string ((v >> 24) & 0xFF) + "." + std::to_string ((v >> 16) & 0xFF) + "." + std::to_string ((v >> 8) & 0xFF) + "." +
           std::to_string (v & 0xFF);
}

void DurnavelDeviceDriver::setClient (Client* c)
{
    // Once init has succeeded the library may call back at any time, so the client may be replaced
    // but not removed.
    if (c == nullptr && initialized)
        throw std::runtime_error ("Do not call setClient with nullptr while initialized");
    client = c;
}

bool DurnavelDeviceDriver::init()
{
    if (client == nullptr)
        throw std::runtime_error ("You need to call setClient() before init()");
    initialized = zq_init();
    // The version is logged whether or not zq_init succeeded, which helps when reading the log of
    // a failed start.
    TL_LOG_INFO ("Streaming library version: {}", versionText (zq_get_library_version()));
    return initialized;
}

bool DurnavelDeviceDriver::getDeviceInfo (uint32_t index, DeviceInfo& info)
{
    ZqDeviceInfo record;
    std::memset (&record, 0, sizeof record);
    // On failure info is left as the caller passed it.
    if (!zq_get_device_info (index, &record))
        return false;
    info.productId = record.productId;
    info.uid = record.uid;
    return true;
}

DeviceDriverResult DurnavelDeviceDriver::asyncOpen() { return mapResult (zq_vendor_async_open()); }

DeviceDriverResult DurnavelDeviceDriver::asyncWrite (const void* data, uint32_t length, uint64_t context)
{
    return mapResult (zq_vendor_async_write (data, length, context));
}

DeviceDriverResult DurnavelDeviceDriver::asyncRead (void* buffer, uint32_t length, void* context)
{
    return mapResult (zq_vendor_async_read (buffer, length, context));
}

bool DurnavelDeviceDriver::vendorIn (uint8_t request, uint8_t* data, uint16_t length, bool allowShort)
{
    // n goes in as the room in data and comes back as the number of bytes received, which is what
    // tells a short reply from a full one.
    uint16_t n = length;
    if (!zq_vendor_request (0xC0, request, 0, 0, data, &n))
        return false;
    return allowShort || n == length;
}

bool DurnavelDeviceDriver::isPlainText (const uint8_t* bytes, size_t length)
{
    // Bytes after the first zero are not checked, so leftovers behind a terminator do not spoil a
    // text. An empty text counts as plain.
    for (size_t i = 0; i < length && bytes[i] != 0; ++i)
        if (bytes[i] >= 0x80)
            return false;
    return true;
}

std::string DurnavelDeviceDriver::decodeText (const uint8_t* bytes, size_t length)
{
    if (!isPlainText (bytes, length))
        return {};
    size_t n = 0;
    // The text may fill the whole field without a terminator, so length bounds the search as well.
    while (n < length && bytes[n] != 0)
        ++n;
    const auto text = juce::String::createStringFromData (bytes, int (n));
    return text.trim().toStdString();
}

std::optional<std::string> DurnavelDeviceDriver::getDeviceName()
{
    uint8_t reply[32] = {};
    // Names vary in length, so a short reply is accepted; the zeroed buffer then ends the text. A
    // failed request gives nullopt, while an undecodable name gives an empty string.
    if (!vendorIn (1, reply, sizeof reply, true))
        return std::nullopt;
    return decodeText (reply, sizeof reply);
}

std::optional<uint32_t> DurnavelDeviceDriver::getStreamingErrorCounter()
{
    uint8_t reply[4] = {};
    if (!vendorIn (5, reply, sizeof reply, false))
        return std::nullopt;
    // Each byte is widened before shifting so the top one cannot run into a sign bit. A reply of
    // 00 00 01 02 reads as 258.
    return (uint32_t (reply[0]) << 24) | (uint32_t (reply[1]) << 16) | (uint32_t (reply[2]) << 8) | reply[3];
}

bool DurnavelDeviceDriver::getDeviceOsVersion (int& number, std::string& text)
{
    uint8_t reply[16] = {};
    if (!vendorIn (2, reply, sizeof reply, true))
        return false;
    // The reply holds the number as up to four ASCII digits, then up to 12 bytes of text. Each
    // half is judged alone: an unreadable number becomes 0, an unreadable text leaves the caller's
    // string unchanged, and the result is still true.
    number = 0;
    if (isPlainText (reply, 4))
    {
        // The fifth char stays zero and terminates the string for atoi when all four digits are
        // used.
        char digits[5] = {};
        std::memcpy (digits, reply, 4);
        number = std::atoi (digits);
    }
    if (isPlainText (reply + 4, 12))
        text = decodeText (reply + 4, 12);
    return true;
}

std::optional<DeviceDriverIfc::ProtocolVersions> DurnavelDeviceDriver::getDeviceProtocolVersions()
{
    uint8_t reply[4] = {};
    if (vendorIn (4, reply, 4, false))
        return ProtocolVersions { bigEndian16 (reply), bigEndian16 (reply + 2) };
    TL_LOG_ERROR ("Failed to read Async message header version!");
    // A device that cannot supply four bytes is asked again for two. Clearing the buffer removes
    // anything the first try left behind, and the second version is then reported as 0.
    std::memset (reply, 0, sizeof reply);
    if (vendorIn (4, reply, 2, false))
        return ProtocolVersions { bigEndian16 (reply), 0 };
    TL_LOG_ERROR ("Failed to read Tandemlink protocol version!");
    return std::nullopt;
}

void DurnavelDeviceDriver::onDeviceArrival (void* device)
{
    if (client)
        client->onDeviceAttached (device);
}

void DurnavelDeviceDriver::onDeviceRemoval (void* device)
{
    if (client)
        client->onDeviceDetached (device);
}

void DurnavelDeviceDriver::onMessage (void* device, uint32_t code, uint32_t)
{
    // Codes 1 to 9 shift down to 0 to 8 and everything else shares 9: code 3 arrives as 2, while 0
    // and 12 both arrive as 9.
    if (client)
        client->onUsbMessage (device, code >= 1 && code <= 9 ? code - 1 : 9);
}

void DurnavelDeviceDriver::onBufferSwitch (uint32_t bufferSize, uint32_t numInputs, void** inputs, uint32_t numOutputs, void** outputs,
                                           uint64_t bufferTimeNs, SideBlock* incoming, SideBlock* outgoing)
{
    // The blocks are members because the client receives pointers to them. Those pointers are
    // never null, as a missing side block becomes an empty DataBlock, but the next buffer switch
    // overwrites the contents.
    inputBlock = incoming ? DataBlock { incoming->data, incoming->length } : DataBlock {};
    outputBlock = outgoing ? DataBlock { outgoing->data, outgoing->length } : DataBlock {};
    if (client)
        client->onIoBufferSwitch (bufferSize, numInputs, inputs, numOutputs, outputs, bufferTimeNs, &inputBlock, &outputBlock);
}

void DurnavelDeviceDriver::onReadComplete (void* context, uint32_t code, uint32_t length)
{
    if (client)
        client->onAsyncReadCompletion (context, mapResult (code), length);
}

void DurnavelDeviceDriver::onWriteComplete (uint64_t context, uint32_t code, uint32_t length)
{
    if (client)
        client->onAsyncWriteCompletion (context, mapResult (code), length);
}
