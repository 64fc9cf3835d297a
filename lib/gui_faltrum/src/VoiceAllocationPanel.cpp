/*
 * Lets the user edit how one track of the kit shares out voices, and shows which voices are
 * sounding. Control changes are written to the kit, or to the settings when a track button is
 * clicked; the onDataChanged callbacks carry stored values back into the controls without
 * notification, so a refresh is not written back. The shared state is activeTrack, which selects
 * the per-track ids used for reading and writing. setParameterIds must run after construction,
 * because the constructor registers no ids. A timer polls the processor's voice masks and drives
 * the viewer and the knob highlight.
 */
#include "gui_faltrum/VoiceAllocationPanel.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

namespace Faltrum
{
namespace
{
// Passed to decayHighlight on each timer tick. Thirty steps add up to the 1.0 that
// knobValueChanged sets, which is about one second at 33 ms per tick.
constexpr float highlightStep = 1.0f / 30.0f;
constexpr int lockedVoicesFlags = 8;
// Sizes both the track button and the steal button tables, and buttonClicked walks both lists with
// one index, so the two sets must keep the same length.
constexpr int numTrackButtons = 4;

const char* const trackTooltips[numTrackButtons] = {
    "Set Track 1 as the currently active track.",
    "Set Track 2 as the currently active track.",
    "Set Track 3 as the currently active track.",
    "Set Track 4 as the currently active track.",
};
// The position in this table is the value stored in the kit, for example 2 for "Low". Reordering
// the names would change the meaning of stored values, and the tooltips must stay in the same
// order.
const char* const stealNames[numTrackButtons] = { "Cycle", "Track", "Low", "High" };
const char* const stealTooltips[numTrackButtons] = {
    "The first played note is stolen first. Pattern wide parameter.",
    "Track priority. Notes played on track 1 has priority over notes played on track 2, 3, and 4. Track 2 notes over track 3, 4 "
    "Track 3 notes over track 4. Pattern wide parameter.",
    "Lowest note is stolen first. Pattern wide parameter.",
    "Highest note is stolen first. Pattern wide parameter.",
};

/** A box of fixed size centred in its column, 8 below the label or centred in a short column. */
juce::Rectangle<int> boxIn (juce::Rectangle<int> column, int width, int height)
{
    // Sizes shrink to the column, so a narrow panel never gives a box wider or taller than its
    // space. A 28 high box in a 44 high column sits at 8 and leaves 8 below; in a 30 high column
    // it is centred at 1.
    const int w = juce::jmin (width, column.getWidth()), h = juce::jmin (height, column.getHeight());
    const int x = column.getX() + (column.getWidth() - w) / 2;
    const int y = column.getHeight() >= 44 ? column.getY() + 8 : column.getY() + (column.getHeight() - h) / 2;
    return { x, y, w, h };
}
} // namespace

//==============================================================================
VoiceAllocationPanel::ActiveVoiceViewer::ActiveVoiceViewer() { setOpaque (true); }

// Bit v of the mask stands for voice v. Returns whether the mask changed; an equal mask skips the
// repaint, which matters because the timer calls this about 30 times a second.
bool VoiceAllocationPanel::ActiveVoiceViewer::setVoices (std::uint8_t mask)
{
    if (mask == voices)
        return false;
    voices = mask;
    repaint();
    return true;
}

// Divides the width into equal integer cells, leaving any remainder unused at the right. With
// eight voices and a width of 128 a cell is 16: idle voice 2 gets a 12 x 12 square at (34, 2), and
// the same voice active gets 14 x 14 at (33, 1), one pixel larger on each side.
juce::Rectangle<int> VoiceAllocationPanel::ActiveVoiceViewer::squareBounds (int voice, int width, bool active)
{
    const int u = juce::jmax (width, 0) / numVoices;
    const int q = juce::jmax (u - 4, 0);
    const int x = voice * u;
    return active ? juce::Rectangle<int> (x + 1, 1, q + 2, q + 2) : juce::Rectangle<int> (x + 2, 2, q, q);
}

void VoiceAllocationPanel::ActiveVoiceViewer::paint (juce::Graphics& g)
{
    // The component is declared opaque, so paint has to cover its whole area before drawing the
    // squares.
    g.fillAll (juce::Colour (backgroundColour));
    g.setColour (juce::Colours::white);
    for (int v = 0; v < numVoices; ++v)
    {
        const bool active = (voices & (1u << v)) != 0;
        const auto square = squareBounds (v, getWidth(), active);
        if (active)
            g.fillRect (square);
        else
            g.drawRect (square, 1);
    }
}

//==============================================================================
VoiceAllocationPanel::VoiceAllocationPanel (FaltrumAudioProcessor& p)
    : MachineDataObject::Listener<int, Kit> (&p, &p.getKit(), {}),
      MachineDataObject::Listener<int, Settings> (&p, &p.getSettings(), {}),
      kit (&p.getKit()),
      settings (&p.getSettings()),
      menu (&p.getKit(), lockedVoicesFlags, 0),
      processor (&p),
      layer (p)
{
    addAndMakeVisible (spread);
    spread.referToValue (p.getPreferences().getSliderMouseWheelValue());
    spread.setTooltip ("Adds pan and detune to the unison voices.");
    // The cast names which of the panel's listener bases is registered; the destructor uses the
    // same cast to remove it.
    spread.addListener (static_cast<BaseKnob::Listener*> (this));

    for (auto* label : { &spreadLabel, &lockedLabel, &unisonLabel, &layerLabel })
    {
        addAndMakeVisible (*label);
        label->setJustificationType (juce::Justification::centredTop);
    }

    addAndMakeVisible (lockedVoices);
    // Item ids are the stored count plus one, since JUCE reserves id 0 for no selection. "Dynamic"
    // is id 1 for a stored 0, and "3" is id 4.
    lockedVoices.addItem ("Dynamic", 1);
    for (int n = 1; n <= numVoices; ++n)
        lockedVoices.addItem (juce::String (n), n + 1);
    lockedVoices.addListener (this);
    lockedVoices.setTooltip ("Sets the number of voices (1-8) you want to lock to a specific track. A locked  voice cannot be used or "
                             "stolen by another track. If you lock voices to a track, the track cannot use more voices than the ones "
                             "that are locked to it.");
    addAndMakeVisible (unison);
    // Here the id equals the number of voices shown, while the kit stores one less: "OFF" is id 1
    // and stored as 0, "4" is id 4 and stored as 3.
    unison.addItem ("OFF", 1);
    for (int n = 2; n <= numVoices; ++n)
        unison.addItem (juce::String (n), n);
    unison.addListener (this);
    unison.setTooltip ("Gives the possibility to add several voices to play the same note. The parameter sets the number of voices that "
                       "plays for each note.");

    addAndMakeVisible (layer);
    static_cast<juce::Button&> (layer).setTooltip (
        "Makes it possible to trig two or more tracks with the same note from the sequencer or the keyboard. Tracks that are layered "
        "to the active track have filled circles.");

    for (int t = 0; t < numTrackButtons; ++t)
        trackButtons.push_back (std::make_unique<ActionButton> ("Track " + juce::String (t + 1), trackTooltips[t]));
    for (auto& b : trackButtons)
    {
        addAndMakeVisible (*b);
        // Radio groups work among siblings, and both button sets are children of this panel, so
        // they need different group ids to avoid switching each other off.
        b->setRadioGroupId (2);
        b->setClickingTogglesState (true);
        b->addListener (this);
    }
    for (int s = 0; s < numTrackButtons; ++s)
    {
        auto& b = *stealButtons.emplace_back (std::make_unique<ActionButton> (stealNames[s], stealTooltips[s]));
        addAndMakeVisible (b);
        b.setRadioGroupId (1);
        b.addListener (this);
    }

    addAndMakeVisible (voiceViewer);
    voiceViewer.setTooltip ("Shows which voices are currently active.");
    addAndMakeVisible (reuse);
    reuse.addListener (this);

    // Listening to nested children lets mouseDown see right clicks that land on the knob, which
    // would otherwise go to the knob alone.
    addMouseListener (this, true);
    startTimer (33);
}

VoiceAllocationPanel::~VoiceAllocationPanel()
{
    // The timer stops first, so no tick can reach controls that are being taken down. The
    // listeners are then removed while the controls still exist.
    stopTimer();
    removeMouseListener (this);
    spread.removeListener (static_cast<BaseKnob::Listener*> (this));
    lockedVoices.removeListener (this);
    unison.removeListener (this);
    for (auto& b : trackButtons)
        b->removeListener (this);
    for (auto& b : stealButtons)
        b->removeListener (this);
    reuse.removeListener (this);
}

// Resolves the ids, picks the starting track and registers for changes. The ids of all tracks are
// registered at once, so changing the active track needs no new registration; onDataChanged
// filters by activeTrack instead.
void VoiceAllocationPanel::setParameterIds()
{
    activeEditTrackId = Settings_ActiveEditTrack;
    voiceStealId = Kit_VoiceAllocationVoiceSteal;

    int current = 0;
    // A missing or negative setting falls back to 0, and the result is capped at the last track,
    // so activeTrack starts as a usable index.
    if (!settings->getValue (activeEditTrackId, current) || current < 0)
        current = 0;
    activeTrack = juce::jmin (trackOfSetting (current), numTracks - 1);
    layer.track = activeTrack;
    layer.setParameterId (getLayerId ((std::uint64_t) activeTrack));

    std::vector<juce::Identifier> kitIds;
    for (std::uint64_t t = 0; t < numTracks; ++t)
        for (const auto* id : { &getLayerId (t), &getUnisonId (t), &getUnisonSpreadId (t), &getLockedVoicesId (t), &getVoiceReuseId (t) })
            kitIds.push_back (*id);
    kitIds.push_back (voiceStealId);
    MachineDataObject::Listener<int, Kit>::addIds (kitIds);
    MachineDataObject::Listener<int, Settings>::addIds ({ activeEditTrackId });

    spread.setDoubleClickReturnValue (true, 32.0, juce::ModifierKeys::altModifier);
}

// An unreadable value gives 0, the same as "Dynamic". The count is returned unclamped, so callers
// that need a range limit it themselves.
int VoiceAllocationPanel::lockedVoicesOf (int track) const
{
    int k = 0;
    if (!kit->getValue (getLockedVoicesId ((std::uint64_t) track), k))
        return 0;
    return k;
}

// Gives the highest count the active track may lock: its own locked voices plus those no track has
// locked. With eight voices, locks of 3, 2, 0 and 0 and the first track active, 3 are free and the
// result is 6.
int VoiceAllocationPanel::lockableVoices() const
{
    // A count beyond the instrument's voices counts as all of them.
    int sum = 0;
    for (int t = 0; t < numTracks; ++t)
        sum += juce::jlimit (0, numVoices, lockedVoicesOf (t));
    const int own = juce::jlimit (0, numVoices, lockedVoicesOf (activeTrack));
    const int free = juce::jmax (0, numVoices - sum);
    // The instrument may report more than eight locked in all; the track's own count stays on offer.
    return juce::jmax (own, free + own);
}

// Shows each track's locked count in its button, such as "Track 2 (3)", or "Track 2 (D)" when the
// count is 0.
void VoiceAllocationPanel::rebuildTrackButtonTexts()
{
    for (int t = 0; t < numTrackButtons; ++t)
    {
        const int k = lockedVoicesOf (t);
        trackButtons[(std::size_t) t]->setButtonText ("Track " + juce::String (t + 1) + " (" +
                                                      (k == 0 ? juce::String ("D") : juce::String (k)) + ")");
    }
}

void VoiceAllocationPanel::rebuildLockedVoicesChoices()
{
    // No change message: the box only follows the data here, and one would write its selection back.
    lockedVoices.clear (juce::dontSendNotification);
    lockedVoices.addItem ("Dynamic", 1);
    const int n = lockableVoices();
    for (int i = 1; i <= n; ++i)
        lockedVoices.addItem (juce::String (i), i + 1);
    // The selection is limited as in lockableVoices, whose result is at least the track's own
    // count, so the selected id is in the list just built.
    lockedVoices.setSelectedId (juce::jlimit (0, numVoices, lockedVoicesOf (activeTrack)) + 1, juce::dontSendNotification);
}

// Moves the page to another track by loading its stored values into the controls. An index out of
// range is ignored, and a value that cannot be read leaves its control as it was. The index also
// addresses trackButtons, so numTracks must not exceed numTrackButtons.
void VoiceAllocationPanel::setActiveTrack (int track)
{
    if (track < 0 || track >= numTracks)
        return;
    // Set before the rebuild at the end, because rebuildLockedVoicesChoices and lockableVoices
    // read activeTrack rather than taking a track.
    activeTrack = track;
    const auto t = (std::uint64_t) track;
    layer.track = track;
    layer.setParameterId (getLayerId (t));

    int v = 0;
    if (kit->getValue (getLayerId (t), v))
        layer.setLayerMask (v);
    if (kit->getValue (getUnisonId (t), v))
        unison.setSelectedId (v + 1, juce::dontSendNotification);
    if (kit->getValue (getLockedVoicesId (t), v))
        lockedVoices.setSelectedId (v + 1, juce::dontSendNotification);
    if (kit->getValue (getUnisonSpreadId (t), v))
        spread.setKnobValue (v, juce::dontSendNotification);
    if (kit->getValue (getVoiceReuseId (t), v))
        reuse.setToggleState (v != 0, juce::dontSendNotification);
    // Turning one button on also turns off the others in its radio group.
    trackButtons[(std::size_t) track]->setToggleState (true, juce::dontSendNotification);

    rebuildTrackButtonTexts();
    rebuildLockedVoicesChoices();
}

void VoiceAllocationPanel::onDataChanged (Settings*, const juce::Identifier& id, int value)
{
    // The null test keeps an empty id from matching activeEditTrackId before setParameterIds has
    // assigned it.
    if (!id.isNull() && id == activeEditTrackId)
        setActiveTrack (trackOfSetting (value));
}

// Updates the one control that belongs to the changed id. Apart from locked voices and the steal
// mode, changes on inactive tracks match nothing here; setActiveTrack reads them from the kit when
// that track is chosen.
void VoiceAllocationPanel::onDataChanged (Kit*, const juce::Identifier& id, int value)
{
    if (id.isNull())
        return;
    const auto t = (std::uint64_t) activeTrack;
    if (id == getLayerId (t))
    {
        layer.track = activeTrack;
        layer.setLayerMask (value);
    }
    else if (id == getUnisonId (t))
        unison.setSelectedId (value + 1, juce::dontSendNotification);
    else if (id == getUnisonSpreadId (t))
        spread.setKnobValue (value, juce::dontSendNotification);
    else if (id == getVoiceReuseId (t))
        reuse.setToggleState (value != 0, juce::dontSendNotification);
    else if (id == voiceStealId)
    {
        // Values outside 0 to 3 have no button, so the current choice stays lit.
        if (juce::isPositiveAndBelow (value, numTrackButtons))
            stealButtons[(std::size_t) value]->setToggleState (true, juce::dontSendNotification);
    }
    else
    {
        // Any track's locked voices change the button texts and what the active track may still lock.
        for (std::uint64_t other = 0; other < numTracks; ++other)
            if (id == getLockedVoicesId (other))
            {
                // Both rebuilds read the counts from the kit again, so the value passed in is not
                // used.
                rebuildTrackButtonTexts();
                rebuildLockedVoicesChoices();
                return;
            }
    }
}

// The base has to be named because the panel inherits setValue from both the kit and the settings
// listener, and a plain call would be ambiguous.
void VoiceAllocationPanel::writeKit (const juce::Identifier& id, int value) { MachineDataObject::Listener<int, Kit>::setValue (id, value); }

void VoiceAllocationPanel::knobValueChanged (BaseKnob& knob, double x)
{
    if (&knob != &spread)
        return;
    spread.highlight = 1.0f;
    spread.repaint();
    // The cast drops the fraction, so 32.9 is stored as 32.
    writeKit (getUnisonSpreadId ((std::uint64_t) activeTrack), (int) x);
}

void VoiceAllocationPanel::comboBoxChanged (juce::ComboBox* box)
{
    const auto t = (std::uint64_t) activeTrack;
    // A box with nothing selected has nothing to write.
    if (box == nullptr || box->getSelectedId() <= 0)
        return;
    // Undoes the offset between item id and stored value: picking "4" writes 3, which
    // setActiveTrack and onDataChanged turn back into id 4.
    if (box == &unison)
        writeKit (getUnisonId (t), unison.getSelectedId() - 1);
    else if (box == &lockedVoices)
    {
        writeKit (getLockedVoicesId (t), lockedVoices.getSelectedId() - 1);
        // Runs after the write, since the texts are built from the counts in the kit.
        rebuildTrackButtonTexts();
    }
}

void VoiceAllocationPanel::buttonClicked (juce::Button* b)
{
    for (int i = 0; i < numTrackButtons; ++i)
    {
        if (b == stealButtons[(std::size_t) i].get())
        {
            // The button's index is the stored steal mode, matching the order of stealNames.
            writeKit (voiceStealId, i);
            return;
        }
        if (b == trackButtons[(std::size_t) i].get())
        {
            // The page follows once the settings report the new track.
            MachineDataObject::Listener<int, Settings>::setValue (activeEditTrackId, i * trackSettingStep);
            return;
        }
    }
    if (b == &reuse)
        writeKit (getVoiceReuseId ((std::uint64_t) activeTrack), reuse.getToggleState() ? 1 : 0);
}

void VoiceAllocationPanel::mouseDown (const juce::MouseEvent& e)
{
    // Presses on children arrive through the nested listener; one on the page itself is outside the knob.
    if (!e.mods.isRightButtonDown() || e.originalComponent == this)
        return;
    // The event position is relative to the child that was pressed, so it is converted to panel
    // coordinates before being compared with the knob's bounds.
    if (!spread.getBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;
    // The id is chosen before the menu opens, so the result goes to the track the menu was shown
    // for. Nothing is written when the menu returns no value.
    const auto& id = getUnisonSpreadId ((std::uint64_t) activeTrack);
    if (const auto d = menu.showForParameter (*kit, id))
        writeKit (id, *d);
}

void VoiceAllocationPanel::timerCallback()
{
    spread.decayHighlight (highlightStep);
    // Written byte by byte by the decoder thread; a torn mix of two records only shows for one tick.
    std::uint8_t mask = 0;
    // Merges the masks by OR, so a voice shows as active if any entry has its bit: 0x01 and 0x06
    // give 0x07, three filled squares. Relaxed loads are enough because the bytes are only
    // displayed and guard no other data.
    for (const auto& voices : processor->getRealtimeStates().activeVoices)
        mask |= voices.load (std::memory_order_relaxed);
    voiceViewer.setVoices (mask);
}

void VoiceAllocationPanel::resized()
{
    // Columns are cut from the left of this rectangle, so the order of the calls below is the
    // order on screen.
    auto area = getLocalBounds().reduced (8);

    // The track buttons, 2 x 2 in the left block.
    const auto block = area.removeFromLeft (132);
    const int buttonW = juce::jmin (64, block.getWidth()), buttonH = juce::jmin (33, block.getHeight());
    const int xs[] = { block.getX(), block.getRight() - buttonW };
    const int ys[] = { block.getY(), block.getBottom() - buttonH };
    // The remainder picks the column and the quotient the row, so track 3 (t = 2) lands at the
    // bottom left.
    for (int t = 0; t < numTrackButtons; ++t)
        trackButtons[(std::size_t) t]->setBounds (xs[t % 2], ys[t / 2], buttonW, buttonH);

    // Each call takes its column out of area by reference, puts the label in the top 20 pixels and
    // returns what is left below it.
    const auto labelled = [&area] (int width, SmallLabel& label)
    {
        auto column = area.removeFromLeft (width);
        label.setBounds (column.removeFromTop (20));
        return column;
    };
    lockedVoices.setBounds (boxIn (labelled (90, lockedLabel), 76, 28));
    unison.setBounds (boxIn (labelled (60, unisonLabel), 52, 28));
    const auto spreadColumn = labelled (80, spreadLabel);
    spread.setBounds (spreadColumn.withHeight (juce::jmin (58, spreadColumn.getHeight())));
    layer.setBounds (boxIn (labelled (80, layerLabel), 60, 28));

    // The rest: reuse on top, the steal buttons above the lower half, the viewer centred in it.
    auto rest = area;
    // The vertical position is in panel coordinates, not taken from rest. The button ends at 24,
    // and the area below starts at 28: the 8 border plus the 20 removed next.
    reuse.setBounds (rest.getX(), 5, rest.getWidth(), 19);
    rest.removeFromTop (20);
    const auto upper = rest.removeFromTop (rest.getHeight() / 2);
    const auto lower = rest;
    voiceViewer.setBounds (lower.withSizeKeepingCentre (juce::jmin (128, lower.getWidth()), juce::jmin (16, lower.getHeight())));
    const int stealH = juce::jmin (20, upper.getHeight());
    int x = upper.getX();
    for (auto& b : stealButtons)
    {
        // The width shrinks to what remains, and to 0 once x has passed the right edge. In 100
        // pixels the four widths are 36, 36, 20 and 0.
        const int w = juce::jlimit (0, 36, upper.getRight() - x);
        b->setBounds (x, lower.getY() - stealH, w, stealH);
        x += w + 4;
    }
}

} // namespace Faltrum
