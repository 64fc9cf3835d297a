/*
 * Edits the tags of one sound and saves that sound to the pool or the library. A change in the tag
 * buttons is written to the sound, and a mask coming from the sound updates the buttons and is
 * announced to this panel's own listeners. A save that cannot finish at once is kept in waits and
 * tried again when the pool or library it concerns reports a change.
 */
#include "gui_vessik/TagPanel.h"

#include "gui_machine/CustomCallOutBox.h"
#include "gui_vessik/SoundTagNames.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikParameterIds.h"
#include "zandorix/NotificationManager.h"

#include <algorithm>

namespace Vessik
{
namespace
{
int boundTrack (int t) { return juce::jlimit (0, VessikAudioProcessor::numTracks - 1, t); }
int nn (int v) { return std::max (0, v); }
} // namespace

TagPanel::TagPanel (VessikAudioProcessor& p, int track)
    : TagListener (&p, &p.getVessikInterface().getKit().getSound (boundTrack (track)), { Sound_Tags }),
      EditTrackListener (&p, &p.getVessikInterface().getSettings(), { Settings_ActiveEditTrack }),
      processor (&p),
      trackIndex (boundTrack (track)),
      tags (soundTagNames())
{
    // Remembers the track being edited now, so that a report of the same track does not close the
    // box.
    int current = 0;
    if (p.getVessikInterface().getSettings().getValue (Settings_ActiveEditTrack, current))
        activeEditTrack = current;
    tags.addChangeListener (this);
    addAndMakeVisible (tags);
    for (auto* b : { &poolButton, &libraryButton })
    {
        b->setOpaque (true);
        b->addListener (this);
        addAndMakeVisible (b);
    }
    poolButton.setName ("SaveToSoundPool");
    libraryButton.setName ("SaveToVaultbay");
    // A save waiting for its listing goes on when the listing arrives.
    p.getVessikInterface().getSoundPool().addChangeListener (this);
    p.getVessikInterface().getSoundLibrary().addChangeListener (this);
    setSize (400, 208);
}

TagPanel::~TagPanel()
{
    // The processor is held weakly and may already be gone; its pool and library are then not
    // touched.
    if (auto* p = processor.get())
    {
        p->getVessikInterface().getSoundPool().removeChangeListener (this);
        p->getVessikInterface().getSoundLibrary().removeChangeListener (this);
    }
    tags.removeChangeListener (this);
    for (auto* b : { &poolButton, &libraryButton })
        b->removeListener (this);
}

void TagPanel::onDataChanged (Sound*, const juce::Identifier& id, int value)
{
    if (id != Sound_Tags)
        return;
    // The mask uses all 32 bits, so with the top tag set the int is negative; the cast keeps the
    // bits as they are.
    tags.setTagMask ((uint32_t) value);
    sendChangeMessage();
}

void TagPanel::onDataChanged (Settings*, const juce::Identifier& id, int value)
{
    if (id != Settings_ActiveEditTrack || value == activeEditTrack)
        return;
    // Posted: the listener holds its lock while it reports.
    if (auto* box = findParentComponentOfClass<CustomCallOutBox>())
        box->dismiss();
}

void TagPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &tags)
    {
        // Both listener bases offer setValue, so the call names the one that writes to the sound.
        TagListener::setValue (Sound_Tags, (int) tags.tagMask);
        return;
    }
    auto* p = processor.get();
    if (p == nullptr)
        return;
    const bool fromPool = &source == &p->getVessikInterface().getSoundPool();
    if (!fromPool && &source != &p->getVessikInterface().getSoundLibrary())
        return;
    // In the order they were asked for, so that each takes the next free place.
    for (auto& wait : std::vector<std::shared_ptr<SoundSaving::PendingSave>> (waits))
        if (wait->toPool == fromPool)
            wait->settle();
    waits.erase (std::remove_if (waits.begin(), waits.end(), [] (const auto& w) { return w->isFinished(); }), waits.end());
}

void TagPanel::buttonClicked (juce::Button* b)
{
    if (b == &poolButton)
        saveTo (true);
    else if (b == &libraryButton)
        saveTo (false);
}

void TagPanel::saveTo (bool toPool)
{
    if (processor.get() == nullptr)
        return;
    const int track = trackIndex;
    juce::WeakReference<VessikAudioProcessor> weak (processor);
    // Captures the weak processor and the track by value, not the panel, so an attempt can run
    // without reaching into this component. With the processor gone it reports that there is
    // nothing to save.
    auto attempt = [weak, track, toPool] (int& lastAskedRead)
    {
        auto* p = weak.get();
        if (p == nullptr)
        {
            SoundSaving::SaveAttempt none;
            none.nothing = true;
            return none;
        }
        auto& model = p->getVessikInterface();
        return SoundSaving::attemptSave (model.getKit().getSound (track), track, model.getSoundPool(), model.getSoundLibrary(), toPool,
                                         lastAskedRead);
    };
    auto manager = [weak]() -> NotificationManager*
    {
        auto* p = weak.get();
        return p != nullptr ? &p->getNotificationManager() : nullptr;
    };
    auto wait = SoundSaving::PendingSave::start (toPool, std::move (attempt), std::move (manager));
    // A save that finished within start needs no further report and is not queued.
    if (!wait->isFinished())
        waits.push_back (std::move (wait));
}

void TagPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int row = std::min (h, 24);
    poolButton.setBounds (0, 0, nn (w / 2 - 2), row);
    // At width 401 the pool button spans 0 to 198 and the library button 202 to 401; taking w - w
    // / 2 gives the odd pixel to the right one.
    libraryButton.setBounds (w / 2 + 2, 0, nn (w - w / 2 - 2), row);
    tags.setBounds (0, 28, w + 4, nn (h - 12));
}
} // namespace Vessik
