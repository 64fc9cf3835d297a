/*
 * A byte sink that collects whatever is written to it in memory, in write order, for code that
 * works with an AbstractOutputStream.
 */
#pragma once
#include "zandorix/AbstractOutputStream.h"

#include <cstdint>
#include <vector>

namespace Zandorix
{
class noncopyable
{
public:
    noncopyable() = default;
    virtual ~noncopyable() = default;
    noncopyable (const noncopyable&) = delete;
    noncopyable& operator= (const noncopyable&) = delete;
};

/** Appends every byte to a caller-owned vector, which must outlive the stream. */
class VectorOutputStream : public AbstractOutputStream, private noncopyable
{
public:
    explicit VectorOutputStream (std::vector<std::uint8_t>& target) : bytes (target) {}

    bool writeByte (std::uint8_t byte) override
    {
        bytes.push_back (byte);
        return true;
    }

    // Each byte is in the vector as soon as writeByte returns, so there is nothing left to push
    // out.
    bool flush() override { return true; }

private:
    std::vector<std::uint8_t>& bytes;
};
} // namespace Zandorix
