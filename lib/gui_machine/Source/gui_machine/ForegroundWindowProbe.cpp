#include "gui_machine/ForegroundWindowProbe.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** The desktop's answer: another process is in front when none of our windows has the focus while the
    framework reports the process as not being the foreground one. */
class DesktopForegroundProbe final : public ForegroundWindowProbe
{
public:
    bool foregroundBelongsToOtherProcess() override
    {
        if (juce::Process::isForegroundProcess())
            return false;
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* peer = juce::ComponentPeer::getPeer (i); peer != nullptr && peer->isFocused())
                return false;
        return true;
    }
};

ForegroundWindowProbe* installed = nullptr;
} // namespace

ForegroundWindowProbe& ForegroundWindowProbe::current()
{
    static DesktopForegroundProbe desktop;
    return installed != nullptr ? *installed : desktop;
}

void ForegroundWindowProbe::setCurrent (ForegroundWindowProbe* probe)
{
    installed = probe;
}
