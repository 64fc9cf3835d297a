/*
 * Shows a modulation destination as a button and lets the user pick another from a grouped popup.
 * A static table lists the destinations per group and track kind, and a bit mask chosen by index
 * decides which groups a box offers. A press on the box posts showMenu, the derived class names
 * the object that translates between ids and destination numbers, and runPopup builds the menu and
 * reports the choice. The chosen number is stored times 256, and onDataChanged shifts it back down
 * to find the name.
 */
#include "gui_vessik/DestinationBox.h"

#include "gui_machine/MenuRunner.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
// Takes pointers so that the list itself copies no identifiers; the copies are made once, into the
// returned vector.
std::vector<juce::Identifier> ids (std::initializer_list<const juce::Identifier*> list)
{
    std::vector<juce::Identifier> out;
    for (const auto* id : list)
        out.push_back (*id);
    return out;
}

// Gives both oscillator groups the same entry order, which is also the order of their submenus.
std::vector<juce::Identifier> oscillator (const juce::Identifier& pitchMod, const juce::Identifier& freqMod, const juce::Identifier& detune,
                                          const juce::Identifier& keytrack, const juce::Identifier& level, const juce::Identifier& waveform,
                                          const juce::Identifier& sub, const juce::Identifier& pulseWidth, const juce::Identifier& pwmSpeed,
                                          const juce::Identifier& pwmDepth)
{
    return { pitchMod, freqMod, detune, keytrack, level, waveform, sub, pulseWidth, pwmSpeed, pwmDepth };
}

