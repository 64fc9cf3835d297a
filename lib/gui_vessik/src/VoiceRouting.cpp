/*
 * Shows which of four voices reach the main outs and the effects, and edits the two kit masks that
 * decide it. The masks hold mutes: a set bit means not sent, so a button is on when its bit is
 * clear. A negative main mask stands for the global routing and hides the voice buttons. A click
 * writes a mask to the kit, and updateButtons sets the toggles when onDataChanged reports either
 * mask, so the kit holds the state and the buttons mirror it.
 */
#include "gui_vessik/VoiceRouting.h"

#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikInterface.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
/** The four voice bits of a mask; a negative effects mask (every voice off the effects bus) is all four. */
int voiceBits (int mask) { return mask < 0 ? 0xF : (mask & 0xF); }
} // namespace

VoiceRouting::VoiceRouting (VessikAudioProcessor& p)
    : MachineDataObject::Listener<int, Kit> (&p, &p.getVessikInterface().getKit(), {}), kit (p.getVessikInterface().getKit())
{
    globalToggle.setTooltip ("Deactivate to use another routing config than the one in your Global Settings.");
    globalToggle.addListener (this);
    addAndMakeVisible (globalToggle);
    for (int k = 0; k < 4; ++k)
    {
        const auto i = static_cast<std::size_t> (k);
        const juce::String n (k + 1);
        mainButtons[i] = std::make_unique<VoiceButton> ("Voice " + n);
        mainButtons[i]->setTooltip ("Send Track " + n + " to Main Out.");
        fxButtons[i] = std::make_unique<VoiceButton> ("Voice " + n);
        fxButtons[i]->setTooltip ("Send Track " + n + " to FX.");
        for (auto* b : { mainButtons[i].get(), fxButtons[i].get() })
        {
            b->addListener (this);
            addAndMakeVisible (*b);
        }
    }
    mainLabel.setTooltip ("Select which tracks to send to the Main Outs.");
    fxLabel.setTooltip ("Select which tracks to send to the FX track.");
    addAndMakeVisible (mainLabel);
    addAndMakeVisible (fxLabel);
    globalToggle.setToggleState (true, juce::dontSendNotification);

    updateButtons();
    setRoutingButtonsVisible (false);
    setSize (400, 146);
    addIds ({ Kit_VoiceMuteFromMainMask, Kit_VoiceMuteFromFxMask });
}

VoiceRouting::~VoiceRouting()
{
    globalToggle.removeListener (this);
    for (std::size_t i = 0; i < 4; ++i)
    {
        mainButtons[i]->removeListener (this);
        fxButtons[i]->removeListener (this);
    }
}

// A mask the kit cannot supply reads as 0, which means own routing with all four voices sent.
int VoiceRouting::currentValue (const juce::Identifier& id) const
{
    int v = 0;
    return kit.getValue (id, v) ? v : 0;
}

void VoiceRouting::updateButtons()
{
    // The sign of the main mask alone picks the mode here; the effects mask only supplies bits.
    const int main = currentValue (Kit_VoiceMuteFromMainMask), fx = currentValue (Kit_VoiceMuteFromFxMask);
    if (main < 0)
    {
        // Set silently, because a notified toggle would come back through buttonClicked and write
        // to the kit.
        globalToggle.setToggleState (true, juce::dontSendNotification);
        setRoutingButtonsVisible (false);
        return;
    }
    globalToggle.setToggleState (false, juce::dontSendNotification);
    for (int k = 0; k < 4; ++k)
    {
        // A main mask of 5 (binary 0101) turns buttons 1 and 3 off and buttons 2 and 4 on.
        mainButtons[static_cast<std::size_t> (k)]->setToggleState (((main >> k) & 1) == 0, juce::dontSendNotification);
        fxButtons[static_cast<std::size_t> (k)]->setToggleState ((((fx & 0xFF) >> k) & 1) == 0, juce::dontSendNotification);
    }
    setRoutingButtonsVisible (true);
}

void VoiceRouting::setRoutingButtonsVisible (bool visible)
{
    mainLabel.setVisible (visible);
    fxLabel.setVisible (visible);
    for (std::size_t i = 0; i < 4; ++i)
    {
        mainButtons[i]->setVisible (visible);
        fxButtons[i]->setVisible (visible);
    }
}

void VoiceRouting::onDataChanged (Kit*, const juce::Identifier& id, int)
{
    if (id == Kit_VoiceMuteFromMainMask || id == Kit_VoiceMuteFromFxMask)
        updateButtons();
}

void VoiceRouting::buttonClicked (juce::Button* b)
{
    const int main = currentValue (Kit_VoiceMuteFromMainMask), fx = currentValue (Kit_VoiceMuteFromFxMask);
    if (b == &globalToggle)
    {
        // Both masks change together: -1 hands routing to the global settings, 0 starts the kit's
        // own routing with nothing muted.
        const int both = globalToggle.getToggleState() ? -1 : 0;
        setValue (Kit_VoiceMuteFromMainMask, both);
        setValue (Kit_VoiceMuteFromFxMask, both);
        return;
    }
    for (int k = 0; k < 4; ++k)
    {
        // XOR flips the clicked voice and keeps the other three. An effects mask of -1 counts as
        // 15, so a click on voice 1 writes 14: voice 1 is sent and the others stay muted.
        if (b == mainButtons[static_cast<std::size_t> (k)].get())
            setValue (Kit_VoiceMuteFromMainMask, voiceBits (main) ^ (1 << k));
        else if (b == fxButtons[static_cast<std::size_t> (k)].get())
            setValue (Kit_VoiceMuteFromFxMask, voiceBits (fx) ^ (1 << k));
    }
}

void VoiceRouting::resized()
{
    const int W = getWidth(), H = getHeight();
    const int w = juce::jmax (0, W - 16), cw = juce::jmax (0, (w - 8) / 4);
    juce::Rectangle<int> area (8, 8, w, juce::jmax (0, H - 16));
    // Takes at most what is left. At the constructor's height of 146 the area is 130 high and the
    // bands before the last use 112, so the effects row gets 18 instead of 28.
    auto take = [&area] (int h) { return area.removeFromTop (juce::jlimit (0, area.getHeight(), h)); };
    auto row = [cw] (const std::array<std::unique_ptr<VoiceButton>, 4>& buttons, juce::Rectangle<int> band)
    {
        // A cut band keeps 2 px above and below its buttons: 18 high gives buttons of 14.
        const int h = band.getHeight() < 28 ? juce::jmax (0, band.getHeight() - 4) : 24;
        for (int k = 0; k < 4; ++k)
            buttons[static_cast<std::size_t> (k)]->setBounds (16 + k * cw + 2, band.getY() + 2, juce::jmax (0, cw - 4), h);
    };
    globalToggle.setBounds (take (24));
    take (12);
    mainLabel.setBounds (take (16).withTrimmedLeft (10));
    row (mainButtons, take (28));
    take (16);
    fxLabel.setBounds (take (16).withTrimmedLeft (10));
    row (fxButtons, take (28));
}
} // namespace Vessik
