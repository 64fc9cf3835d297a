// Builds configuration descriptor sets byte by byte for the descriptor tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// An 18-byte USB 2.0 device descriptor: release 1.00, 64-byte control endpoint, no class.
std::vector<uint8_t> deviceDescriptorBytes (uint16_t vendor, uint16_t product, uint8_t numConfigurations = 1, uint8_t iManufacturer = 0,
                                            uint8_t iProduct = 0);

struct DescriptorBuilder
{
    std::vector<uint8_t> bytes;

    explicit DescriptorBuilder (uint8_t numInterfaces, uint8_t value = 1, uint8_t iConfiguration = 0);
    DescriptorBuilder& raw (std::initializer_list<uint8_t> b);
    DescriptorBuilder& association (uint8_t firstInterface, uint8_t count);
    DescriptorBuilder& interface (uint8_t number, uint8_t alternate, uint8_t endpoints, uint8_t cls, uint8_t subclass);
    // Nine-byte endpoint when `audioForm` is set, else the seven-byte form.
    DescriptorBuilder& endpoint (uint8_t address, uint8_t attributes, uint16_t maxPacket, uint8_t interval, bool audioForm = false);
    DescriptorBuilder& classEndpoint (uint8_t attributes, uint8_t lockDelayUnits, uint16_t lockDelay);
    DescriptorBuilder& uac1General (uint8_t terminalLink, uint16_t formatTag);
    // Discrete rates, or with `continuous` a lower and an upper rate (bSamFreqType 0).
    DescriptorBuilder& uac1Format (uint8_t channels, uint8_t subframe, uint8_t bits, std::initializer_list<uint32_t> rates,
                                   bool continuous = false);
    DescriptorBuilder& uac2General (uint8_t terminalLink, uint32_t formats, uint8_t channels);
    DescriptorBuilder& uac2Format (uint8_t subslot, uint8_t bits);
    DescriptorBuilder& clockSource (uint8_t id);
    DescriptorBuilder& hid (uint16_t reportLength);
    // Sets wTotalLength and returns the bytes.
    std::vector<uint8_t> finish();
};
