/*
 * Lets the user rename, load, clear and save one track's sound, and switches between three pages
 * of its settings. A name typed by the user goes out through setValue; one arriving in
 * onDataChanged is shown silently, so it is not written again. Loading copies the library listing,
 * runs a menu and asks the library interface to put the choice on the track. Saving opens a
 * call-out with the tag panel, whose save may have to wait for a listing; the broadcasts of the
 * pool and the library then wake it. setParameterIds has to run before names are exchanged.
 */
#include "gui_faltrum/SoundNamePanel.h"

#include "faltrum_model/FaltrumInterface.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_machine/CustomCallOutBox.h"
#include "gui_machine/MenuRunner.h"
#include "gui_shared/MainContentBase.h"
#include "machine_data/AsyncIoProcessor.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"
#include "zandorix/NotificationManager.h"

#include <algorithm>

namespace Faltrum
{
namespace
{
int nn (int v) { return std::max (0, v); }
// A negative track becomes 0 and one past the end becomes numTracks - 1, so the kit is not indexed
// out of range.
int boundTrack (int t) { return juce::jlimit (0, numTracks - 1, t); }
Sound& soundOf (FaltrumAudioProcessor& p, int track) { return p.getKit().getSound (boundTrack (track)); }

/** Saves and places in a bank are shown counted from 1. */
constexpr int firstNumber = 1;
} // namespace

//==============================================================================
SoundNamePanel::SoundNamePanel (FaltrumAudioProcessor& p, int track)
    : MachineDataObject::Listener<juce::String, MachineDataObject> (&p, &soundOf (p, track), {}),
      nameLabel (std::make_unique<LabelNameEditor>()),
      loadButton (std::make_unique<ActionButton> ("Load...", "Load sound from list.")),
      clearButton (std::make_unique<ActionButton> ("Clear", "Clear / reset the sound to default settings.")),
      saveButton (
          std::make_unique<ActionButton> ("Save...", "Save the sound to the first available position in the Vaultbay Sound Library.")),
      portamentoPage (p, track),
      otherPage (p, track),
      scalingPage (p, track),
      sound (&soundOf (p, track)),
      processor (&p),
      trackIndex (boundTrack (track))
{
    nameLabel->setBorderSize (juce::BorderSize<int> (4));
    nameLabel->setTooltip ("Change the name of your sound. ENTER to confirm, ESC to cancel.");
    nameLabel->addListener (this);
    addAndMakeVisible (*nameLabel);
    for (auto* b : { loadButton.get(), clearButton.get(), saveButton.get() })
    {
        b->setWantsKeyboardFocus (false);
        b->addListener (this);
        addAndMakeVisible (b);
    }
    for (auto* tab : { &portamentoTab, &scalingTab, &otherTab })
    {
        // All three tabs share one radio group: turning one on turns the others off, and a click
        // on the lit tab leaves it lit.
        tab->setRadioGroupId (1, juce::dontSendNotification);
        tab->setClickingTogglesState (true);
        tab->setHue (14);
        tab->addListener (this);
        addAndMakeVisible (tab);
    }
    // Matches the one page made visible below. It is silent, so buttonClicked does not run during
    // construction; the other two pages join as hidden children until showPage picks them.
    portamentoTab.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (portamentoPage);
    addChildComponent (otherPage);
    addChildComponent (scalingPage);
}

SoundNamePanel::~SoundNamePanel()
{
    // With a null nameId both onDataChanged and labelTextChanged return early, so no name is
    // exchanged while the panel is taken down.
    nameId = {};
    for (auto* tab : { &portamentoTab, &scalingTab, &otherTab })
        tab->removeListener (this);
    for (auto* b : { loadButton.get(), clearButton.get(), saveButton.get() })
        b->removeListener (this);
    nameLabel->removeListener (this);
}

void SoundNamePanel::setParameterIds()
{
    // Set before addIds, so that a value delivered during registration would already pass the
    // check in onDataChanged.
    nameId = Sound_Name;
    addIds ({ nameId });
}

void SoundNamePanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, juce::String text)
{
    if (nameId.isNull() || id != nameId)
        return;
    // Silent, since a notification would reach labelTextChanged and write the same text back to
    // the sound.
    nameLabel->setText (text, juce::dontSendNotification);
    nameLabel->repaint();
}

