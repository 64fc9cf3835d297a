/*
 * Shows and edits the kit's levels as a row of strips. A track strip's values are spread over the
 * kit, the settings and the sound, so it keeps one small listener on each object, and all three
 * feed a single onDataChanged that works from the identifier. User edits take the other way,
 * through sliderValueChanged and buttonClicked. The effects strip has only a level, so it listens
 * to the kit alone. Identifiers are bound after construction through setParameterIds and
 * setParameterId.
 */
#pragma once

#include "gui_machine/Labels.h"
#include "gui_machine/MixerControls.h"
#include "gui_machine/Panel.h"
#include "korrim_model/Kit.h"
#include "korrim_model/Settings.h"
#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace Korrim
{
class KorrimAudioProcessor;

using ::MuteButton;
using ::PanSlider;
using ::VolumeSlider;

/** The kit's level mixer: twelve track strips and the effects strip. */
class MixerPanel : public zandorix::Panel
{
public:
    // With one cell for each of the twelve tracks and one for the effects, the row takes 13 * 50 =
    // 650 pixels.
    static constexpr int cellWidth = 50;

    class SoloButton : public juce::Button
    {
    public:
        SoloButton();
        void paintButton (juce::Graphics&, bool, bool) override;
    };

    using KitListener = MachineDataObject::Listener<int, Kit>;
    using SettingsListener = MachineDataObject::Listener<int, Settings>;
    using SoundListener = MachineDataObject::Listener<int, Sound>;

    class MixerChannelComponent : public juce::Component, public juce::Slider::Listener, public juce::Button::Listener
    {
    public:
        MixerChannelComponent (KorrimAudioProcessor& processor, int track);
        ~MixerChannelComponent() override;

        void setParameterIds (const juce::Identifier& level, const juce::Identifier& mute, const juce::Identifier& solo,
                              const juce::Identifier& pan);

        void paint (juce::Graphics&) override;
        void resized() override;
        void sliderValueChanged (juce::Slider*) override;
        void buttonClicked (juce::Button*) override;

        SmallLabel name;
        VolumeSlider level;
        MuteButton mute;
        SoloButton solo;
        PanSlider pan;

    private:
        // Adapts one typed listener to the strip. The strip owns it as a member, so the reference
        // back stays valid for as long as the listener exists.
        template <typename Obj>
        struct Forward : MachineDataObject::Listener<int, Obj>
        {
            Forward (KorrimAudioProcessor& p, Obj* o, MixerChannelComponent& s);
            // Drops the object pointer, so from here on only the identifier tells the values
            // apart; the identifiers bound to one strip must therefore differ even when they
            // belong to different objects.
            void onDataChanged (Obj*, const juce::Identifier& id, int value) override { strip.onDataChanged (id, value); }
            MixerChannelComponent& strip;
        };

        void onDataChanged (const juce::Identifier& id, int value);

        // Declared after the controls, so these are built once the controls exist and are
        // destroyed before them.
        Forward<Kit> kitListener;
        Forward<Settings> settingsListener;
        Forward<Sound> soundListener;
        // Empty until setParameterIds binds them.
        juce::Identifier levelId, muteId, soloId, panId;
    };

    class FxChannelComponent : public juce::Component, public juce::Slider::Listener, public juce::Button::Listener
    {
    public:
        FxChannelComponent (KorrimAudioProcessor& processor, int index);
        ~FxChannelComponent() override;

        void setParameterId (const juce::Identifier& level);

        void paint (juce::Graphics&) override;
        void resized() override;
        void sliderValueChanged (juce::Slider*) override;
        // Required by the listener interface; this strip has no mute or solo button to answer.
        void buttonClicked (juce::Button*) override {}

        SmallLabel name;
        VolumeSlider level;

    private:
        struct Forward : KitListener
        {
            Forward (KorrimAudioProcessor& p, FxChannelComponent& s);
            void onDataChanged (Kit*, const juce::Identifier& id, int value) override;
            FxChannelComponent& strip;
        };
        Forward kitListener;
        juce::Identifier levelId;
    };

    explicit MixerPanel (KorrimAudioProcessor& processor);
    ~MixerPanel() override;

    void resized() override;

    std::array<std::unique_ptr<MixerChannelComponent>, 12> strips;
    std::unique_ptr<FxChannelComponent> fxStrip;
};
} // namespace Korrim
