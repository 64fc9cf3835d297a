// The plug-in's factory: the framework's VST2 client calls it once per plug-in instance, after it
// has marked the process as a VST2 plug-in.
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include "zandorix/ZandorixLogger.h"

namespace
{
/** The log lives in the shared logging library, which outlasts this plug-in: the framework deletes
    this once the last instance has closed, so the log is flushed and closed, its thread ended and the
    registry holds nothing of ours when the host unloads the plug-in. */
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
    return Faltrum::createDeviceProcessor().release();
}