// Builds the table in menu order. The members of an entry are the mask bit, the title and then the
// ids for sound, FX and CV tracks. An empty list means that the group has nothing to offer on that
// kind of track.
std::vector<DestinationGroup> makeGroups()
{
    std::vector<DestinationGroup> g;
    g.push_back ({ 0x1,
                   "Osc 1",
                   oscillator (Sound_Osc1PitchMod, Sound_Osc1FreqMod, Sound_Osc1Detune, Sound_Osc1Keytrack, Sound_Osc1Level,
                               Sound_Osc1Waveform, Sound_Osc1SubOscillator, Sound_Osc1PulseWidth, Sound_Osc1PwmSpeed, Sound_Osc1PwmDepth),
                   {},
                   {} });
    g.push_back ({ 0x2,
                   "Osc 2",
                   oscillator (Sound_Osc2PitchMod, Sound_Osc2FreqMod, Sound_Osc2Detune, Sound_Osc2Keytrack, Sound_Osc2Level,
                               Sound_Osc2Waveform, Sound_Osc2SubOscillator, Sound_Osc2PulseWidth, Sound_Osc2PwmSpeed, Sound_Osc2PwmDepth),
                   {},
                   {} });
    g.push_back (
        { 0x4,
          "Osc",
          ids ({ &Sound_Osc12PitchMod, &Sound_Osc12FreqMod, &Sound_Osc1Am, &Sound_OscSyncMode, &Sound_OscSyncAmount, &Sound_OscBendDepth,
                 &Sound_OscSlideTime, &Sound_Osc2Am, &Sound_OscVibratoFade, &Sound_OscVibratoSpeed, &Sound_OscVibratoDepth }),
          {},
          {} });
    g.push_back ({ 0x8, "Noise", ids ({ &Sound_NoiseSampleAndHold, &Sound_NoiseColor, &Sound_NoiseFade, &Sound_NoiseLevel }), {}, {} });
    g.push_back (
        { 0x10,
          "Amp",
          ids ({ &Sound_EnvAmpAttack, &Sound_EnvAmpDecay, &Sound_EnvAmpSustain, &Sound_EnvAmpRelease, &Sound_EnvAmpShape,
                 &Sound_FxChorusSend, &Sound_FxDelaySend, &Sound_FxReverbSend, &Sound_AmpPan, &Sound_AmpVolume, &Sound_AccentLevel }),
          {},
          {} });
    g.push_back ({ 0x20,
                   "Env Filter",
                   ids ({ &Sound_EnvFilterAttack, &Sound_EnvFilterDecay, &Sound_EnvFilterSustain, &Sound_EnvFilterRelease,
                          &Sound_EnvFilterShape, &Sound_EnvFilterDepth1, &Sound_EnvFilterDepth2 }),
                   {},
                   ids ({ &CV_Env1Attack, &CV_Env1Decay, &CV_Env1Sustain, &CV_Env1Release, &CV_Env1Shape, &CV_Env1GateLength,
                          &CV_Env1Depth1, &CV_Env1Depth2 }) });
    g.push_back ({ 0x40,
                   "Env User",
                   ids ({ &Sound_Env2Attack, &Sound_Env2Decay, &Sound_Env2Sustain, &Sound_Env2Release, &Sound_Env2Shape, &Sound_Env2Depth1,
                          &Sound_Env2Depth2 }),
                   {},
                   ids ({ &CV_Env2Attack, &CV_Env2Decay, &CV_Env2Sustain, &CV_Env2Release, &CV_Env2Shape, &CV_Env2GateLength,
                          &CV_Env2Depth1, &CV_Env2Depth2 }) });
    g.push_back ({ 0x80,
                   "Filter",
                   ids ({ &Sound_Filter1Frequency, &Sound_Filter1Resonance, &Sound_FilterOverdrive, &Sound_Filter1EnvDepth,
                          &Sound_Filter2Frequency, &Sound_Filter2Resonance, &Sound_Filter2EnvDepth, &Sound_Filter12Frequency }),
                   {},
                   {} });
    g.push_back ({ 0x100, "LFO 1",
                   ids ({ &Sound_Lfo1Speed, &Sound_Lfo1Mult, &Sound_Lfo1Fade, &Sound_Lfo1Start, &Sound_Lfo1Depth1, &Sound_Lfo1Depth2 }),
                   ids ({ &FX_Lfo1Speed, &FX_Lfo1Mult, &FX_Lfo1Fade, &FX_Lfo1Start, &FX_Lfo1Depth1, &FX_Lfo1Depth2 }),
                   ids ({ &CV_Lfo1Speed, &CV_Lfo1Mult, &CV_Lfo1Fade, &CV_Lfo1Start, &CV_Lfo1Trig, &CV_Lfo1Waveform, &CV_Lfo1Depth1,
                          &CV_Lfo1Depth2 }) });
    g.push_back ({ 0x200, "LFO 2",
                   ids ({ &Sound_Lfo2Speed, &Sound_Lfo2Mult, &Sound_Lfo2Fade, &Sound_Lfo2Start, &Sound_Lfo2Depth1, &Sound_Lfo2Depth2 }),
                   ids ({ &FX_Lfo2Speed, &FX_Lfo2Mult, &FX_Lfo2Fade, &FX_Lfo2Start, &FX_Lfo2Depth1, &FX_Lfo2Depth2 }),
                   ids ({ &CV_Lfo2Speed, &CV_Lfo2Mult, &CV_Lfo2Fade, &CV_Lfo2Start, &CV_Lfo2Trig, &CV_Lfo2Waveform, &CV_Lfo2Depth1,
                          &CV_Lfo2Depth2 }) });
    // Filled only for the FX track. A mask that lets this bit through for another track yields a
    // submenu with no entries.
    g.push_back ({ 0x400,
                   "External",
                   {},
                   ids ({ &FX_ExtIn1ChorusSend, &FX_ExtIn1DelaySend, &FX_ExtIn1ReverbSend, &FX_ExtIn1Pan, &FX_ExtIn1Lev,
                          &FX_ExtIn2ChorusSend, &FX_ExtIn2DelaySend, &FX_ExtIn2ReverbSend, &FX_ExtIn2Pan, &FX_ExtIn2Lev }),
                   {} });
    g.push_back ({ 0x800,
                   "Chorus",
                   {},
                   ids ({ &FX_ChorusPreDelay, &FX_ChorusSpeed, &FX_ChorusDepth, &FX_ChorusWidth, &FX_ChorusFeedback, &FX_ChorusHpFilter,
                          &FX_ChorusLpFilter, &FX_ChorusDelaySend, &FX_ChorusReverbSend, &FX_ChorusSendLevel }),
                   {} });
    g.push_back ({ 0x1000,
                   "Delay",
                   {},
                   ids ({ &FX_DelayTime, &FX_DelayMode, &FX_DelayWidth, &FX_DelayFeedback, &FX_DelayHpFilter, &FX_DelayLpFilter,
                          &FX_DelayOverdrive, &FX_DelayReverbSend, &FX_DelaySendLevel }),
                   {} });
    g.push_back ({ 0x2000,
                   "Reverb",
                   {},
                   ids ({ &FX_ReverbPreDelay, &FX_ReverbDecayTime, &FX_ReverbShelvingFrequency, &FX_ReverbShelvingGain, &FX_ReverbHpFilter,
                          &FX_ReverbLpFilter, &FX_ReverbSendlevel }),
                   {} });
    // The four CV groups share bit 0x4000, so a mask shows or hides them together.
    g.push_back ({ 0x4000,
                   "CV A",
                   {},
                   {},
                   ids ({ &CV_CvCoarse1, &CV_CvFine1, &CV_CvValue1, &CV_CvClock1, &CV_CvSource1, &CV_BendDepth1, &CV_NoteSlidetime1 }) });
    g.push_back ({ 0x4000,
                   "CV B",
                   {},
                   {},
                   ids ({ &CV_CvCoarse2, &CV_CvFine2, &CV_CvValue2, &CV_CvClock2, &CV_CvSource2, &CV_BendDepth2, &CV_NoteSlidetime2 }) });
    g.push_back ({ 0x4000,
                   "CV C",
                   {},
                   {},
                   ids ({ &CV_CvCoarse3, &CV_CvFine3, &CV_CvValue3, &CV_CvClock3, &CV_CvSource3, &CV_BendDepth3, &CV_NoteSlidetime3 }) });
    g.push_back ({ 0x4000,
                   "CV D",
                   {},
                   {},
                   ids ({ &CV_CvCoarse4, &CV_CvFine4, &CV_CvValue4, &CV_CvClock4, &CV_CvSource4, &CV_BendDepth4, &CV_NoteSlidetime4 }) });
    // Has no title because runPopup skips this bit and adds its own None item at the top level.
    g.push_back ({ 0x8000, "", { Sound_None }, { FX_None }, { CV_None } });
    return g;
}

