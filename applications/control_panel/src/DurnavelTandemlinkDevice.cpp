#include "control_panel/DurnavelTandemlinkDevice.h"

#include "usbdriver/DeviceControls.h"
#include "usbdriver/DispatchRequests.h"
#include "usbdriver/ProductInfo.h"
#include "zandorix/ZandorixLogger.h"

#include <cstdlib>
#include <cstring>

namespace
{
uint32_t productIdOf (const char* productName)
{
    const std::string text = readAsciiField (reinterpret_cast<const uint8_t*> (productName), 64);
    if (text.empty())
        return 0;
    for (const auto& p : kProducts)
        if (p.productString[0] != 0 && text == p.productString)
            return p.productId;
    return 0;
}

int countBits (uint32_t mask)
{
    int n = 0;
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}

// Bits 0 to n - 1, bit positions taken modulo 32.
uint32_t firstBits (uint32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u; }

float levelOf (int32_t word) { return float (std::llabs (int64_t (word))) / 2147483648.0f; }
} // namespace

DurnavelTandemlinkDevice::DurnavelTandemlinkDevice (USBDevice* record, bool startLevelTimer) : attachedRecord (record)
{
    if (!record || !record->open())
    {
        // Nothing of the record is held: no reference, no requests, and the attachment is not valid.
        valid = false;
        return;
    }
    usbDevice = record;
    usbDevice->addReference();
    if (usbDevice->isOpen())
    {
        uint32_t returned = 0;
        deviceIo().ioctl (usbDevice->handle, QVIOCTL_LEVELINFOEX_ATTACH, nullptr, 0, nullptr, 0, &returned);
    }
    productId = productIdOf (usbDevice->productName);
    reload();
    if (startLevelTimer)
        startTimer (100);
    TL_LOG_DEBUG ("Type={}, Name={}, ID={}", getDeviceTypeName (productId), getName(), getUidString());
    // Written back only what was read whole for a model whose channel table is known.
    if (refreshComplete && channelTableNumber (productId) != 0)
        writeChannelConfig();
    checkConnection();
    const juce::ScopedLock lock (levelLock);
    std::memset (levels, 0, sizeof levels);
}

DurnavelTandemlinkDevice::~DurnavelTandemlinkDevice()
{
    stopTimer();
    TL_LOG_DEBUG ("Type={}, Name={}, ID={}", getDeviceTypeName (productId), getName(), getUidString());
    if (usbDevice)
    {
        usbDevice->close();
        usbDevice->releaseReference();
        usbDevice = nullptr;
        stopTimer();
    }
}

bool DurnavelTandemlinkDevice::dispatch (uint32_t code, const void* payload, size_t payloadLength, void* reply, size_t replyLength)
{
    if (!usbDevice || !usbDevice->isOpen())
        return false;
    return dispatchRequest (usbDevice->handle, code, payload, payloadLength, static_cast<uint8_t*> (reply), replyLength);
}

bool DurnavelTandemlinkDevice::readConfig (ConfigRecord& out)
{
    if (!dispatch (EPT_GetCurrentConfig, nullptr, 0, &out, sizeof out))
    {
        TL_LOG_ERROR ("Error reading device config!");
        return false;
    }
    return true;
}

bool DurnavelTandemlinkDevice::readChannelMap (ChannelMapRecord& out)
{
    if (!dispatch (EPT_GetChannelMap, nullptr, 0, &out, sizeof out))
    {
        TL_LOG_ERROR ("Error reading channel map!");
        return false;
    }
    return true;
}

bool DurnavelTandemlinkDevice::readOsVersion (int& version, juce::String& name)
{
    uint8_t reply[16] = {};
    if (!vendorRequest (usbDevice, 2, reply, sizeof reply))
        return false;
    const std::string digits = readAsciiField (reply, 4);
    version = 0;
    for (size_t i = 0; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i)
        version = version * 10 + (digits[i] - '0');
    name = juce::String();
    name = juce::String (readAsciiField (reply + 4, 12)).trim();
    return true;
}

