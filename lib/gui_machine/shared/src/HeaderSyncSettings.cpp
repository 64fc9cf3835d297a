/*
 * Keeps a combo box for the sync mode and the SyncMode value of the plugin state in step. A choice
 * goes to the state through comboBoxChanged, and a change of the state comes back through
 * sourceUpdated. Item ids are the stored mode plus one, because JUCE reserves id 0 for no
 * selection.
 */
#include "gui_shared/HeaderSyncSettings.h"

#include "plugin_base/SynthAudioProcessor.h"
#include "zandorix/ZandorixLogger.h"

namespace
{
int storedMode (SynthAudioProcessor& p) { return p.getPluginState().getInt (StateIds::SyncMode, 0); }
} // namespace

HeaderSyncSettings::HeaderSyncSettings (SynthAudioProcessor& p, bool offerSongPosition)
    : processor (p), numModes (offerSongPosition ? 4 : 3)
{
    addAndMakeVisible (modes);
    modes.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff2b2b2b));
    modes.addItem ("No sync", 1);
    modes.addItem ("Clock", 2);
    modes.addItem ("Clock+Transport", 3);
    if (offerSongPosition)
        modes.addItem ("Song Position", 4);
    // A stored mode without an item: nothing is selected.
    modes.setSelectedId (storedMode (processor) + 1, juce::dontSendNotification);
    modes.addListener (this);
    addAndMakeVisible (label);
    processor.getPluginState().addChangeListener (this);
}

HeaderSyncSettings::~HeaderSyncSettings()
{
    processor.getPluginState().removeChangeListener (this);
    modes.removeListener (this);
}

void HeaderSyncSettings::comboBoxChanged (juce::ComboBox*)
{
    const int id = modes.getSelectedId();
    // Id 0, no selection, must not get through, or it would be stored as -1.
    if (id >= 1 && id <= numModes)
        processor.getPluginState().setInt (StateIds::SyncMode, id - 1);
}

void HeaderSyncSettings::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &processor.getPluginState() || source.changedId != StateIds::SyncMode)
        return;
    const int mode = storedMode (processor);
    TL_LOG_INFO ("sync mode is {}", mode);
    if (mode >= 0 && mode < numModes)
        modes.setSelectedId (mode + 1, juce::sendNotificationAsync);
}

void HeaderSyncSettings::resized()
{
    if (processor.isStandaloneWrapper())
    {
        label.setBounds ({});
        modes.setBounds ({});
        return;
    }
    const int w = getWidth(), h = getHeight();
    label.setBounds (juce::jmin (4, w), 0, juce::jmax (0, juce::jmin (32, w - 4)), h);
    // The box is centred in a slot of at most 112 pixels that starts at x 36, so from a total
    // width of 148 on it stays at x 38.
    modes.setBounds (36 + (juce::jmin (112, w - 36) - 108) / 2, (h - 16) / 2, 108, 16);
}
