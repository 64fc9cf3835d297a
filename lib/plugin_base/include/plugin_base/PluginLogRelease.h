#pragma once
// For a plug-in's factory: the log's registry and writer thread live in the shared logging library,
// which outlasts the plug-in, while the logger a processor registers there holds code of the
// plug-in. The framework deletes the holder once the last instance has closed, so the log is flushed
// and closed and the registry holds nothing of the plug-in when the host unloads it; the next
// instance opens the log again. Include it in the plug-in's own factory source only: the holder
// lives in the binary that includes it.

#include "zandorix/ZandorixLogger.h"

#include <juce_events/juce_events.h>

namespace
{
class PluginLogRelease : public juce::DeletedAtShutdown
{
public:
    ~PluginLogRelease() override
    {
        Zandorix::ZandorixLogger::shutdown();
        clearSingletonInstance();
    }

    JUCE_DECLARE_SINGLETON (PluginLogRelease, false)
};
JUCE_IMPLEMENT_SINGLETON (PluginLogRelease)

/** Called by each createPluginFilter(): the log is released after the plug-in's last instance. */
[[maybe_unused]] void releaseLogAfterLastInstance() { PluginLogRelease::getInstance(); }
} // namespace