bool DurnavelTandemlinkDevice::readDriverVersion (juce::String& text)
{
    if (!usbDevice || !usbDevice->isOpen())
        return false;
    uint32_t w = 0, returned = 0;
    if (!deviceIo().ioctl (usbDevice->handle, QVIOCTL_READ_DRIVER_VERSION, nullptr, 0, &w, sizeof w, &returned) || returned != sizeof w)
        return false;
    text = juce::String::formatted ("%d.%d.%d.%d", int (w >> 24), int ((w >> 16) & 0xff), int ((w >> 8) & 0xff), int (w & 0xff));
    return true;
}

void DurnavelTandemlinkDevice::refresh()
{
    if (!usbDevice)
        return;
    refreshComplete = false;
    ConfigRecord config {};
    ChannelMapRecord map {};
    if (!readConfig (config) || !readChannelMap (map))
        return;

    uint8_t nameBytes[32] = {};
    std::string name;
    if (dispatch (EPT_GetDeviceName, nullptr, 0, nameBytes, sizeof nameBytes))
        name = readAsciiField (nameBytes, sizeof nameBytes);
    if (name.empty())
        name = getDeviceTypeName (productId);

    uint8_t uidBytes[8] = {};
    if (!vendorRequest (usbDevice, 0, uidBytes, sizeof uidBytes))
        return;
    uint64_t uid = 0;
    for (int i = 7; i >= 0; --i)
        uid = (uid << 8) | uidBytes[i];

    int osVersion = 0;
    juce::String osName;
    if (!readOsVersion (osVersion, osName))
        return;
    juce::String driverVersion;
    if (!readDriverVersion (driverVersion))
        return;

    juce::ValueTree tree (settingsType);
    tree.setProperty (nameId, juce::String (name), nullptr);
    tree.setProperty (idId, juce::int64 (uid), nullptr);
    tree.setProperty (osVersionId, osVersion, nullptr);
    tree.setProperty (osNameId, osName, nullptr);
    tree.setProperty (driverVersionId, driverVersion, nullptr);
    tree.setProperty (inputBitDepthId, int (config.inputBits), nullptr);
    tree.setProperty (outputBitDepthId, int (config.outputBits), nullptr);

    const ChannelTable table = getChannelTable (productId);
    uint32_t inputMask = 0, outputMask = 0;
    if (table.countBasedConfig)
    {
        inputMask = firstBits (config.inputChannels);
        outputMask = firstBits (config.outputChannels);
    }
    else
    {
        auto maskOf = [] (const uint32_t (&entries)[8], const std::vector<ChannelEntry>& channels)
        {
            uint32_t mask = 0;
            for (uint32_t entry : entries)
            {
                if (int32_t (entry) < 0)
                    continue;
                for (size_t i = 0; i < channels.size() && i < 32; ++i)
                    if (channels[i].code == int32_t (entry))
                    {
                        mask |= 1u << i;
                        break;
                    }
            }
            return mask;
        };
        inputMask = maskOf (map.inputs, table.inputs);
        outputMask = maskOf (map.outputs, table.outputs);
    }
    tree.setProperty (inputConfigId, int (inputMask), nullptr);
    tree.setProperty (outputConfigId, int (outputMask), nullptr);
    settings = tree;
    refreshComplete = true;
}

bool DurnavelTandemlinkDevice::writeName()
{
    if (!usbDevice)
        return false;
    const juce::String name = getAsciiName();
    uint8_t buffer[32] = {};
    const char* utf8 = name.toRawUTF8();
    std::memcpy (buffer, utf8, std::min<size_t> (std::strlen (utf8), sizeof buffer));
    buffer[31] = 0;
    for (size_t i = 0; i < sizeof buffer && buffer[i] != 0; ++i)
        if (buffer[i] >= 0x80)
            return false;
    const bool ok = dispatch (EPT_SetDeviceName, buffer, sizeof buffer, nullptr, 0);
    reload();
    return ok;
}

void DurnavelTandemlinkDevice::checkConnection()
{
    valid = true;
    if (!usbDevice || usbDevice->vendorName[0] == 0 || usbDevice->productName[0] == 0)
    {
        valid = false;
        return;
    }
    juce::String version;
    if (!readDriverVersion (version))
    {
        valid = false;
        return;
    }
    ConfigRecord config;
    ChannelMapRecord map;
    uint8_t uid[8];
    if (!readConfig (config) || !readChannelMap (map) || !vendorRequest (usbDevice, 0, uid, sizeof uid))
    {
        valid = false;
        return;
    }
    int osVersion = 0;
    juce::String osName;
    if (!readOsVersion (osVersion, osName))
        valid = false;
}

