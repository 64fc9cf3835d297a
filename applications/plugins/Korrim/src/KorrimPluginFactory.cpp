// The plug-in's factory: the framework's VST2 client calls it once per plug-in instance, after it
// has marked the process as a VST2 plug-in.
#include "gui_korrim/PluginAudioProcessorEditor.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

#include "plugin_base/PluginLogRelease.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    releaseLogAfterLastInstance();
    Korrim::KorrimAudioProcessor::setEditorFactory ([] (Korrim::KorrimAudioProcessor& p) -> juce::AudioProcessorEditor*
                                                    { return new Korrim::PluginAudioProcessorEditor (p); });
    return Korrim::createDeviceProcessor().release();
}
