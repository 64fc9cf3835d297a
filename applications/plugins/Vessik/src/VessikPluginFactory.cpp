// The plug-in's factory, built twice: TL_VESSIK_KEYBOARD_BUILD=1 makes the keyboard build (Ombrel),
// 0 the four-track build (Vessik). The framework's VST2 client calls it once per plug-in instance,
// after it has marked the process as a VST2 plug-in; the standalone program calls it once.
#include "plugin_base/Vessik/VessikAudioProcessor.h"

#include "zandorix/ZandorixLogger.h"

#ifndef TL_VESSIK_KEYBOARD_BUILD
#error "TL_VESSIK_KEYBOARD_BUILD selects the build"
#endif

namespace
{
/** The log's registry and writer thread live in the shared logging library, which outlasts this
    plug-in, while the logger the processor registers there holds code of this library. The
    framework deletes this once the last instance has closed: the log is flushed and closed and the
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
    return Vessik::createDeviceProcessor (TL_VESSIK_KEYBOARD_BUILD != 0).release();
}
