#pragma once
// Buffered byte sink of the data-port transport: every flush becomes one frame on the instrument's
// asynchronous data socket, at most 1023 bytes.

#include "zandorix/AbstractOutputStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class IpcAsyncOutputStream : public Zandorix::AbstractOutputStream
{
public:
    class AsyncInterface
    {
    public:
        virtual ~AsyncInterface() = default;
        virtual bool sendAsyncData (const uint8_t* bytes, int count) = 0;
    };

    static constexpr size_t kMaxFrameBytes = 1023;

    explicit IpcAsyncOutputStream (AsyncInterface& sink);
    ~IpcAsyncOutputStream() override;
    IpcAsyncOutputStream (const IpcAsyncOutputStream&) = delete;
    IpcAsyncOutputStream& operator= (const IpcAsyncOutputStream&) = delete;

    bool writeByte (std::uint8_t b) override;
    bool flush() override;

    size_t getNumPending() const { return pending_.size(); }
    uint64_t getFlushedCount() const { return flushed_; }

private:
    AsyncInterface& sink_;
    std::vector<uint8_t> pending_;
    uint64_t flushed_ = 0;
};