// One mask per index, an OR of the group bits in makeGroups. 0xBF is 0x80 + 0x3F, which gives both
// oscillators, Osc, Noise, Amp, Env Filter and Filter but not Env User. 0x3C00 gives External,
// Chorus, Delay and Reverb. A new group needs a bit of its own and must be added to each mask that
// should offer it.
constexpr int groupSetMasks[numDestinationGroupSets] = { 0xBF,   0x1FF,  0x9F,   0x1BF,  0x3FF,  0x3C00, 0x3D00,
                                                         0x3F00, 0x4020, 0x4160, 0x4000, 0x4120, 0x4360 };
constexpr int noneBit = 0x8000;
constexpr int dragRepeatMs = 300;
// Entries the lookup object does not hold: shown greyed under numbers no destination reaches, since
// item 0 is the popup's "dismissed".
constexpr int firstUnheldItem = 100000;
} // namespace

// Track 4 selects the FX ids and track 5 the CV ids. Any other number, negative ones included,
// falls through to the sound ids.
const std::vector<juce::Identifier>& DestinationGroup::forTrack (int track) const
{
    if (track == 4)
        return fx;
    if (track == 5)
        return cv;
    return sound;
}

const std::vector<DestinationGroup>& destinationGroups()
{
    // Built on the first call and kept, so references to the groups stay valid afterwards. C++
    // makes this initialisation happen once even if threads race for it.
    static const std::vector<DestinationGroup> groups = makeGroups();
    return groups;
}

// An index out of range gives mask 0, which matches no group and leaves None as the only item in
// the popup.
int destinationGroupMask (int index) { return index >= 0 && index < numDestinationGroupSets ? groupSetMasks[index] : 0; }

// Uses the same track numbers as forTrack; the two have to agree, or None would be looked up among
// the wrong kind of destinations.
const juce::Identifier& noneIdForTrack (int track)
{
    if (track == 4)
        return FX_None;
    if (track == 5)
        return CV_None;
    return Sound_None;
}

// The base listener starts with no ids and the one id is registered in the body, by the same
// addIds call that setParameterId uses.
template <typename Obj>
DestinationBoxBase<Obj>::DestinationBoxBase (VessikAudioProcessor& processor, Obj* object, const juce::Identifier& id)
    : DataListener<Obj> (&processor, object, {}), parameterId (id)
{
    addAndMakeVisible (button);
    // Lets presses fall through the button to the box, since mouseDown accepts only events whose
    // component is the box itself.
    button.setInterceptsMouseClicks (false, false);
    button.setButtonText ("None");
    this->addIds ({ id });
}

