// The 812-byte command record of the driver's private command selector: offsets of its fields.
#pragma once

#include <cstddef>
#include <cstdint>

namespace asio_driver::command_record
{
constexpr uint32_t kRecordBytes = 812;
constexpr uint32_t kNop = 4711;
constexpr size_t kSize = 0, kCommand = 4, kArgument = 8, kFunction = 12, kUserData = 20, kResult = 28, kPayload = 32, kPayloadBytes = 776,
                 kHidReport = 808;
// Vendor requests: request byte, value and index (unaligned), then the inline length and data of
// commands 8 and 9, or the buffer length and address of commands 13 and 14.
constexpr size_t kRequest = 32, kValue = 33, kIndex = 35, kInlineLength = 37, kInlineData = 38, kBufferLength = 38, kBufferAddress = 40;
} // namespace asio_driver::command_record
