// The plug-in's factory: the framework's VST2 client calls it once per plug-in instance, after it
// has marked the process as a VST2 plug-in.
#include "gui_korrim/PluginAudioProcessorEditor.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

#include "zandorix/ZandorixLogger.h"

namespace
{
/** The log's registry and writer thread live in the shared logging library, which outlasts this
    plug-in, while the logger the processor registers there holds code of this library (its file
    callbacks, its control block). The framework deletes this once the last instance has closed:
    the log is flushed and closed, its thread ended and the registry holds nothing of ours when the
    host unloads the plug-in. The next instance opens the log again. */
class LogRelease : public juce::DeletedAtShutdown
{
public:
    ~LogRelease() override
    {
        Zandorix::ZandorixLogger::shutdown();
        clearSingletonInstance();
    }

    JUCE_DECLARE_SINGLETON (LogRelease, false)
};
JUCE_IMPLEMENT_SINGLETON (LogRelease)
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    LogRelease::getInstance();
    Korrim::KorrimAudioProcessor::setEditorFactory ([] (Korrim::KorrimAudioProcessor& p) -> juce::AudioProcessorEditor*
                                                    { return new Korrim::PluginAudioProcessorEditor (p); });
    return Korrim::createDeviceProcessor().release();
}
