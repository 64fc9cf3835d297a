/*
 * Shows the tags of a sound as buttons, together with two buttons that save the sound to the pool
 * or the library. A tag click travels from the tag buttons through sourceUpdated into the sound's
 * data, and changes of that data come back through onDataChanged. Saves run through
 * SoundSaving::PendingSave, and change messages from the pool and the library prompt a waiting
 * save to try again. The panel closes its call-out box when the edit track changes.
 */
#include "gui_shared/TagPanel.h"

#include "gui_machine/CustomCallOutBox.h"
#include "zandorix/NotificationManager.h"

#include <algorithm>

namespace
{
int nn (int v) { return std::max (0, v); }
} // namespace

// A separate listener because the edit track lives in the settings object, while the panel itself
// already listens to the sound object for its tags.
class TagPanel::EditTrackListener : public MachineDataObject::Listener<int, MachineDataObject>
{
public:
    EditTrackListener (TagPanel& o, const Device& d)
        : MachineDataObject::Listener<int, MachineDataObject> (d.timers, d.settings, { d.editTrackId }), owner (o), id (d.editTrackId)
    {
    }
    void onDataChanged (MachineDataObject*, const juce::Identifier& changed, int value) override
    {
        if (changed == id)
            owner.editTrackChanged (value);
    }

private:
    TagPanel& owner;
    const juce::Identifier id;
};

// The base class takes what it needs from d before d is moved into device, so the body must use
// device and not d. The pool and the library are reached through functions that may be unset or
// return null, and the panel registers with whichever exists.
TagPanel::TagPanel (Device d, int track)
    : TagListener (d.timers, d.sound, { d.tagsId }), trackIndex (track), tags (d.tagNames), device (std::move (d))
{
    editTrackListener = std::make_unique<EditTrackListener> (*this, device);
    tags.setHue (9);
    tags.addChangeListener (this);
    addAndMakeVisible (tags);
    addAndMakeVisible (libraryButton);
    addAndMakeVisible (poolButton);
    libraryButton.addListener (this);
    poolButton.addListener (this);
    // Remembered so that a report repeating the current track does not close the box. If the
    // setting cannot be read, the member keeps its initial value.
    int current = 0;
    if (device.settings != nullptr && device.settings->getValue (device.editTrackId, current))
        activeEditTrack = current;
    if (auto* pool = device.pool ? device.pool() : nullptr)
        pool->addChangeListener (this);
    if (auto* library = device.library ? device.library() : nullptr)
        library->addChangeListener (this);
    setSize (400, 220);
}

TagPanel::~TagPanel()
{
    // Goes first because it holds a reference to this panel and could otherwise call into it
    // during the teardown.
    editTrackListener.reset();
    if (auto* pool = device.pool ? device.pool() : nullptr)
        pool->removeChangeListener (this);
    if (auto* library = device.library ? device.library() : nullptr)
        library->removeChangeListener (this);
    tags.removeChangeListener (this);
    libraryButton.removeListener (this);
    poolButton.removeListener (this);
}

juce::StringArray TagPanel::getTagNames() const { return tagMaskToNames (tags.tagMask, device.tagNames); }

void TagPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (id != device.tagsId)
        return;
    tags.setTagMask (static_cast<uint32_t> (value));
    sendChangeMessage();
}

void TagPanel::editTrackChanged (int value)
{
    if (value == activeEditTrack)
        return;
    // Posted, never done here: the listener holds its lock while it reports.
    if (auto* box = findParentComponentOfClass<CustomCallOutBox>())
        box->dismiss();
}

// Tells the three broadcasters apart by address. A change of a listing leads to settle on the
// matching wait, which returns at once if that save has already finished.
void TagPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &tags)
    {
        TagListener::setValue (device.tagsId, static_cast<int> (tags.tagMask));
        return;
    }
    auto* pool = device.pool ? device.pool() : nullptr;
    auto* library = device.library ? device.library() : nullptr;
    if (poolWait != nullptr && pool != nullptr && &source == pool)
        poolWait->settle();
    else if (libraryWait != nullptr && library != nullptr && &source == library)
        libraryWait->settle();
}

void TagPanel::buttonClicked (juce::Button* b)
{
    if (b == &poolButton)
        saveTo (true);
    else if (b == &libraryButton)
        saveTo (false);
}

// Keeps one wait for each target, so a pool save and a library save can be pending at the same
// time. A finished wait is replaced by the next click.
void TagPanel::saveTo (bool toPool)
{
    if (device.sound == nullptr || !device.pool || !device.library || device.pool() == nullptr || device.library() == nullptr)
        return;
    auto& wait = toPool ? poolWait : libraryWait;
    if (wait != nullptr && !wait->isFinished())
        return; // one save waits already; it goes out when the listing comes

    auto* sound = device.sound;
    const int track = device.track;
    auto poolOf = device.pool;
    auto libraryOf = device.library;
    wait = SoundSaving::PendingSave::start (
        toPool,
        [sound, track, poolOf, libraryOf, toPool] (int& lastAskedRead)
        {
            auto* pool = poolOf();
            auto* library = libraryOf();
            if (pool == nullptr || library == nullptr)
            {
                // Ends the wait without a message when the pool or the library no longer exists.
                SoundSaving::SaveAttempt none;
                none.nothing = true;
                return none;
            }
            return SoundSaving::attemptSave (*sound, track, *pool, *library, toPool, lastAskedRead);
        },
        device.notifications);
}

// The tag grid gets 16 pixels more than the height left, which makes up for the 2 pixels it takes
// off each of its 8 rows in the narrow layout. At 400 by 220 the grid is 208 high and its rows
// cover 192, which is exactly the space below y = 28.
void TagPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int w1 = nn (W - 1), half = std::min (w1, W / 2), h1 = std::min (H, 24);
    poolButton.setBounds (0, 0, nn (half - 2), h1);
    libraryButton.setBounds (half + 2, 0, nn (w1 - half - 2), h1);
    tags.setBounds (0, h1 + 4, nn (w1 + 3), nn (H - h1 - 4) + 16);
}