void SoundNamePanel::labelTextChanged (juce::Label* label)
{
    if (label == nameLabel.get() && !nameId.isNull())
        setValue (nameId, nameLabel->getText());
}

void SoundNamePanel::showPage (juce::Component& page)
{
    // The casts give the braced list one element type, which could not be deduced from three
    // different page classes.
    for (juce::Component* c : { (juce::Component*) &portamentoPage, (juce::Component*) &scalingPage, (juce::Component*) &otherPage })
        c->setVisible (c == &page);
}

void SoundNamePanel::buttonClicked (juce::Button* b)
{
    if (b == &portamentoTab)
        showPage (portamentoPage);
    else if (b == &scalingTab)
        showPage (scalingPage);
    else if (b == &otherTab)
        showPage (otherPage);
    else if (b == clearButton.get())
    {
        // Header only: the instrument clears the track's sound and reports it.
        auto* link = static_cast<Sound*> (sound)->getInterface();
        // If either the interface or its I/O processor is missing, io is null and the click has no
        // effect. The local sound is not touched here.
        if (auto* io = link != nullptr ? link->getIoProcessor() : nullptr)
            io->getChannel1().getTransmitter().sendCommand (io->nextSeqNr(), TlAsync::cmdClear, TlAsync::dtTrackSound,
                                                            (uint16_t) trackIndex);
    }
    else if (b == loadButton.get())
        showLoadMenu();
    else if (b == saveButton.get())
        showSavePanel();
}

// showLoadMenu reads a result of n as library position n - 1, so the item ids have to count from
// 1.
juce::PopupMenu SoundNamePanel::buildLoadMenu (const std::vector<SoundLibrary::Entry>& listing)
{
    return SoundSaving::buildBankMenu (listing, numLibraryBanks);
}

