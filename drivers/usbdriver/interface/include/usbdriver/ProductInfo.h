#pragma once
// The maker's products by USB product id (vendor 0x1935): one row per model, read by the driver and
// by every user-mode client. The simulated instruments keep a table of their own.

#include "usbdriver/UsbDeviceId.h"

#include <array>
#include <cstdint>

/** How a model streams audio over its link. */
enum class LinkGeneration : std::uint8_t
{
    none,   // a model of the maker that is no Tandemlink device
    first,  // configuration index 1, fixed formats, isochronous audio
    second, // interrupt-endpoint audio, formats derived from the endpoint sizes
};

struct ProductInfo
{
    std::uint16_t productId;
    const char* modelName;     // display name ("Korrim MKII")
    const char* productString; // the USB product string ("Zandorix Korrim MKII"); empty when not a link device
    const char* modelCode;     // short code for file names ("KRmkII")
    LinkGeneration generation;
    int syncSampleWidth; // bytes per frame of the sync area an editor fills
};

constexpr std::uint16_t kZandorixVendorId = VENDOR_ZANDORIX;

inline constexpr std::array<ProductInfo, 12> kProducts { {
    { 4, "Vessik", "Zandorix Vessik", "VS", LinkGeneration::first, 2 },
    { 6, "Ombrel", "Zandorix Ombrel", "OMKeys", LinkGeneration::first, 2 },
    { 8, "Korrim", "Zandorix Korrim", "KR", LinkGeneration::first, 2 },
    { 10, "Ardelon", "Zandorix Ardelon", "AL", LinkGeneration::second, 4 },
    { 12, "Brenvik", "Zandorix Brenvik", "BV", LinkGeneration::second, 4 },
    { 14, "Vessik MKII", "Zandorix Vessik MKII", "VSmkII", LinkGeneration::second, 4 },
    { 16, "Korrim MKII", "Zandorix Korrim MKII", "KRmkII", LinkGeneration::second, 4 },
    { 20, "Faltrum", "Zandorix Faltrum", "FL", LinkGeneration::second, 4 },
    { 22, "Ardelon MKII", "Zandorix Ardelon MKII", "ALmkII", LinkGeneration::second, 4 },
    { 25, "Strandel", "", "SD", LinkGeneration::none, 4 },
    { 27, "Vorrick", "", "VR", LinkGeneration::none, 4 },
    { 28, "Faltrum Keys", "Zandorix Faltrum Keys", "FLKeys", LinkGeneration::second, 4 },
} };

/** The row of a product id, or nullptr for an id the table does not know. */
constexpr const ProductInfo* findProduct (std::int32_t productId)
{
    for (const auto& p : kProducts)
        if (p.productId == productId)
            return &p;
    return nullptr;
}

/** The link generation of a product id of the maker: none for a model that is no link device and
    for an id the table does not know. */
constexpr LinkGeneration linkGenerationOf (std::int32_t productId)
{
    const auto* p = findProduct (productId);
    return p != nullptr ? p->generation : LinkGeneration::none;
}

/** Bytes per sync-area frame: 2 for the first link generation, 4 for every other id (0 included). */
constexpr int syncSampleWidthForProduct (std::int32_t productId)
{
    const auto* p = findProduct (productId);
    return p != nullptr ? p->syncSampleWidth : 4;
}
