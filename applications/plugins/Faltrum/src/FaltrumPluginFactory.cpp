// The plug-in's factory: the framework's VST2 client calls it once per plug-in instance, after it
// has marked the process as a VST2 plug-in.
#include "gui_faltrum/PluginAudioProcessorEditor.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include "plugin_base/PluginLogRelease.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    releaseLogAfterLastInstance();
    Faltrum::FaltrumAudioProcessor::setEditorFactory ([] (Faltrum::FaltrumAudioProcessor& p) -> juce::AudioProcessorEditor*
                                                      { return new Faltrum::PluginAudioProcessorEditor (p); });
    return Faltrum::createDeviceProcessor().release();
}
