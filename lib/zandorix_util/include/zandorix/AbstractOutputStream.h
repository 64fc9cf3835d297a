#pragma once
#include <cstdint>

namespace Zandorix
{
/** A byte sink into which packets are written. */
class AbstractOutputStream
{
public:
    virtual ~AbstractOutputStream() = default;

    virtual bool writeByte (std::uint8_t byte) = 0;
    virtual bool flush() = 0;

    /** Writes the bytes in order through writeByte and stops at the first failure (false).
        A length of 0 or less writes nothing and succeeds. */
    virtual bool write (const std::uint8_t* data, int length)
    {
        for (int i = 0; i < length; ++i)
            if (!writeByte (data[i]))
                return false;
        return true;
    }
};
} // namespace Zandorix
