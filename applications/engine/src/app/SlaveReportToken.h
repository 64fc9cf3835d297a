#pragma once
// The token a master hands each slave it starts, in the slave's environment (readable by its owner
// only, unlike the command line): the slave presents it first on its master connection, and the
// master takes reports for the instrument from that connection alone.
#include "ipc/IpcMessages.h"

#include <cstdint>
#include <optional>

inline constexpr const char* kSlaveReportTokenVariable = "TANDEMLINK_SLAVE_TOKEN";
/** Message type of the token: type, 4 bytes of padding, uid, token (little-endian). */
inline constexpr uint32_t kSlaveReportTokenMessage = 16;

/** A new random token, never 0. */
uint64_t makeSlaveReportToken();
/** The token of this process's environment (0 when there is none or it is not 16 hex digits); the
    variable is removed so that no child inherits it. */
uint64_t takeSlaveReportToken();

ZandorixIpcMessages::Bytes encodeSlaveReportToken (uint64_t uid, uint64_t token);
struct SlaveReportToken
{
    uint64_t uid = 0;
    uint64_t token = 0;
};
/** Nothing unless the payload is exactly one token message. */
std::optional<SlaveReportToken> decodeSlaveReportToken (const ZandorixIpcMessages::Bytes& payload);
