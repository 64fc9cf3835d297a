#pragma once
// The effects processor for the oscilloscope's tests: built as the plug-in builds it, with no engine
// listening (it stays unconnected), a state of its own and preferences whose welcome screen a test
// can show.

#include "gui_ardelon/WaveformPathGeneratorBase.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

#include "support/FakeGlobalPreferences.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace scopetest
{
class WelcomePreferences : public tltest::FakeGlobalPreferences
{
public:
    void addListener (Listener* l) override { listeners.push_back (l); }
    void removeListener (Listener* l) override { listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end()); }
    bool getIsShowingWelcomeScreen() override { return welcome; }
    void showWelcome (bool show)
    {
        welcome = show;
        for (auto* l : listeners)
            l->onPreferencesChanged();
    }
    std::vector<Listener*> listeners;
    bool welcome = false;
};

struct IdleProcessor
{
    /** stereo false leaves the processor's first input bus without its two channels. */
    explicit IdleProcessor (bool stereo = true, const std::function<void (Ardelon::ArdelonPluginState&)>& prepare = {});
    ~IdleProcessor();

    std::shared_ptr<WelcomePreferences> preferences = std::make_shared<WelcomePreferences>();
    std::shared_ptr<Ardelon::ArdelonPluginState> state = std::make_shared<Ardelon::ArdelonPluginState>();
    std::unique_ptr<Ardelon::ArdelonAudioProcessor> processor;
};

/** Feeds a generator's FIFO with count copies of value. */
void feed (Ardelon::SampleSubscriber& s, float value, int count);
} // namespace scopetest
