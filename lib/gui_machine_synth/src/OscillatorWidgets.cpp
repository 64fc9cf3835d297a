/*
 * Widgets for choosing and shaping an oscillator's sound source. Two button rows pick the sub
 * oscillator and the main waveform, and a graph draws about two and a half periods of the
 * waveform, bent by a value from -64 to 63. An invisible slider over the graph takes the drags;
 * its callback stores the value, rebuilds the path and then informs the listeners. Waveform
 * numbers 0 to 3 have a curve, while 4 to 7 are shown as text.
 */
#include "gui_synth/OscillatorWidgets.h"

#include <algorithm>

#include "SynthColours.h"
#include "gui_machine/HouseFonts.h"

namespace
{
struct WaveChoice
{
    const char* glyph;
    const char* tooltip;
    int margin, bottomInset;
};

// The row index is the waveform number, and the same numbering is used by addPeriod for the curves
// and by waveformText for the captions, so the three must stay in step.
const WaveChoice waveChoices[SelectOscillatorWaveform::numWaveforms] = {
    { "W", "Select SAW wave.", 1, 1 },
    { "1", "Select TRANSISTOR PULSE wave.", 1, 1 },
    { "3", "Select PULSE wave.", 1, 1 },
    { "2", "Select TRIANGLE wave.", 1, 1 },
    { "_", "Select INPUT LEFT.", 2, 0 },
    { "`", "Select INPUT RIGHT.", 2, 0 },
    { "T", "Select FEEDBACK FROM FILTER 1.", 2, 0 },
    { "V", "Turn OFF the sound source.", 1, 0 },
};
} // namespace

SUBOscSelector::SUBOscSelector() : RadioButtonSelector ({})
{
    addButton ("OFF");
    addIconButton ("|", getFontZandorix);
    addIconButton ("[", getFontZandorix);
    addIconButton ("}", getFontZandorix);
    addButton ("5th");
    // Parallel to the buttons added above and indexed by button number; a further button needs a
    // further tip, or the loop reads past the end.
    const char* tips[] = {
        "Turns the sub oscillator off completely. Note that it is otherwise on, regardless of the regular oscillator waveform "
        "setting. The Level setting determines the level of the oscillator and sub oscillator combined.",
        "Adds a square waveform, ONE OCTAVE below the root note. The sub oscillator frequency is 1/2 of the oscillator frequency.",
        "Adds a square waveform TWO OCTAVES below the root note. The sub oscillator frequency is 1/4 of the oscillator frequency.",
        "Adds a 25% pulse waveform two octaves below the root note. This selection sounds a bit similar to mixing the two "
        "preceding sub oscillator types.",
        "Adds a 33% pulse waveform one perfect fifth (seven semitones) below the oscillator. This makes the sub oscillator "
        "operate at 2/3 of the oscillator frequency. If, for example, the oscillator plays a G, then the sub oscillator will "
        "play the C below. Together with the other oscillator, this gives you the ability to play a simple chord using just "
        "one track.",
    };
    for (int i = 0; i < getNumButtons(); ++i)
        if (auto* b = getChoice (i))
            b->setTooltip (tips[i]);
    getTitle().setTooltip ("Sets the oscillator's Sub Oscillator waveform, or turns it off. The sub oscillator pitch is fixed at "
                           "one or two octaves below the oscillator.");
    buttonBounds = { 0, 0, 40, 24 };
    if (auto* b = getChoice (0))
        b->setToggleState (true, juce::dontSendNotification);
}

void SUBOscSelector::resized()
{
    RadioButtonSelector::resized();
    // Done after the base layout, so that whatever bounds the title got there are replaced by
    // empty ones.
    getTitle().setBounds ({});
}

void SUBOscSelector::setHue (int newHue)
{
    HasHue::setHue (newHue);
    gui_synth::applyHueToButtons (*this, newHue);
}

SelectOscillatorWaveform::SelectOscillatorWaveform (bool feedbackMode)
{
    for (int i = 0; i < numWaveforms; ++i)
    {
        const auto& c = waveChoices[i];
        // The mode changes just button 6, which offers either the filter feedback or the
        // neighbour; its index is the same in both.
        const bool neighbour = i == 6 && !feedbackMode;
        auto b = std::make_unique<ColourfulFontButton> (neighbour ? "U" : c.glyph, getFontZandorix);
        // A radio group spans buttons with the same parent, so using id 2 in other widgets as well
        // causes no clash.
        b->setRadioGroupId (2, juce::dontSendNotification);
        b->setClickingTogglesState (true);
        b->margin = c.margin;
        b->bottomInset = c.bottomInset;
        b->setTooltip (neighbour ? "Select NEIGHBOUR oscillator as source." : c.tooltip);
        b->addListener (this);
        addAndMakeVisible (*b);
        buttons[(size_t) i] = std::move (b);
    }
    setSelectedIndex (0);
}

