/*
 * Lets the user rename one sound, see its tags, and load, save, reload or clear it. A new name is
 * written to the sound, while reload and clear leave as commands for its track. Loading copies the
 * library listing, builds a menu from it and passes the chosen position to the library interface.
 * The tag text is rebuilt whenever the member tag panel reports a change, and saving opens a
 * separate TagPanel in a callout box.
 */
#include "gui_vessik/SoundNamePanel.h"

#include "gui_machine/CustomCallOutBox.h"
#include "gui_machine/HouseFonts.h"
#include "gui_machine/MenuRunner.h"
#include "gui_shared/MainContentBase.h"
#include "gui_shared/SoundSaving.h"
#include "gui_vessik/SoundTagNames.h"
#include "machine_data/TlAsyncDataHeader.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Sound.h"
#include "vessik_model/VessikParameterIds.h"

#include <algorithm>

namespace Vessik
{
namespace
{
int nn (int v) { return std::max (0, v); }
// Gives a valid track for any input: null becomes 0 and an index outside the range is moved to its
// nearest end.
int trackOf (Sound* s) { return s != nullptr ? juce::jlimit (0, VessikAudioProcessor::numTracks - 1, s->getTrackIndex()) : 0; }
} // namespace

//==============================================================================
SoundNamePanel::ShowSoundsButton::ShowSoundsButton (VessikAudioProcessor& p, int track, juce::Label& editor)
    : juce::Button ("Show Sounds"), processor (p), trackIndex (track), nameEditor (editor)
{
}

void SoundNamePanel::ShowSoundsButton::clicked()
{
    auto& library = processor.getVessikInterface().getSoundLibrary();
    std::vector<SoundLibrary::Entry> listing;
    {
        // The entries are copied so that the library lock is released before the menu opens;
        // holding it while the user chooses would block others that need the library.
        const juce::ScopedLock sl (library.lock);
        listing = library.getEntries();
    }
    auto menu = buildNamedSoundsMenu (listing);
    runLibraryMenu (processor, trackIndex, menu, nameEditor, *this);
}

void SoundNamePanel::ShowSoundsButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    const auto white = juce::Colours::white;
    // Without the mouse over it, the arrow is drawn at five sevenths of white, 255 * 5 / 7 = 182
    // per channel.
    g.setColour (isMouseOverButton ? white
                                   : juce::Colour ((juce::uint8) (white.getRed() * 5 / 7), (juce::uint8) (white.getGreen() * 5 / 7),
                                                   (juce::uint8) (white.getBlue() * 5 / 7), white.getAlpha()));
    g.setFont (getFontAwesome (13.0f));
    // Centres a 20 pixel square, then the 8 pixel glyph inside it: (20 - 8) / 2 is the 6 added.
    const int x = (getWidth() - 20) / 2 + 6, y = (getHeight() - 20) / 2 + 6;
    // The toggle state is on while runLibraryMenu has the menu open, so the glyph stays switched
    // after the mouse is released.
    const bool pressed = isButtonDown || getToggleState();
    g.drawText (juce::String::charToString ((juce::juce_wchar) (pressed ? 0xf106 : 0xf107)), x, y, 8, 8, juce::Justification::centred,
                false);
}

//==============================================================================
SoundNamePanel::SoundNamePanel (VessikAudioProcessor& p, Sound* s)
    : MachineDataObject::Listener<juce::String, MachineDataObject> (&p, s, {}),
      processor (p),
      sound (s),
      trackIndex (trackOf (s)),
      tagPanel (p, trackOf (s)),
      showSoundsButton (p, trackOf (s), nameEditor)
{
    nameEditor.setBorderSize (juce::BorderSize<int> (4));
    nameEditor.setTooltip ("Change the name of your sound. ENTER to confirm, ESC to cancel.");
    nameEditor.addListener (this);
    addAndMakeVisible (nameEditor);
    for (auto* b : { &loadButton, &saveButton, &reloadButton, &clearButton })
    {
        b->setWantsKeyboardFocus (false);
        b->addListener (this);
        addAndMakeVisible (b);
    }
    tagsLabel.setOpaque (true);
    tagsLabel.setColour (SmallLabel::backgroundColourId, juce::Colour (0xff1e1e1e));
    addAndMakeVisible (tagsLabel);
    addAndMakeVisible (showSoundsButton);

    tagPanel.addChangeListener (this);
    juce::String name;
    // The first name is set silently, since a notification would come back through
    // labelTextChanged as if the user had typed it.
    if (s != nullptr && s->getStringValue (Sound_Name, name))
        nameEditor.setText (name, juce::dontSendNotification);
    addIds ({ Sound_Name, Sound_Tags });
}

SoundNamePanel::~SoundNamePanel()
{
    tagPanel.removeChangeListener (this);
    for (auto* b : { &loadButton, &saveButton, &reloadButton, &clearButton })
        b->removeListener (this);
    nameEditor.removeListener (this);
}

void SoundNamePanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, juce::String text)
{
    if (id != Sound_Name)
        return;
    nameEditor.setText (text, juce::dontSendNotification);
}

void SoundNamePanel::labelTextChanged (juce::Label* label)
{
    if (label == &nameEditor)
        setValue (Sound_Name, nameEditor.getText());
}

void SoundNamePanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &tagPanel)
        return;
    // The order of soundTagNames gives the mask its meaning, so the same list must be used
    // wherever the mask is turned into names.
    const auto names = tagMaskToNames (tagPanel.getTagMask(), soundTagNames());
    tagsLabel.setText (names.isEmpty() ? juce::String ("No tags.") : names.joinIntoString (", "), juce::sendNotification);
}