juce::PopupMenu::Options SoundNamePanel::loadMenuOptions()
{
    return juce::PopupMenu::Options()
        .withTargetComponent (loadButton.get())
        .withTargetScreenArea (loadButton->getScreenBounds())
        .withMinimumWidth (loadButton->getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (28);
}

void SoundNamePanel::showLoadMenu()
{
    auto& library = processor->getFaltrumInterface().getSoundLibrary();
    std::vector<SoundLibrary::Entry> listing;
    {
        // Held just for the copy. The menu stays open as long as the user likes, and keeping the
        // lock that long would block whoever else needs the list.
        const juce::ScopedLock sl (library.lock);
        listing = library.getEntries();
    }
    auto menu = buildLoadMenu (listing);
    loadButton->setToggleState (true, juce::dontSendNotification);
    // The panel may be deleted while the menu is open. The pointer is then null, and no member may
    // be touched after runMenu returns.
    juce::Component::SafePointer<SoundNamePanel> safe (this);
    const int r = runMenu (menu, loadMenuOptions());
    if (safe == nullptr)
        return;
    loadButton->setToggleState (false, juce::dontSendNotification);
    // Zero means the menu was dismissed. Item 1 is position 0 and item 300 is position 299; the
    // clamp keeps the position within 0 to 4095.
    if (r > 0 && library.libraryInterface != nullptr)
        library.libraryInterface->loadLibrarySoundToTrack (trackIndex, juce::jlimit (0, 4095, r - 1));
}

// Starts the call-out modally without blocking. The returned pointer does not own the callback:
// the modal manager deletes it when the call-out is dismissed.
juce::ModalComponentManager::Callback* SoundNamePanel::showSavePanel()
{
    auto panel = std::make_unique<TagPanel> (*processor, trackIndex);
    auto* mainContent = findParentComponentOfClass<MainContentBase>();
    // The area is in the main content's coordinates when there is one, and in screen coordinates
    // otherwise.
    const auto area = mainContent != nullptr ? getBoundsInMainContentComponent (saveButton.get()) : saveButton->getScreenBounds();
    auto* callback = new CustomCallOutBoxCallback (std::move (panel), area, mainContent);
    callback->callout.setVisible (true);
    // The final false keeps the modal manager from deleting the call-out itself, which is reached
    // through the callback.
    callback->callout.enterModalState (true, callback, false);
    callback->startTimer (200);
    return callback;
}

void SoundNamePanel::resized()
{
    const int W = nn (getWidth() - 16), H = nn (getHeight() - 16);
    int y = 8, heightLeft = H;
    // Takes up to want pixels from the top of what is left and returns start and size; once the
    // height is used up, rows get size 0. The cuts above the pages take 28 + 8 + 16 + 2 = 54, so a
    // panel 180 high puts the pages at y 62 with 110 left.
    auto cutRow = [&] (int want)
    {
        const int h = std::min (heightLeft, want);
        const int at = y;
        y += h;
        heightLeft -= h;
        return std::make_pair (at, h);
    };
    int x = 8, widthLeft = W;
    // The same scheme across the width. x and widthLeft carry over from call to call; the name row
    // uses 124 + 2 + 3 * 48 = 270.
    auto strip = [&] (int want)
    {
        const int w = std::min (widthLeft, want);
        const int at = x;
        x += w;
        widthLeft -= w;
        return std::make_pair (at, w);
    };
    // The control keeps its size however small the slot is: a 44 px button sits 2 px into a 48 px
    // slot, and overhangs a narrower one equally on both sides.
    auto centred = [] (juce::Component& c, std::pair<int, int> slot, std::pair<int, int> row, int w, int h)
    { c.setBounds (slot.first + (slot.second - w) / 2, row.first + (row.second - h) / 2, w, h); };

    const auto first = cutRow (28);
    centred (*nameLabel, strip (124), first, 124, 28);
    strip (2);
    for (auto* b : { saveButton.get(), loadButton.get(), clearButton.get() })
        centred (*b, strip (48), first, 44, 28);

    cutRow (8);
    const auto tabs = cutRow (16);
    // Starts again from the left edge; otherwise the tabs would go on where the name row stopped.
    x = 8;
    widthLeft = W;
    auto s = strip (60);
    portamentoTab.setBounds (s.first, tabs.first, s.second, tabs.second);
    strip (4);
    s = strip (52);
    scalingTab.setBounds (s.first, tabs.first, s.second, tabs.second);
    strip (4);
    s = strip (48);
    otherTab.setBounds (s.first, tabs.first, s.second, tabs.second);

    cutRow (2);
    // The pages take the same place, since one shows at a time, 2 px inside the border on each
    // side. The portamento page is one pixel taller.
    const int pageWidth = nn (W - 4);
    portamentoPage.setBounds (10, y, pageWidth, heightLeft + 1);
    otherPage.setBounds (10, y, pageWidth, heightLeft);
    scalingPage.setBounds (10, y, pageWidth, heightLeft);
}

//==============================================================================
TagPanel::TagPanel (FaltrumAudioProcessor& p, int track)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &soundOf (p, track), {}),
      processor (&p),
      trackIndex (track),
      tags (soundTagNames)
{
    addAndMakeVisible (tags);
    tags.addChangeListener (this);
    for (auto* b : { &libraryButton, &poolButton })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }
    // A save waiting for its listing goes on when the listing arrives.
    p.getFaltrumInterface().getSoundPool().addChangeListener (this);
    p.getFaltrumInterface().getSoundLibrary().addChangeListener (this);
    addIds ({ Sound_Tags });
    setSize (400, 220);
}

