// The plug-in's factory: the framework's VST2 client calls it once per plug-in instance, after it
// has marked the process as a VST2 plug-in.
#include "KorrimPlaceholderProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KorrimPlaceholderProcessor();
}