template <typename Obj>
DestinationBoxBase<Obj>::~DestinationBoxBase() = default;

template <typename Obj>
void DestinationBoxBase<Obj>::setParameterId (const juce::Identifier& id)
{
    // The old id is dropped before the new one is added, otherwise the box would go on reacting to
    // both parameters.
    this->clearIds();
    parameterId.set (id);
    this->addIds ({ id });
}

template <typename Obj>
void DestinationBoxBase<Obj>::resized()
{
    button.setBounds (getLocalBounds());
}

// Opens the menu on a press that is not a right click. menuActive blocks a second menu from the
// moment one is posted until runPopup clears the flag.
template <typename Obj>
void DestinationBoxBase<Obj>::mouseDown (const juce::MouseEvent& e)
{
    beginDragAutoRepeat (dragRepeatMs);
    if (!isEnabled())
        return;
    if (e.mods.isRightButtonDown() || e.eventComponent != this || menuActive)
        return;
    menuActive = true;
    button.setOpen (true);
    button.repaint();
    // Posted instead of called, so the press is finished and the button can be redrawn open before
    // the menu takes over. The box may be deleted before the message runs, hence the SafePointer.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<DestinationBoxBase<Obj>> (this)]
        {
            if (safe != nullptr)
                safe->showMenu();
        });
}

// Shows the menu and handles None itself; any other held destination goes to chosen as its number.
// Returns false if the box was deleted while the menu was open, and the caller must then not touch
// its members. Returns true in the other cases, even when nothing was picked.
template <typename Obj>
bool DestinationBoxBase<Obj>::runPopup (const MachineDataObject& lookup, const std::function<void (int)>& chosen)
{
    // -1 stands for "not held" and cannot equal a picked number, because those start at 0.
    int noneNumber = -1;
    if (!lookup.getModulationDestination (noneIdForTrack (targetTrack), noneNumber))
        noneNumber = -1;
    int value = 0;
    // A copy taken before the menu opens, so choosing None writes to the parameter the menu was
    // opened for.
    const auto id = parameterId.get();
    if (this->dataObject == nullptr || !this->dataObject->getValue (id, value))
        value = 0;
    // The destination number sits above the low byte: stored 3072 gives 12.
    const int current = value >> 8;

    int nextUnheld = firstUnheldItem;
    // Item ids are the number plus one, so destination 0 does not collide with the popup's 0 for
    // "dismissed". A number of -1 would give 0 and therefore also takes an id from the unheld
    // range, which counts up from 100000 to keep the ids distinct.
    auto itemFor = [&nextUnheld] (bool held, int number) { return held && number + 1 != 0 ? number + 1 : nextUnheld++; };

    juce::PopupMenu popup;
    const bool noneHeld = noneNumber >= 0;
    popup.addItem (itemFor (noneHeld, noneNumber), "None", noneHeld, noneHeld && noneNumber == current);

    const int mask = destinationGroupMask (categoryMaskIndex);
    for (const auto& group : destinationGroups())
    {
        // The bit for None is skipped whatever the mask says, as its item has already been added
        // above.
        if (group.bit == noneBit || (mask & group.bit) == 0)
            continue;
        juce::PopupMenu sub;
        bool anyTicked = false;
        for (const auto& entry : group.forTrack (targetTrack))
        {
            int number = 0;
            const bool held = lookup.getModulationDestination (entry, number);
            const bool ticked = held && number == current;
            // Carried up to the group's own item, so the closed submenu already shows where the
            // current destination is.
            anyTicked = anyTicked || ticked;
            sub.addItem (itemFor (held, number), lookup.getDisplayName (entry), held, ticked);
        }
        // Added as an item: the framework's addSubMenu greys a submenu without entries.
        juce::PopupMenu::Item item (group.title);
        item.subMenu = std::make_unique<juce::PopupMenu> (std::move (sub));
        item.isEnabled = true;
        item.isTicked = anyTicked;
        popup.addItem (std::move (item));
    }

    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (&button)
                       .withMinimumWidth (button.getWidth())
                       .withMaximumNumColumns (1)
                       .withStandardItemHeight (button.getHeight())
                       .withItemThatMustBeVisible (current + 1);
    // The box can be deleted while runMenu waits for a choice, so nothing of it may be read before
    // this pointer has been checked.
    juce::Component::SafePointer<juce::Component> safe (this);
    const int result = runMenu (popup, options);
    if (safe == nullptr)
        return false;
    // Done before the result is looked at, so that a dismissed menu also closes the button and
    // allows the next press.
    if (menuActive)
    {
        menuActive = false;
        button.setOpen (false);
        juce::PopupMenu::dismissAllActiveMenus();
    }
    // 0 is a dismissed menu, and ids from 100000 up belong to greyed entries. Nothing is stored,
    // but the box still exists.
    if (result == 0 || result >= firstUnheldItem)
        return true;
    // Undoes the plus one from itemFor: item 13 is destination 12, which is stored as 12 * 256 =
    // 3072.
    const int number = result - 1;
    if (number == noneNumber)
        this->setValue (id, noneNumber * 256);
    else
        chosen (number);
    return true;
}

