#pragma once

namespace zandorix
{
/** Limits of the standalone programs, owned by the application and handed to window and holder. */
struct StandaloneOptions
{
    int maxBufferSize = 512;
};
} // namespace zandorix
