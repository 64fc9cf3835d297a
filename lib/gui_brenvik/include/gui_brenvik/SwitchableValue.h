#pragma once
// A stage value with a switch to its special setting (infinite decay or release, hold as long as the note).

namespace Brenvik
{
struct SwitchableValue
{
    int value = 0;
    int saved = 126;
    int special = 127;

    bool isSpecial() const noexcept { return value == special; }

    /** The switch rule: on keeps the value to come back to and takes the special one; off restores the kept
        value. A switch already in the value's state changes nothing. The value to write follows. */
    int setSwitch (bool on) noexcept
    {
        if (on != isSpecial())
        {
            if (on)
            {
                saved = value;
                value = special;
            }
            else
                value = saved;
        }
        return value;
    }
};
} // namespace Brenvik
