// The plug-in's factory: the framework's VST2 client calls it once per plug-in instance, after it
// has marked the process as a VST2 plug-in. The standalone program calls it too.
#include "gui_brenvik/PluginAudioProcessorEditor.h"
#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"
#include "plugin_base/PluginLogRelease.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    releaseLogAfterLastInstance();
    Brenvik::BrenvikAudioProcessor::setEditorFactory ([] (Brenvik::BrenvikAudioProcessor& p) -> juce::AudioProcessorEditor*
                                                      { return new Brenvik::PluginAudioProcessorEditor (p); });
    return Brenvik::createDeviceProcessor().release();
}
