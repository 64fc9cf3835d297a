/*
 * Runs the header strip of one sound: its name, the save, reload, clear and load buttons, and two
 * flags for chromatic play. Edits go out through setValue() of the two listener bases, and changes
 * in the data come back through onDataChanged(), which updates the controls silently so the two
 * directions do not feed each other. setParameterIds() has to be called before either works.
 * Saving opens a call-out with a TagPanel, and loading runs a menu built from a copy of the
 * library's entries.
 */
#include "gui_korrim/SoundNamePanel.h"

#include "gui_korrim/MenuRunner.h"
#include "gui_korrim/SoundTables.h"
#include "gui_machine/CustomCallOutBox.h"
#include "korrim_model/Kit.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimMachineTable.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"
#include "zandorix/Notification.h"
#include "zandorix/NotificationManager.h"

#include <algorithm>
#include <atomic>

namespace Korrim
{
namespace
{
int nn (int v) { return std::max (0, v); }
// Keeps a track index inside the kit, so -1 becomes 0 and a value past the end becomes the last
// track.
int boundTrack (int t) { return juce::jlimit (0, KorrimAudioProcessor::numTracks - 1, t); }

void styleHeaderLabel (juce::Label& l)
{
    l.setColour (SmallLabel::textColourId, juce::Colour (0xff7c7c7c));
    l.setColour (juce::Label::textColourId, juce::Colour (0xff7c7c7c));
    l.setFont (juce::Font ("Grotesk Text 65", 11.0f, juce::Font::plain).withPointHeight (11.0f));
}

/** Where a call-out box for a control goes: the control's area in its top-level component, which
    parents the box. The editor's zoom is applied by that component's own transform. */
juce::Rectangle<int> getBoundsInMainContentComponent (juce::Component& c, juce::Component*& mainContent)
{
    mainContent = c.getTopLevelComponent();
    // Without a parent, getTopLevelComponent() returns the control itself. mainContent is then
    // null and the area is in screen coordinates instead of the parent's.
    if (mainContent == nullptr || mainContent == &c)
    {
        mainContent = nullptr;
        return c.getScreenBounds();
    }
    return mainContent->getLocalArea (&c, c.getLocalBounds());
}

} // namespace

//==============================================================================
SoundNamePanel::SoundNamePanel (KorrimAudioProcessor& p, int track)
    : NameListener (&p, &p.getKorrimInterface().getKit().getSound (boundTrack (track)), {}),
      FlagListener (&p, &p.getKorrimInterface().getKit().getSound (boundTrack (track)), {}),
      sound (&p.getKorrimInterface().getKit().getSound (boundTrack (track))),
      processor (p),
      trackIndex (track)
{
    nameEditor.setBorderSize (juce::BorderSize<int> (4));
    nameEditor.setTooltip ("Change the name of your sound. ENTER to confirm, ESC to cancel.");
    chromaticLabel.setJustificationType (juce::Justification::centredRight);
    styleHeaderLabel (chromaticLabel);
    styleHeaderLabel (presetLabel);
    sample.setTooltip ("Activate to be able to play the sample chromatically.");
    synth.setTooltip ("Activate to be able to play the synth chromatically.");
    // These two flip their state on a click before buttonClicked() runs, so it can write
    // getToggleState() as the new value.
    for (auto* b : { &sample, &synth })
        b->setClickingTogglesState (true);

    for (juce::Component* c : std::initializer_list<juce::Component*> { &presetLabel, &nameEditor, &save, &reload, &clear, &load,
                                                                        &chromaticLabel, &sample, &synth })
        addAndMakeVisible (c);
    nameEditor.addListener (this);
    for (juce::Button* b : std::initializer_list<juce::Button*> { &sample, &synth, &reload, &clear, &save, &load })
        b->addListener (this);
    for (auto* b : { &reload, &clear, &save, &load })
        b->setWantsKeyboardFocus (false);
}

SoundNamePanel::~SoundNamePanel()
{
    nameEditor.removeListener (this);
    for (juce::Button* b : std::initializer_list<juce::Button*> { &sample, &synth, &reload, &clear, &save, &load })
        b->removeListener (this);
}

void SoundNamePanel::setParameterIds (const juce::Identifier& name, const juce::Identifier& sampleFlag, const juce::Identifier& synthFlag)
{
    // The ids are stored before listening starts, because onDataChanged() compares against them.
    nameId = name;
    sampleFlagId = sampleFlag;
    synthFlagId = synthFlag;
    NameListener::addIds ({ name });
    FlagListener::addIds ({ synthFlag, sampleFlag });
}

void SoundNamePanel::onDataChanged (Sound*, const juce::Identifier& id, juce::String value)
{
    // A null id would equal a nameId that has not been set yet, hence the separate test.
    if (id.isNull() || id != nameId)
        return;
    nameEditor.setText (value, juce::dontSendNotification);
    nameEditor.repaint();
}

void SoundNamePanel::onDataChanged (Sound*, const juce::Identifier& id, int value)
{
    if (id.isNull())
        return;
    if (id == sampleFlagId)
        sample.setToggleState (value == 1, juce::dontSendNotification);
    else if (id == synthFlagId)
        synth.setToggleState (value == 1, juce::dontSendNotification);
}

void SoundNamePanel::labelTextChanged (juce::Label* l)
{
    // Reached by edits in the field; text set by onDataChanged() comes without a notification and
    // is not written back.
    if (l == &nameEditor)
        NameListener::setValue (nameId, nameEditor.getText());
}

void SoundNamePanel::buttonClicked (juce::Button* b)
{
    if (b == &sample)
        FlagListener::setValue (sampleFlagId, sample.getToggleState() ? 1 : 0);
    else if (b == &synth)
        FlagListener::setValue (synthFlagId, synth.getToggleState() ? 1 : 0);
    else if (b == &reload || b == &clear)
    {
        // An unlinked sound has no connection to send on.
        if (auto* link = sound->getInterface())
            b == &reload ? link->reloadTrackSound (sound->getTrack()) : link->clearTrackSound (sound->getTrack());
    }
    else if (b == &save)
        showSavePanel();
    else if (b == &load)
        showLoadMenu();
}

void SoundNamePanel::showSavePanel()
{
    auto panel = std::make_unique<TagPanel> (processor, sound->getTrack());
    panel->setSize (400, 220);
    juce::Component* mainContent = nullptr;
    const auto area = getBoundsInMainContentComponent (save, mainContent);
    // Ownership of the panel moves to callback. enterModalState() hands callback to the modal
    // manager, which deletes it once the box is dismissed, so there is no delete here. The last
    // argument is false because callout is a member of callback and must not be deleted on its
    // own.
    auto* callback = new CustomCallOutBoxCallback (std::move (panel), area, mainContent);
    callback->callout.setVisible (true);
    callback->callout.enterModalState (true, callback, false);
    callback->startTimer (200);
}

void SoundNamePanel::showLoadMenu()
{
    auto& library = processor.getKorrimInterface().getSoundLibrary();
    std::vector<SoundLibrary::Entry> entries;
    {
        // The lock is held just for the copy. Holding it while the menu is open would block other
        // threads that need the library until the user has chosen.
        const juce::ScopedLock sl (library.lock);
        entries = library.getEntries();
    }
    auto menu = SoundSaving::buildLoadMenu (entries, trackIndex);
    load.setToggleState (true, juce::dontSendNotification);
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&load)
                             .withTargetScreenArea (load.getScreenBounds())
                             .withStandardItemHeight (28)
                             .withMaximumNumColumns (1)
                             .withMinimumWidth (load.getWidth());
    // The result is the chosen item's id, with 0 for a dismissed menu, so library indices are
    // shifted by one: 1 loads entry 0 and 4096 loads entry 4095. The clamp keeps larger ids at
    // 4095.
    const int r = runMenu (menu, options);
    load.setToggleState (false, juce::dontSendNotification);
    if (r > 0)
        library.libraryInterface != nullptr
            ? (void) library.libraryInterface->loadLibrarySoundToTrack (trackIndex, juce::jlimit (0, 4095, r - 1))
            : (void) 0;
}

