#include "gui_machine/ForegroundWindowProbe.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** The desktop's answer. The framework only knows whether this process has the activation, so another
    process counts as being in front once this one has had the activation and lost it; a desktop that never
    activated any of our windows (no window manager) has no foreground window to speak of. */
class DesktopForegroundProbe final : public ForegroundWindowProbe
{
public:
    bool foregroundBelongsToOtherProcess() override
    {
        bool active = juce::Process::isForegroundProcess();
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0 && !active;)
            if (auto* peer = juce::ComponentPeer::getPeer (i); peer != nullptr && peer->isFocused())
                active = true;
        if (active)
            hadActivation = true;
        return hadActivation && !active;
    }

private:
    bool hadActivation = false;
};

ForegroundWindowProbe* installed = nullptr;
} // namespace

ForegroundWindowProbe& ForegroundWindowProbe::current()
{
    static DesktopForegroundProbe desktop;
    return installed != nullptr ? *installed : desktop;
}

void ForegroundWindowProbe::setCurrent (ForegroundWindowProbe* probe) { installed = probe; }
