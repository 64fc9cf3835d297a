#pragma once
// A file descriptor with one owner: closed when the owner goes, moved but never copied, so every
// return path of a function that holds descriptors closes them.
#include <unistd.h>

#include <utility>

namespace win32
{
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd (int descriptor) noexcept : fd (descriptor) {}
    ~UniqueFd() { reset(); }

    UniqueFd (UniqueFd&& other) noexcept : fd (other.release()) {}
    UniqueFd& operator= (UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset (other.release());
        return *this;
    }
    UniqueFd (const UniqueFd&) = delete;
    UniqueFd& operator= (const UniqueFd&) = delete;

    int get() const noexcept { return fd; }
    explicit operator bool() const noexcept { return fd >= 0; }

    /** Gives the descriptor up without closing it. */
    int release() noexcept { return std::exchange (fd, -1); }

    /** Closes the descriptor held, if any, and holds the new one. */
    void reset (int descriptor = -1) noexcept
    {
        if (fd >= 0)
            ::close (fd);
        fd = descriptor;
    }

private:
    int fd = -1;
};
} // namespace win32