TagPanel::~TagPanel()
{
    // The pool and the library are reached through the processor, so with it gone there is nothing
    // to unsubscribe from.
    if (auto* p = getProcessor())
    {
        p->getFaltrumInterface().getSoundPool().removeChangeListener (this);
        p->getFaltrumInterface().getSoundLibrary().removeChangeListener (this);
    }
    tags.removeChangeListener (this);
    for (auto* b : { &libraryButton, &poolButton })
        b->removeListener (this);
}

// Can return null once the processor is gone, so callers check it. The downcast holds because the
// constructor takes a FaltrumAudioProcessor.
FaltrumAudioProcessor* TagPanel::getProcessor() const { return static_cast<FaltrumAudioProcessor*> (processor.get()); }

void TagPanel::onDataChanged (MachineDataObject*, const juce::Identifier&, int value)
{
    // The id needs no check, as Sound_Tags is the one id registered. The value is a bit mask, and
    // the cast keeps its top bit.
    tags.setTagMask ((uint32_t) value);
    sendChangeMessage();
}

// Serves three broadcasters. The tags component has its mask written to the sound; the pool and
// the library wake the saves aimed at them, so a new library listing leaves pool saves waiting.
void TagPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &tags)
    {
        setValue (Sound_Tags, (int) tags.tagMask);
        return;
    }
    auto* p = getProcessor();
    if (p == nullptr)
        return;
    const bool fromPool = &source == &p->getFaltrumInterface().getSoundPool();
    if (!fromPool && &source != &p->getFaltrumInterface().getSoundLibrary())
        return;
    // In the order they were asked for, so that each takes the next free place.
    for (auto& wait : std::vector<std::shared_ptr<SoundSaving::PendingSave>> (waits))
        if (wait->toPool == fromPool)
            wait->settle();
    // Finished saves are dropped after the loop, which runs over a copy and so stays valid even if
    // settling one alters waits.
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
    if (getProcessor() == nullptr)
        return;
    const int track = trackIndex;
    // The closures hold a weak processor and a plain track number instead of this, so they can
    // still be called when the panel or the processor is gone.
    juce::WeakReference<SynthAudioProcessor> weak (processor);
    auto attempt = [weak, track, toPool] (int& lastAskedRead)
    {
        auto* p = static_cast<FaltrumAudioProcessor*> (weak.get());
        if (p == nullptr)
        {
            SoundSaving::SaveAttempt none;
            none.nothing = true;
            return none;
        }
        auto& model = p->getFaltrumInterface();
        auto& sound = soundOf (*p, track);
        // lastAskedRead comes in by reference, so what one attempt notes there can be seen by the
        // next.
        return SoundSaving::attemptSave (sound, sound.getTrack(), model.getSoundPool(), model.getSoundLibrary(), toPool, lastAskedRead,
                                         firstNumber);
    };
    auto manager = [weak]() -> NotificationManager*
    {
        auto* p = weak.get();
        return p != nullptr ? &p->getNotificationManager() : nullptr;
    };
    auto wait = SoundSaving::PendingSave::start (toPool, std::move (attempt), std::move (manager));
    // A save that finished at once is not kept; the others wait for sourceUpdated.
    if (!wait->isFinished())
        waits.push_back (std::move (wait));
}

void TagPanel::resized()
{
    // At 400 by 220 each button is 198 wide with a 4 px gap between them. The tags start at y 28
    // and measure 404 by 208, reaching past the right and bottom edges.
    const int w = getWidth(), h = getHeight();
    const int r = std::min (h, 24), half = w / 2;
    poolButton.setBounds (0, 0, nn (half - 2), r);
    libraryButton.setBounds (half + 2, 0, nn (w - half - 2), r);
    tags.setBounds (0, r + 4, w + 4, nn (h - r - 4) + 16);
}
} // namespace Faltrum