void SoundNamePanel::resized()
{
    // The strips below add up to 852 pixels, so with the margins a width of 868 holds the whole
    // row: the name field spans 68 to 248, the save button 252 to 316 and the synth button 800 to
    // 860.
    const int W = nn (getWidth() - 16), H = nn (getHeight() - 16);
    int x = 8, left = W;
    auto strip = [&] (int want)
    {
        // A strip gets at most what is left, so in a narrow panel the last controls end up without
        // width while x stops at the right margin.
        const int got = nn (std::min (left, want));
        const int at = x;
        x += got;
        left -= got;
        return std::make_pair (at, got);
    };
    // The control keeps its fixed size even in a smaller strip: 64 pixels in a strip of 20 start
    // 22 pixels before it.
    auto centred = [&] (juce::Component& c, int w, std::pair<int, int> s)
    { c.setBounds (s.first + (s.second - w) / 2, 8 + (H - 30) / 2, w, 30); };

    auto s = strip (60);
    presetLabel.setBounds (s.first + 4, 8, nn (s.second - 4), H);
    centred (nameEditor, 180, strip (180));
    strip (4);
    centred (save, 64, strip (64));
    strip (4);
    centred (reload, 64, strip (64));
    strip (4);
    centred (clear, 64, strip (64));
    strip (4);
    centred (load, 64, strip (64));
    strip (36);
    s = strip (140);
    chromaticLabel.setBounds (s.first, 8, s.second, H);
    strip (16);
    s = strip (68);
    sample.setBounds (s.first, 8, s.second, H);
    strip (20);
    s = strip (60);
    synth.setBounds (s.first, 8, s.second, H);
}

//==============================================================================
namespace
{
::TagPanel::Device tagPanelDevice (KorrimAudioProcessor& p, int track)
{
    auto& sound = p.getKorrimInterface().getKit().getSound (boundTrack (track));
    // The three getters below reach the processor through this weak reference and return nullptr
    // once it is gone, so their result needs a test. timers, sound and settings are plain pointers
    // without that check.
    juce::WeakReference<KorrimAudioProcessor> weak (&p);
    ::TagPanel::Device d;
    d.timers = &p;
    d.sound = &sound;
    d.track = sound.getTrack();
    d.settings = &p.getKorrimInterface().getSettings();
    d.pool = [weak]() -> SoundPool* { return weak != nullptr ? &weak->getKorrimInterface().getSoundPool() : nullptr; };
    d.library = [weak]() -> SoundLibrary* { return weak != nullptr ? &weak->getKorrimInterface().getSoundLibrary() : nullptr; };
    d.notifications = [weak]() -> NotificationManager* { return weak != nullptr ? &weak->getNotificationManager() : nullptr; };
    return d;
}
} // namespace

// The base is the global class of the same name, which receives what it needs from the processor
// packed in a Device.
TagPanel::TagPanel (KorrimAudioProcessor& p, int track) : ::TagPanel (tagPanelDevice (p, track), track) {}
} // namespace Korrim

juce::PopupMenu SoundSaving::buildLoadMenu (const std::vector<SoundLibrary::Entry>& entries, int track)
{
    // Forwards to the overload that also takes a bank count and a model, filling in the ones for
    // this machine.
    return buildLoadMenu (entries, track, Korrim::numLibraryBanks, Korrim::soundBrowserModel());
}
