#include "usbdriver/DeviceData.h"

bool AlternateInfo::matches (uint32_t bits, uint32_t channels, int32_t rate, bool isFloat) const
{
    return bitResolution == bits && bNrChannels == channels && (rate == 0 || SampleRateMask (rateMask).contains (rate)) &&
           formatKind == (isFloat ? kFormatKindFloat : kFormatKindPcm);
}

namespace
{
template <typename T>
T atMost (T value, T limit)
{
    return value < limit ? value : limit;
}
} // namespace

StreamingAlternateMatch findStreamingAlternate (const DeviceDataRecord& record, uint32_t configurationIndex, int32_t rate, uint32_t bits,
                                                uint32_t channels, bool output, bool isFloat)
{
    StreamingAlternateMatch result {};
    result.configurationIndex = uint16_t (configurationIndex);
    result.rate = rate;
    result.bits = uint8_t (bits);
    result.channels = uint8_t (channels);
    const uint32_t configurations = atMost<uint32_t> (record.configurationCount, kDeviceDataConfigurations);
    if (configurationIndex >= configurations)
        return result;

    const UsbDeviceId id (record.idVendor, record.idProduct, record.bcdDevice);
    const bool fixedAlternate = id.usesFixedStreamingAlternate();
    const bool interruptAudioList = id.usesHighSpeedInterruptAudio (1) != 0;
    const uint32_t minimumSize = id.isTandemlink1Device() ? 3 : 16;
    const ConfigurationInfo& configuration = record.configurations[configurationIndex];
    const uint32_t interfaces = atMost<uint32_t> (configuration.interfaceCount, kConfigurationInfoInterfaces);
    for (uint32_t i = 0; i < interfaces; ++i)
    {
        const InterfaceInfo& interface = configuration.interfaces[i];
        const uint32_t alternates = atMost<uint32_t> (interface.alternateCount, kInterfaceInfoAlternates);
        for (uint32_t a = 0; a < alternates; ++a)
        {
            const AlternateInfo& alternate = interface.alternates[a];
            if (!alternate.matches (bits, channels, rate, isFloat))
                continue;
            const uint32_t endpoints = atMost<uint32_t> (alternate.endpointCount, kAlternateInfoEndpoints);
            for (uint32_t e = 0; e < endpoints; ++e)
            {
                bool found;
                if (fixedAlternate)
                    found = alternate.bAlternateSetting == 1 && interface.bInterfaceNumber == (output ? 0 : 1);
                else
                {
                    const EndpointInfo& endpoint = alternate.endpoints[e];
                    uint32_t size = endpoint.wMaxPacketSize;
                    if (!output && interruptAudioList && interface.bInterfaceNumber != 1)
                        size = 0;
                    const bool in = (endpoint.bEndpointAddress & 0x80) != 0;
                    found = size >= minimumSize && in != output;
                }
                if (found)
                {
                    result.found = 1;
                    result.interfaceIndex = uint16_t (i);
                    result.alternateIndex = uint16_t (a);
                    return result;
                }
            }
        }
    }
    return result;
}
