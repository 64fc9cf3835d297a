/*
 * Holds the field tables of the listing records and the typed converters that run them. The pool
 * and bank tables both nest the entry layout, so a change to an entry's fields is made in one
 * table. Each converter hands its layout to convertRecord, which returns dst unconverted when
 * either pointer is null.
 */
#include "storage_common/ListingRecords.h"

namespace byteOrder
{
namespace
{
using O = op_t;

// The fields tile the entry without a gap: 2 + 2 + 4 + 16 = 24 bytes. The name is copied, as
// single characters have no byte order.
const fieldOp_t listingEntryOps[] = { { 0, O::copy, 2 }, { 2, O::swap16, 1 }, { 4, O::swap32, 1 }, { 8, O::copy, 16 } };
// Only the address of listingEntryLayout is stored, so this table can precede that layout's
// definition.
const fieldOp_t soundPoolListingOps[] = { { 0, O::nested, 128, &listingEntryLayout } };
const fieldOp_t soundBankListingOps[] = { { 0, O::nested, 256, &listingEntryLayout } };
const fieldOp_t kitNameListingOps[] = { { 0, O::copy, 2048 } };
} // namespace

const layout_t listingEntryLayout { "listing entry", sizeof (TlAsyncListingEntry), listingEntryOps, countOf (listingEntryOps) };
const layout_t soundPoolListingLayout { "sound pool listing", sizeof (TlAsyncSoundPoolListing), soundPoolListingOps,
                                        countOf (soundPoolListingOps) };
const layout_t soundBankListingLayout { "sound bank listing", sizeof (TlAsyncSoundBankListing), soundBankListingOps,
                                        countOf (soundBankListingOps) };
const layout_t kitNameListingLayout { "kit name listing", sizeof (TlAsyncKitNameListing), kitNameListingOps, countOf (kitNameListingOps) };
} // namespace byteOrder

TlAsyncListingEntry* byteSwapListingEntry (const TlAsyncListingEntry* src, TlAsyncListingEntry* dst)
{
    return byteOrder::convertRecord (byteOrder::listingEntryLayout, src, dst);
}

TlAsyncSoundPoolListing* byteSwapSoundPoolListing (const TlAsyncSoundPoolListing* src, TlAsyncSoundPoolListing* dst)
{
    return byteOrder::convertRecord (byteOrder::soundPoolListingLayout, src, dst);
}

TlAsyncSoundBankListing* byteSwapSoundBankListing (const TlAsyncSoundBankListing* src, TlAsyncSoundBankListing* dst)
{
    return byteOrder::convertRecord (byteOrder::soundBankListingLayout, src, dst);
}

TlAsyncKitNameListing* byteSwapKitNameListing (const TlAsyncKitNameListing* src, TlAsyncKitNameListing* dst)
{
    return byteOrder::convertRecord (byteOrder::kitNameListingLayout, src, dst);
}