// The template's members are defined in this source file, so each object type has to be
// instantiated here. A box for a further type would not link without its own line.
template class DestinationBoxBase<MachineDataObject>;
template class DestinationBoxBase<Kit>;

// For a parameter whose own object also knows the destinations, so one object serves as both
// storage and lookup.
DestinationBox::DestinationBox (VessikAudioProcessor& processor, MachineDataObject* object, const juce::Identifier& id)
    : DestinationBoxBase<MachineDataObject> (processor, object, id)
{
}

// The low byte is ignored. A number the object doesn't know leaves the old text standing.
void DestinationBox::onDataChanged (MachineDataObject*, const juce::Identifier&, int value)
{
    if (dataObject == nullptr)
        return;
    const auto id = dataObject->findIdByModulationDestination (value >> 8);
    if (!id.isNull())
        button.setButtonText (dataObject->getDisplayName (id));
}

void DestinationBox::showMenu()
{
    if (dataObject == nullptr)
        return;
    auto& lookup = *dataObject;
    // The lambda uses this without a check because runPopup calls it only after finding the box
    // alive. Nothing after the call touches the box, so the result can be ignored.
    runPopup (lookup,
              [this, &lookup] (int number)
              {
                  const auto id = lookup.findIdByModulationDestination (number);
                  if (id.isNull())
                      return;
                  button.setButtonText (lookup.getDisplayName (id));
                  setValue (parameterId.get(), number * 256);
              });
}

// For a parameter stored in the kit whose destinations belong to one of its tracks. Listens to
// Sound_Lfo1Dest1 until setParameterId replaces it. kitToUse must not be null, since it is bound
// to a reference.
PerformanceDestinationBox::PerformanceDestinationBox (VessikAudioProcessor& processor, Kit* kitToUse, int maskIndex, int track)
    : DestinationBoxBase<Kit> (processor, kitToUse, Sound_Lfo1Dest1), kit (*kitToUse)
{
    categoryMaskIndex = maskIndex;
    targetTrack = track;
}

// Picks the object whose destination numbers apply: FX for track 4, CV for track 5, otherwise a
// sound. The limit keeps an odd track number from indexing outside the kit's sounds.
MachineDataObject& PerformanceDestinationBox::targetObject() const
{
    if (targetTrack == 4)
        return kit.getFx();
    if (targetTrack == 5)
        return kit.getCv();
    return kit.getSound (juce::jlimit (0, numSoundTracks - 1, targetTrack));
}

void PerformanceDestinationBox::onDataChanged (Kit*, const juce::Identifier&, int value)
{
    // Remembered so that refresh can look up the name again without a new data change, for example
    // after targetTrack has changed.
    currentDestination = value >> 8;
    refresh();
}

void PerformanceDestinationBox::refresh()
{
    const auto& lookup = targetObject();
    const auto id = lookup.findIdByModulationDestination (currentDestination);
    if (!id.isNull())
        button.setButtonText (lookup.getDisplayName (id));
}

void PerformanceDestinationBox::showMenu()
{
    auto& lookup = targetObject();
    const bool alive = runPopup (lookup,
                                 [this, &lookup] (int number)
                                 {
                                     // Set along with the text, so that a later refresh starts
                                     // from the picked destination.
                                     currentDestination = number;
                                     const auto id = lookup.findIdByModulationDestination (number);
                                     if (id.isNull())
                                         return;
                                     button.setButtonText (lookup.getDisplayName (id));
                                     setValue (parameterId.get(), number * 256);
                                 });
    // False means that the box was deleted while its menu was open, and repaint would then run on
    // a dead object.
    if (alive)
        repaint();
}
} // namespace Vessik
