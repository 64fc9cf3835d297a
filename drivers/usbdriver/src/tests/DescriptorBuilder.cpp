#include "DescriptorBuilder.h"

std::vector<uint8_t> deviceDescriptorBytes (uint16_t vendor, uint16_t product, uint8_t numConfigurations, uint8_t iManufacturer,
                                            uint8_t iProduct)
{
    return { 18,
             1,
             0x00,
             0x02,
             0,
             0,
             0,
             64,
             uint8_t (vendor),
             uint8_t (vendor >> 8),
             uint8_t (product),
             uint8_t (product >> 8),
             0x00,
             0x01,
             iManufacturer,
             iProduct,
             0,
             numConfigurations };
}

DescriptorBuilder::DescriptorBuilder (uint8_t numInterfaces, uint8_t value, uint8_t iConfiguration)
{
    bytes = { 9, 2, 0, 0, numInterfaces, value, iConfiguration, 0x80, 50 };
}

DescriptorBuilder& DescriptorBuilder::raw (std::initializer_list<uint8_t> b)
{
    bytes.insert (bytes.end(), b);
    return *this;
}

DescriptorBuilder& DescriptorBuilder::association (uint8_t firstInterface, uint8_t count)
{
    return raw ({ 8, 11, firstInterface, count, 1, 0, 0x20, 0 });
}

DescriptorBuilder& DescriptorBuilder::interface (uint8_t number, uint8_t alternate, uint8_t endpoints, uint8_t cls, uint8_t subclass)
{
    return raw ({ 9, 4, number, alternate, endpoints, cls, subclass, 0, 0 });
}

DescriptorBuilder& DescriptorBuilder::endpoint (uint8_t address, uint8_t attributes, uint16_t maxPacket, uint8_t interval, bool audioForm)
{
    raw ({ uint8_t (audioForm ? 9 : 7), 5, address, attributes, uint8_t (maxPacket), uint8_t (maxPacket >> 8), interval });
    if (audioForm)
        raw ({ 0, 0 });
    return *this;
}

DescriptorBuilder& DescriptorBuilder::classEndpoint (uint8_t attributes, uint8_t lockDelayUnits, uint16_t lockDelay)
{
    return raw ({ 7, 0x25, 1, attributes, lockDelayUnits, uint8_t (lockDelay), uint8_t (lockDelay >> 8) });
}

DescriptorBuilder& DescriptorBuilder::uac1General (uint8_t terminalLink, uint16_t formatTag)
{
    return raw ({ 7, 0x24, 1, terminalLink, 1, uint8_t (formatTag), uint8_t (formatTag >> 8) });
}

DescriptorBuilder& DescriptorBuilder::uac1Format (uint8_t channels, uint8_t subframe, uint8_t bits, std::initializer_list<uint32_t> rates,
                                                  bool continuous)
{
    raw ({ uint8_t (8 + 3 * rates.size()), 0x24, 2, 1, channels, subframe, bits, uint8_t (continuous ? 0 : rates.size()) });
    for (uint32_t r : rates)
        raw ({ uint8_t (r), uint8_t (r >> 8), uint8_t (r >> 16) });
    return *this;
}

DescriptorBuilder& DescriptorBuilder::uac2General (uint8_t terminalLink, uint32_t formats, uint8_t channels)
{
    return raw ({ 16, 0x24, 1, terminalLink, 0, 1, uint8_t (formats), uint8_t (formats >> 8), uint8_t (formats >> 16),
                  uint8_t (formats >> 24), channels, 0, 0, 0, 0, 0 });
}

DescriptorBuilder& DescriptorBuilder::uac2Format (uint8_t subslot, uint8_t bits) { return raw ({ 6, 0x24, 2, 1, subslot, bits }); }

DescriptorBuilder& DescriptorBuilder::clockSource (uint8_t id) { return raw ({ 8, 0x24, 0x0A, id, 1, 7, 0, 0 }); }

DescriptorBuilder& DescriptorBuilder::hid (uint16_t reportLength)
{
    return raw ({ 9, 0x21, 0x11, 0x01, 0, 1, 0x22, uint8_t (reportLength), uint8_t (reportLength >> 8) });
}

std::vector<uint8_t> DescriptorBuilder::finish()
{
    bytes[2] = uint8_t (bytes.size());
    bytes[3] = uint8_t (bytes.size() >> 8);
    return bytes;
}