// Does nothing when the sound, its interface or the transmitter is absent. A sequence number is
// drawn only once a transmitter is known, so none is used up for a command that is not sent.
void SoundNamePanel::sendSoundCommand (uint8_t command)
{
    auto* model = sound != nullptr ? sound->getInterface() : nullptr;
    if (model == nullptr)
        return;
    if (auto* transmitter = model->getTransmitter())
        transmitter->sendCommand (model->nextSequenceNumber(), command, TlAsync::dtTrackSound, (uint16_t) trackIndex);
}

void SoundNamePanel::buttonClicked (juce::Button* b)
{
    if (b == &reloadButton)
        sendSoundCommand (TlAsync::cmdReload);
    else if (b == &clearButton)
        sendSoundCommand (TlAsync::cmdClear);
    else if (b == &saveButton)
        showSavePanel();
    else if (b == &loadButton)
    {
        auto& library = processor.getVessikInterface().getSoundLibrary();
        std::vector<SoundLibrary::Entry> listing;
        {
            const juce::ScopedLock sl (library.lock);
            listing = library.getEntries();
        }
        auto menu = buildLoadMenu (listing);
        // The load button is both the menu's anchor and the button kept toggled; ShowSoundsButton
        // anchors its menu to the name editor instead.
        runLibraryMenu (processor, trackIndex, menu, loadButton, loadButton);
    }
}

juce::PopupMenu SoundNamePanel::buildLoadMenu (const std::vector<SoundLibrary::Entry>& listing)
{
    return SoundSaving::buildBankMenu (listing, VessikInterface::numLibraryBanks);
}

// Differs from buildLoadMenu only in the last flag. Items of both menus are read by
// runLibraryMenu, so their numbering must stay the same.
juce::PopupMenu SoundNamePanel::buildNamedSoundsMenu (const std::vector<SoundLibrary::Entry>& listing)
{
    return SoundSaving::buildBankMenu (listing, VessikInterface::numLibraryBanks, true);
}

void SoundNamePanel::runLibraryMenu (VessikAudioProcessor& p, int track, juce::PopupMenu& menu, juce::Component& target,
                                     juce::Button& button)
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&target)
                             .withTargetScreenArea (target.getScreenBounds())
                             .withMinimumWidth (target.getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (28);
    // The menu runs modally, so the button or the processor can be deleted before runMenu returns.
    // Both are watched from here and tested before they are used again.
    juce::Component::SafePointer<juce::Button> safe (&button);
    juce::WeakReference<VessikAudioProcessor> weak (&p);
    button.setToggleState (true, juce::dontSendNotification);
    const int chosen = runMenu (menu, options);
    if (safe != nullptr)
        safe->setToggleState (false, juce::dontSendNotification);
    // Zero means that the menu was dismissed, so items count from 1: item 1 loads library position
    // 0. The limit below keeps larger numbers within the last position.
    if (chosen <= 0 || weak.get() == nullptr)
        return;
    auto& library = p.getVessikInterface().getSoundLibrary();
    if (library.libraryInterface != nullptr)
        library.libraryInterface->loadLibrarySoundToTrack (track, juce::jlimit (0, VessikInterface::numLibraryPositions - 1, chosen - 1));
}

juce::ModalComponentManager::Callback* SoundNamePanel::showSavePanel()
{
    auto panel = std::make_unique<TagPanel> (processor, trackIndex);
    juce::Component* parent = findParentComponentOfClass<MainContentBase>();
    juce::Rectangle<int> area;
    if (parent != nullptr)
        area = getBoundsInMainContentComponent (&saveButton);
    else
    {
        // A page with no main content around it (alone in a window): over its top-level component.
        parent = getTopLevelComponent();
        // Converts the button's rectangle into the parent's coordinates, in which the callout box
        // is placed.
        area = parent->getLocalArea (&saveButton, saveButton.getLocalBounds());
    }
    // JUCE's modal manager takes ownership of the callback in enterModalState and deletes it when
    // the modal state ends. The callout lives inside the callback, so the last argument is false
    // to stop JUCE from deleting it separately. The returned pointer is therefore not the caller's
    // to delete.
    auto* callback = new CustomCallOutBoxCallback (std::move (panel), area, parent);
    callback->callout.setVisible (true);
    callback->callout.enterModalState (true, callback, false);
    callback->startTimer (200);
    return callback;
}

void SoundNamePanel::resized()
{
    const int W = nn (getWidth() - 16), H = nn (getHeight() - 16);
    nameEditor.setBounds (8, 8, W, std::min (H, 28));
    const int rowY = 8 + 28 + 4, rowH = 24;
    // Places the buttons from the right edge in steps of 65. At width 300, W is 284: clear spans
    // 229 to 292, reload 164 to 225, save 99 to 160 and load 32 to 95, with gaps of 4.
    int cell = 8 + W - 65;
    clearButton.setBounds (cell + 2, rowY, 63, rowH);
    cell -= 65;
    reloadButton.setBounds (cell + 2, rowY, 61, rowH);
    cell -= 65;
    saveButton.setBounds (cell + 2, rowY, 61, rowH);
    cell -= 65;
    loadButton.setBounds (cell, rowY, 63, rowH);
    const int tagsY = rowY + rowH + 5;
    // The tags fill what is left below the buttons: at height 100 the label starts at 69 and is 20
    // high. It shrinks to 0 in a lower panel.
    tagsLabel.setBounds (12, tagsY, nn (W - 4), nn (8 + H - 3 - tagsY));
    showSoundsButton.setBounds (0, 0, 0, 0);
}
} // namespace Vessik