SelectOscillatorWaveform::~SelectOscillatorWaveform()
{
    for (auto& b : buttons)
        b->removeListener (this);
}

// Sends no change message. An index outside the row is stored as it is and leaves all buttons
// unlit.
void SelectOscillatorWaveform::setSelectedIndex (int i)
{
    selectedIndex = i;
    for (int k = 0; k < numWaveforms; ++k)
        buttons[(size_t) k]->setToggleState (k == i, juce::dontSendNotification);
}

void SelectOscillatorWaveform::buttonClicked (juce::Button* b)
{
    for (int k = 0; k < numWaveforms; ++k)
        if (b == buttons[(size_t) k].get() && b->getToggleState()) // the radio group reports the unlit one too
        {
            // Stored before the message goes out, since the message itself carries no index.
            selectedIndex = k;
            sendChangeMessage();
        }
}

void SelectOscillatorWaveform::resized()
{
    const int W = getWidth(), H = getHeight();
    int x = 0;
    for (auto& b : buttons)
    {
        // At W = 200 each button is 194 / 8 = 24 wide, and the 8 pixels left at the right show the
        // background fill.
        const int w = std::max (0, std::min (W - x, (W - 6) / 8));
        b->setBounds (x, 0, w, H);
        x += w;
    }
}

void SelectOscillatorWaveform::paint (juce::Graphics& g) { g.fillAll (gui_synth::hueColour (*this, hue, 3)); }

void SelectOscillatorWaveform::setHue (int newHue)
{
    HasHue::setHue (newHue);
    gui_synth::applyHueToButtons (*this, newHue);
}

//==============================================================================
namespace
{
// Builds one period in a unit square, with y = 0 at the top and the zero line at 0.5, then appends
// shifted copies. The value v must already lie in -64..63, which maps pw to 0..1.
void addPeriod (juce::Path& out, int v, int w)
{
    juce::Path p;
    auto move = [&p] (double x, double y) { p.startNewSubPath ((float) x, (float) y); };
    auto line = [&p] (double x, double y) { p.lineTo ((float) x, (float) y); };
    const double pw = (v + 64) / 127.0;
    switch (w)
    {
        case 0:
        {
            // Two teeth share the period, and f sets their split. At v = -32, f = 0.5 and g = 0.25
            // give two equal teeth of half height. At f = 0 or 1 one tooth has no width and a
            // single full saw remains, so the jump of f from 0 to 0.984 between v = 0 and 1 is
            // hardly visible.
            const double f = v <= 0 ? -v / 64.0 : 1.0 - v / 63.0, g = f / 2.0;
            move (0, 0.5), line (0, 1 - g), line (0.5 - g, 0.5);
            move (0.5 - g, 0.5), line (1 - f, g), line (1 - f, 0.5);
            move (1 - f, 0.5), line (1 - f, g + 0.5), line (1 - g, 0.5);
            move (1 - g, 0.5), line (1, 0.5 - g), line (1, 0.5);
            break;
        }
        case 1:
            // At both ends one half of the pulse has no width, so a flat line is drawn instead of
            // a spike.
            if (v == -64 || v == 63)
                move (0, 0.5), line (1, 0.5);
            else
            {
                // Both levels move with pw: the upper one rises from 0.25 towards 0 as the pulse
                // widens, and the lower half starts further below its resting level of 0.75.
                const double q = 0.25 - 0.25 * pw;
                move (0, 0.5), line (0, q), line (pw, q), line (pw, 0.5);
                move (pw, 0.5), line (pw, 0.25 * pw + 0.75), line (1, 0.75), line (1, 0.5);
            }
            break;
        case 2:
            if (v == -64 || v == 63)
                move (0, 0.5), line (1, 0.5);
            else
                move (0, 0.5), line (0, 0), line (pw, 0), line (pw, 1), line (1, 1), line (1, 0.5);
            break;
        case 3:
        {
            // pw is the x of the upper corner, which moves the shape from a falling ramp at v =
            // -64 through a triangle near 0 to a rising ramp at 63. The points f and h are where
            // the curve crosses the zero line.
            const double s = pw * pw, d = 1 - s, e = 1.028571 * pw + 0.001428571 - 1.028571 * s;
            // The polynomials meet their fixed values at the switch: f is about -0.003 at v = -26
            // and h about 1.0005 at v = 26, so the curve shows no jump.
            const double f = v < -26 ? 0.0 : 2.16557 * pw - 0.5508319 - 1.113732 * s;
            const double g = 2 * pw - s;
            const double h = v > 26 ? 1.0 : 0.4981429 - 0.03043664 * pw + 1.043186 * s;
            bool tail = true;
            if (g > 0.5)
            {
                // Starts left of the period, at the previous period's crossing point. In the
                // middle range (v = 0 gives h = 0.748) this stroke in the next copy draws the
                // stretch from h to 1, which is why tail is cleared below.
                move (h - 1, 0.5);
                if (d > 0.5)
                {
                    line (0, d), line (0, g), line (f, 0.5);
                    move (f, 0.5), line (pw, e), line (h, 0.5);
                    tail = false;
                }
                else
                {
                    line (0, g), line (f, 0.5);
                    move (f, 0.5), line (pw, e);
                }
            }
            else
            {
                move (0, 0.5), line (0, g), line (pw, e), line (h, 0.5);
                if (d > 0.5)
                    move (h, 0.5);
                else
                    move (f, 0.5), line (pw, e);
            }
            if (tail)
                line (1, d), line (1, 0.5);
            break;
        }
        // Waveforms without a curve leave out untouched, so the caller gets an empty path.
        default: return;
    }
    // rebuildPath shows x from -0.75 to 1.75, so neighbouring periods are needed on both sides.
    for (int shift = -1; shift <= 2; ++shift)
        out.addPath (p, juce::AffineTransform::translation ((float) shift, 0.0f));
}
} // namespace

