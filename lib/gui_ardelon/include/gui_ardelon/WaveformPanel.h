#pragma once
// The preset editor's oscilloscope section: the audio into and out of the effect and the instrument's
// modulation signals in one scrolling display, with channel, speed, trace and freeze choices that
// travel with the DAW project.

#include "gui_ardelon/ScrollingAudioDisplay.h"

#include "gui_machine/HasHue.h"
#include "gui_machine/Panel.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"
#include "zandorix/GlobalPreferencesIfc.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Ardelon
{
class WaveformPanel : public zandorix::Panel,
                      public SafeChangeListener,
                      public juce::Button::Listener,
                      public juce::AsyncUpdater,
                      public GlobalPreferencesIfc::Listener
{
public:
    static constexpr juce::uint32 envelopeColour = 0xffeb9f6a;
    static constexpr juce::uint32 followerColour = 0xff2dbce6;
    static constexpr juce::uint32 lfoColour = 0xff9b85cb;
    static constexpr juce::uint32 triggerColour = 0xff2dbc95;
    static constexpr juce::uint32 freezeColour = 0xffef9dcc;
    static constexpr juce::uint32 buttonTextColour = 0xff1e1e1e;
    static constexpr juce::uint32 selectorColour = 0xff646464;
    static constexpr juce::uint32 inputTraceColour = 0xff444444;
    static constexpr int modulationSourceRate = 1500;
    static constexpr int lowestAudioRate = 22050;

    /** A button with a hue that toggles on click, filled in its own colour. */
    class SimpleButton : public juce::Button, public HasHue
    {
    public:
        static constexpr int fillColourId = 0x300002;
        static constexpr int textColourId = 0x300003;
        explicit SimpleButton (const juce::String& name);
        void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    };

    /** "L+R", "L", "R". */
    class ChannelSelector : public juce::Component, public SafeChangeBroadcaster, public SafeChangeListener, public juce::Button::Listener
    {
    public:
        explicit ChannelSelector (ArdelonAudioProcessor& processor);
        ~ChannelSelector() override;
        /** The first button that is on; 0 when none is. */
        int getSelection() const;
        /** Turns button index on without notification; an index outside 0..2 turns none on. */
        void select (int index);
        void resized() override;
        void buttonClicked (juce::Button*) override;
        void sourceUpdated (SafeChangeBroadcaster&) override {}
        juce::OwnedArray<SimpleButton> buttons;

    private:
        ArdelonAudioProcessor& processor;
    };

    /** "Fast", "Medium", "Slow". */
    class SpeedSelector : public juce::Component, public SafeChangeBroadcaster, public juce::Button::Listener
    {
    public:
        SpeedSelector();
        /** The first button that is on; 0 when none is. */
        int getSelection() const;
        void select (int index);
        void resized() override;
        void buttonClicked (juce::Button*) override;
        juce::OwnedArray<SimpleButton> buttons;
    };

    /** Told of the input streams' delay, so the audio traces follow the sample rate. */
    class DelaySubscriber : public SampleSubscriberIfc
    {
    public:
        explicit DelaySubscriber (WaveformPanel& owner) : panel (&owner) {}
        void receiveSamples (const float*, int) override {}
        void bufferSizeChanged (int) override;
        /** The panel is going: a notice that arrives later reaches nothing. */
        void detach();

    private:
        std::mutex lock;
        WaveformPanel* panel;
    };

    explicit WaveformPanel (ArdelonAudioProcessor& processor);
    ~WaveformPanel() override;

    void setHue (int hue) override;
    void resized() override;
    void paint (juce::Graphics&) override {}

    void sourceUpdated (SafeChangeBroadcaster& source) override;
    void buttonClicked (juce::Button*) override;
    void handleAsyncUpdate() override;
    void onPreferencesChanged() override;

    /** 64, 256 or (any other index) 1024 samples per point at 48 kHz. */
    void setSpeed (int index);
    static int samplesPerPointFor (int speedIndex) noexcept;

    ScrollingAudioDisplay& getDisplay() noexcept { return *display; }
    ChannelSelector& getChannelSelector() noexcept { return channelSelector; }
    SpeedSelector& getSpeedSelector() noexcept { return speedSelector; }

    using Generator = std::shared_ptr<WaveformPathGeneratorBase>;
    Generator inputLeft, outputLeft, inputRight, outputRight, followerLeft, followerRight, envelope, lfo, trigger;
    SimpleButton envelopeButton { "Envelope" }, followerButton { "Follower" }, lfoButton { "LFO" }, triggerButton { "Trigger" },
        freezeButton { "Freeze" };
    std::shared_ptr<DelaySubscriber> delaySubscriber;

private:
    float readScale() const;
    void layOutGenerator (WaveformPathGeneratorBase& g, int lane, juce::Rectangle<int> area, float scale);
    void setTraceColour (WaveformPathGeneratorBase& g, juce::uint32 colour);
    void setVisibleFor (const juce::Identifier& key, bool visible);

    ArdelonAudioProcessor& processor;
    std::shared_ptr<ScrollingAudioDisplay> display;
    ChannelSelector channelSelector;
    SpeedSelector speedSelector;
};
} // namespace Ardelon
