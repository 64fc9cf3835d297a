// The plug-in's factory, built twice: TL_VESSIK_KEYBOARD_BUILD=1 makes the keyboard build (Ombrel),
// 0 the four-track build (Vessik). The framework's VST2 client calls it once per plug-in instance,
// after it has marked the process as a VST2 plug-in; the standalone program calls it once.
#include "gui_vessik/PluginAudioProcessorEditor.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"

#include "plugin_base/PluginLogRelease.h"

#ifndef TL_VESSIK_KEYBOARD_BUILD
#error "TL_VESSIK_KEYBOARD_BUILD selects the build"
#endif

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    releaseLogAfterLastInstance();
    Vessik::VessikAudioProcessor::setEditorFactory ([] (Vessik::VessikAudioProcessor& p) -> juce::AudioProcessorEditor*
                                                    { return new Vessik::PluginAudioProcessorEditor (p); });
    return Vessik::createDeviceProcessor (TL_VESSIK_KEYBOARD_BUILD != 0).release();
}