void DurnavelTandemlinkDevice::updateLevels()
{
    if (!usbDevice)
    {
        const juce::ScopedLock lock (levelLock);
        std::memset (levels, 0, sizeof levels);
        return;
    }
    uint8_t block[kLevelBlockSize] = {};
    uint32_t returned = 0;
    if (usbDevice->isOpen() &&
        deviceIo().ioctl (usbDevice->handle, QVIOCTL_LEVELINFOEX_READ, block, sizeof block, block, sizeof block, &returned) &&
        returned == sizeof block)
    {
        const juce::ScopedLock lock (levelLock);
        std::memcpy (levels, block, sizeof levels);
        return;
    }
    TL_LOG_ERROR ("readLevelInfoEx() returned false");
}

float DurnavelTandemlinkDevice::getInputLevel (int channel)
{
    const juce::ScopedLock lock (levelLock);
    return channel >= 0 && channel <= 31 ? levelOf (levels[channel]) : 0.0f;
}

float DurnavelTandemlinkDevice::getOutputLevel (int channel)
{
    const juce::ScopedLock lock (levelLock);
    return channel >= 0 && channel <= 31 ? levelOf (levels[32 + channel]) : 0.0f;
}

// Channel configuration ------------------------------------------------------------------------------

bool DurnavelTandemlinkDevice::writeChannelConfig()
{
    if (!usbDevice)
        return false;
    ConfigAndChannelMapRecord previous {};
    if (!readConfig (previous.config) || !readChannelMap (previous.map))
        return false;
    ConfigAndChannelMapRecord record = previous;

    const uint32_t inputConfig = uint32_t (int (settings.getProperty (inputConfigId, 0)));
    const uint32_t outputConfig = uint32_t (int (settings.getProperty (outputConfigId, 0)));
    const int inputBits = settings.getProperty (inputBitDepthId, 0);
    const int outputBits = settings.getProperty (outputBitDepthId, 0);
    const int inputChannels = countBits (inputConfig);
    const int outputChannels = countBits (outputConfig);
    // What is sent: odd counts get a filler channel.
    const int inputSent = inputChannels + (inputChannels & 1);
    const int outputSent = outputChannels + (outputChannels & 1);
    record.config.inputBits = uint32_t (inputBits);
    record.config.outputBits = uint32_t (outputBits);
    record.config.inputChannels = uint32_t (inputChannels);
    record.config.outputChannels = uint32_t (outputChannels);

    const ChannelTable table = getChannelTable (productId);
    if (table.fixedChannels)
    {
        // The limits hold for the channels as sent, fillers included.
        const int inputBytes = inputSent * (inputBits / 8);
        const int outputBytes = outputSent * (outputBits / 8);
        if (inputSent > 8)
        {
            TL_LOG_DEBUG ("Failed to enable {} input channels. Max is {}.", inputChannels, 8);
            return false;
        }
        if (outputSent > 8)
        {
            TL_LOG_DEBUG ("Failed to enable {} output channels. Max is {}.", outputChannels, 8);
            return false;
        }
        if (inputSent + outputSent > 10)
        {
            TL_LOG_DEBUG ("Failed to enable total number of {} input and output channels. Max is {}.", inputSent + outputSent, 10);
            return false;
        }
        if (inputBytes > 18)
        {
            TL_LOG_DEBUG ("Failed to enable {} input channels relative to a input bit depth of {}.", inputSent, inputBits);
            return false;
        }
        if (outputBytes > 18)
        {
            TL_LOG_DEBUG ("Failed to enable {} output channels relative to a output bit depth of {}.", outputSent, outputBits);
            return false;
        }
        if (inputBytes + outputBytes > 20)
        {
            TL_LOG_DEBUG ("The combination of input/output bit depth and number of channels cannot be appplied. Number of input channels "
                          "{}, input bit depth {}, Number of output channels {}, output bit depth {}.",
                          inputSent, inputBits, outputSent, outputBits);
            return false;
        }
    }

    // Entries in table order, one filler for an odd count, the rest empty.
    auto buildMap = [] (uint32_t mask, const std::vector<ChannelEntry>& channels, uint32_t (&entries)[8], uint32_t& count, bool output)
    {
        size_t n = 0;
        for (uint32_t j = 0; j < 32; ++j)
        {
            if (!(mask & (1u << j)))
                continue;
            if (n == 8)
            {
                if (output)
                    TL_LOG_DEBUG ("{} is too many output channels. Max is {}", 9, 8);
                else
                    TL_LOG_DEBUG ("{} is too many input channels. Max is {}", 9, 8);
                return false;
            }
            if (j >= channels.size())
            {
                TL_LOG_ERROR ("Channel {} of the {} mask is not in the model's table of {} channels.", j, output ? "output" : "input",
                              channels.size());
                return false;
            }
            entries[n++] = uint32_t (channels[j].code);
        }
        if (count & 1)
        {
            entries[n++] = kChannelFiller;
            ++count;
        }
        for (; n < 8; ++n)
            entries[n] = kChannelEmpty;
        return true;
    };
    if (!buildMap (inputConfig, table.inputs, record.map.inputs, record.config.inputChannels, false) ||
        !buildMap (outputConfig, table.outputs, record.map.outputs, record.config.outputChannels, true))
        return false;

    if (writeConfigAndChannelMap (record))
    {
        reload();
        return true;
    }
    TL_LOG_ERROR ("Could not write new config.");
    writeConfigAndChannelMap (previous);
    return false;
}

