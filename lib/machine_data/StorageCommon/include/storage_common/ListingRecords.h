#pragma once

// The listings an instrument sends of its sound pool, its sound library banks and its kit names,
// and their byte-order converters. A listing entry is 24 bytes; the offsets are part of the format.

#include "storage_common/ByteOrderLayout.h"

#include <cstddef>
#include <cstdint>

/** The length of a name field of the instrument (not NUL-terminated when full). */
constexpr int listingNameLength = 16;

#pragma pack(push, 1)
struct TlAsyncListingEntry
{
    std::uint8_t slot; // 0xFF for an empty entry
    std::uint8_t flag;
    std::uint16_t position;
    std::uint32_t value;
    char name[listingNameLength];
};

struct TlAsyncSoundPoolListing
{
    TlAsyncListingEntry entries[128];
};

struct TlAsyncSoundBankListing
{
    TlAsyncListingEntry entries[256];
};

struct TlAsyncKitNameListing
{
    char names[128][listingNameLength];
};
#pragma pack(pop)

static_assert (sizeof (TlAsyncListingEntry) == 24, "listing layout");
static_assert (sizeof (TlAsyncSoundPoolListing) == 128 * 24, "listing layout");
static_assert (sizeof (TlAsyncSoundBankListing) == 256 * 24, "listing layout");
static_assert (sizeof (TlAsyncKitNameListing) == 2048, "listing layout");

namespace byteOrder
{
extern const layout_t listingEntryLayout;
extern const layout_t soundPoolListingLayout;
extern const layout_t soundBankListingLayout;
extern const layout_t kitNameListingLayout;
} // namespace byteOrder

TlAsyncListingEntry* byteSwapListingEntry (const TlAsyncListingEntry* src, TlAsyncListingEntry* dst);
TlAsyncSoundPoolListing* byteSwapSoundPoolListing (const TlAsyncSoundPoolListing* src, TlAsyncSoundPoolListing* dst);
TlAsyncSoundBankListing* byteSwapSoundBankListing (const TlAsyncSoundBankListing* src, TlAsyncSoundBankListing* dst);
TlAsyncKitNameListing* byteSwapKitNameListing (const TlAsyncKitNameListing* src, TlAsyncKitNameListing* dst);
