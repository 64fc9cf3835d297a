#pragma once
// An envelope stage of the FM pages that can be switched to infinite and back.

namespace Faltrum
{
/** The stage's value in whole units, the finite value to return to when infinity is switched off, and
    the value that means infinite. */
struct InfiniteEnvelopeStage
{
    int value = 0;
    int remembered = 126;
    int infinite = 127;

    bool isInfinite() const noexcept { return value == infinite; }

    /** Follows the stage's "∞" toggle: on remembers the finite value and becomes infinite, off returns to
        the remembered value; a toggle that already says what the stage is changes nothing. */
    void switchInfinity (bool on) noexcept
    {
        if (isInfinite() == on)
            return;
        if (on)
        {
            remembered = value;
            value = infinite;
        }
        else
            value = remembered;
    }
};
} // namespace Faltrum