bool DurnavelTandemlinkDevice::writeConfigAndChannelMap (ConfigAndChannelMapRecord& record)
{
    ConfigAndChannelMapRecord reply {};
    if (!dispatch (EPT_SetConfigAndChannelMap, &record, sizeof record, &reply, sizeof reply))
    {
        TL_LOG_ERROR ("Error writing device config and channel map!");
        return false;
    }
    const ConfigRecord& q = record.config;
    const ConfigRecord& r = reply.config;
    if (q.inputChannels && r.inputChannels && q.inputBits != r.inputBits)
        return false;
    if (q.outputChannels && r.outputChannels && q.outputBits != r.outputBits)
        return false;
    if (q.inputChannels != r.inputChannels || q.outputChannels != r.outputChannels)
        return false;
    return std::memcmp (record.map.inputs, reply.map.inputs, sizeof record.map.inputs) == 0 &&
           std::memcmp (record.map.outputs, reply.map.outputs, sizeof record.map.outputs) == 0;
}

bool DurnavelTandemlinkDevice::validateChannelConfig (juce::String& message)
{
    int nIn = countBits (uint32_t (getInputConfig()));
    int nOut = countBits (uint32_t (getOutputConfig()));
    nIn += nIn & 1;
    nOut += nOut & 1;
    const int inBits = getInputBitDepth();
    const int outBits = getOutputBitDepth();

    auto tooMany = [&message] (const char* direction, int n, int bits)
    {
        const juce::String dir (direction);
        message = "Too many " + dir + " channels! You have enabled " + juce::String (n) + " " + dir + " channels and use " +
                  juce::String (bits) + " bit quality.\n\n";
        if (bits == 16)
            message += "You can enable a maximum of 8 " + dir + " channels in 16 bit quality.\n\n";
        else
            message += "You can enable a maximum of 6 " + dir + " channels in 24 bit quality." +
                       "If you switch to 16 bit quality, you can enable a maximum of 8 " + dir + " channels.\n\n";
    };
    if ((inBits == 16 && nIn > 8) || (inBits == 24 && nIn > 6))
    {
        tooMany ("input", nIn, inBits);
        return false;
    }
    if ((outBits == 16 && nOut > 8) || (outBits == 24 && nOut > 6))
    {
        tooMany ("output", nOut, outBits);
        return false;
    }
    if (nOut * (outBits / 8) + nIn * (inBits / 8) <= 20)
        return true;
    message = "Too many channels in total! Please reduce the number of channels.\n\n";
    message += "With 16 bit quality, you can enable a maximum of 10 channels (in + out).\n\n";
    message += "With 24 bit quality, you can enable a maximum of 6 channels (in + out).";
    return false;
}
