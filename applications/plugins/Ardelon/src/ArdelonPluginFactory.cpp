// The plug-in's factory: the framework's VST2 client calls it once per plug-in instance, after it
// has marked the process as a VST2 plug-in.
#include "gui_ardelon/PluginAudioProcessorEditor.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

#include "plugin_base/PluginLogRelease.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    releaseLogAfterLastInstance();
    Ardelon::ArdelonAudioProcessor::setEditorFactory ([] (Ardelon::ArdelonAudioProcessor& p) -> juce::AudioProcessorEditor*
                                                      { return new Ardelon::PluginAudioProcessorEditor (p); });
    return Ardelon::createDeviceProcessor().release();
}