juce::Path createOscillatorWaveformPath (int v, int w)
{
    juce::Path result;
    addPeriod (result, juce::jlimit (-64, 63, v), w);
    return result;
}

OscillatorSelector::InvisibleSlider::InvisibleSlider()
{
    setRange (-64.0, 63.0, 1.0);
    setSliderStyle (juce::Slider::RotaryHorizontalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setScrollWheelEnabled (false);
}

OscillatorSelector::OscillatorSelector (bool feedback) : feedbackMode (feedback)
{
    slider.setValue (0.0, juce::dontSendNotification);
    slider.addListener (this);
    addAndMakeVisible (slider);
    rebuildPath();
}

OscillatorSelector::~OscillatorSelector() { slider.removeListener (this); }

// Stores the value before rebuildPath reads it, and moves the slider silently so that its callback
// does not fire again. Listeners hear of slider movements, not of calls to this setter.
void OscillatorSelector::setValue (int v)
{
    if (v == value)
        return;
    value = v;
    rebuildPath();
    slider.setValue ((double) v, juce::dontSendNotification);
    repaint();
}

void OscillatorSelector::setWaveform (int w)
{
    waveform = w;
    rebuildPath();
}

void OscillatorSelector::addListener (Listener* l)
{
    if (l != nullptr && std::find (listeners.begin(), listeners.end(), l) == listeners.end())
        listeners.push_back (l);
}

void OscillatorSelector::removeListener (Listener* l)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end());
}

void OscillatorSelector::setTooltip (const juce::String& text)
{
    SettableTooltipClient::setTooltip (text);
    // The slider covers the whole component and is what lies under the pointer, so it needs the
    // text too.
    slider.setTooltip (text);
}

void OscillatorSelector::sliderValueChanged (juce::Slider*)
{
    const int v = (int) slider.getValue();
    setValue (v);
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it)->oscillatorValueChanged (this, v);
}

void OscillatorSelector::resized()
{
    slider.setBounds (getLocalBounds());
    rebuildPath();
}

void OscillatorSelector::rebuildPath()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    path = createOscillatorWaveformPath (value, waveform);
    // Maps x from -0.75..1.75 onto 2..W - 2. Vertically, with H = 100, the top of the curve lands
    // at 19.6, the zero line at 53.2 and the bottom at 86.8. The steps apply in the order written,
    // so swapping them changes the result.
    path.applyTransform (juce::AffineTransform::translation (0.75f, 0.0f)
                             .scaled (0.4f, 1.0f)
                             .scaled (W - 4.0f, H - 4.0f)
                             .translated (2.0f, 8.0f)
                             .scaled (1.0f, 0.7f)
                             .translated (0.0f, 0.14f * H));
    if (H > 0.0f)
        repaint();
}

juce::String OscillatorSelector::waveformText() const
{
    switch (waveform)
    {
        case 4: return "External Input Left";
        case 5: return "External Input Right";
        case 6: return feedbackMode ? "Filter 1 Feedback" : "Neighbour";
        case 7: return "OFF";
        default: return {};
    }
}

void OscillatorSelector::paint (juce::Graphics& g)
{
    using gui_synth::hueColour;
    g.fillAll (hueColour (*this, hue, 3));
    g.setFont (juce::Font ("Grotesk Text 55", 14.0f, juce::Font::plain));
    auto colour = hueColour (*this, hue, 0);
    if (waveform >= 4)
    {
        g.setColour (colour);
        g.drawText (waveformText(), getLocalBounds(), juce::Justification::centred, true);
        return;
    }
    // The slider is asked because it receives the press; while it is held, the curve loses its
    // colour.
    if (slider.isMouseButtonDown())
        colour = colour.withSaturation (0.0f);
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
