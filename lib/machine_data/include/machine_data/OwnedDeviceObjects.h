#pragma once
// The objects a device interface owns and every instrument has alike: its kit, project settings and
// global settings (data objects with a sending thread each), the pool and library listings, the
// Zazoz Uzaver state, the kit names and the active kit index.

#include "machine_data/SoundLibrary.h"
#include "machine_data/SoundPool.h"
#include "machine_data/TotalRecallState.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

template <typename KitT, typename SettingsT, typename GlobalsT>
class OwnedDeviceObjects
{
public:
    /** A copy of the kit names (index = kit slot); empty before the first listing. */
    juce::StringArray getKitNames() const
    {
        const juce::ScopedLock sl (kitNamesLock);
        return kitNames != nullptr ? *kitNames : juce::StringArray();
    }

    /** One kit name; empty for an index past the list. */
    juce::String getKitName (int index) const
    {
        const juce::ScopedLock sl (kitNamesLock);
        return kitNames != nullptr ? (*kitNames)[index] : juce::String();
    }

    int getActiveKitIndex() const { return activeKitIndex.load(); }

protected:
    /** The listings, the Zazoz Uzaver state and an empty kit-name list; the interface serves the
        pool and library commands. The interface makes its kit, settings and globals itself. */
    void makeSharedObjects (MachineSoundPoolIfc* pool, MachineSoundLibraryIfc* library, int libraryBanks)
    {
        soundPool = std::make_unique<SoundPool> (pool);
        soundLibrary = std::make_unique<SoundLibrary> (library, libraryBanks, SoundLibrary::PastEnd::placeAtLast);
        totalRecallState = std::make_unique<TotalRecallState>();
        kitNames = std::make_unique<juce::StringArray>();
    }

    void startObjectThreads()
    {
        kit->startThread (juce::Thread::Priority::high);
        settings->startThread (juce::Thread::Priority::high);
        globals->startThread (juce::Thread::Priority::high);
    }

    void stopObjectThreads()
    {
        globals->stopThread (5000);
        settings->stopThread (5000);
        kit->stopThread (5000);
    }

    /** A listing's names, built aside by a pool thread and swapped in while the editor may read. */
    void takeKitNames (juce::StringArray names)
    {
        auto fresh = std::make_unique<juce::StringArray> (std::move (names));
        const juce::ScopedLock sl (kitNamesLock);
        std::swap (kitNames, fresh);
    }

    /** The end of the interface: the threads stop, then the objects go, the kit last. The
        interface's own objects (releaseOwn) go right after the kit names. */
    void stopAndReleaseObjects (const std::function<void()>& releaseOwn = nullptr)
    {
        stopObjectThreads();
        {
            const juce::ScopedLock sl (kitNamesLock);
            kitNames.reset();
        }
        if (releaseOwn)
            releaseOwn();
        totalRecallState.reset();
        soundLibrary.reset();
        soundPool.reset();
        globals.reset();
        settings.reset();
        kit.reset();
    }

    std::unique_ptr<KitT> kit;
    std::unique_ptr<SettingsT> settings;
    std::unique_ptr<GlobalsT> globals;
    std::unique_ptr<SoundPool> soundPool;
    std::unique_ptr<SoundLibrary> soundLibrary;
    std::unique_ptr<TotalRecallState> totalRecallState;
    std::atomic<int> activeKitIndex { 0 };

private:
    mutable juce::CriticalSection kitNamesLock;
    std::unique_ptr<juce::StringArray> kitNames;
};
