/*
 * Renders sheets of single editor widgets with either fixed or random values. Each builder fills a
 * Sheet with widgets and sets their state, and render picks the builder by page name, sizes the
 * sheet, runs the message loop and takes the snapshot. Only the destination rows need a simulated
 * device, so the rig is created for that page alone. One generator is passed through the builder,
 * which makes the order of draws part of what a seed means.
 */
#include "ArdelonWidgetPages.h"

#include "ardelon_storage/ArdelonParameterIds.h"
#include "gui_ardelon/ArdelonCVGraphs.h"
#include "gui_ardelon/DestinationTrack.h"
#include "gui_ardelon/HighResSliders.h"
#include "gui_ardelon/IncDecSlideLabel.h"
#include "gui_harness/RenderHarness.h"
#include "support/ArdelonEditorRig.h"

#include <random>

namespace ArdelonWidgetPages
{
namespace
{
/** Children stacked in rows (or laid side by side), on the page background. */
class Sheet : public juce::Component
{
public:
    // The direction is fixed for the sheet's lifetime: true puts the children in columns, false in
    // rows.
    explicit Sheet (bool sideBySide) : columns (sideBySide) {}

    // Takes ownership and returns the child under its own type, so the caller can go on setting it
    // up. The reference stays valid when the vector grows, since only the pointers move. Nothing
    // is laid out here, so children have to be added before the sheet gets its size.
    template <typename T>
    T& add (std::unique_ptr<T> child)
    {
        auto& ref = *child;
        addAndMakeVisible (*child);
        children.push_back (std::move (child));
        return ref;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }

    void resized() override
    {
        // Each of the n children has a gap before it and one more follows the last, hence n + 1
        // gaps in the sums below.
        const int n = juce::jmax (1, (int) children.size()), gap = 8;
        for (int i = 0; i < (int) children.size(); ++i)
        {
            auto& c = *children[(std::size_t) i];
            if (columns)
            {
                // With three children in 240 pixels this is (240 - 32) / 3 = 69, placing them at
                // 8, 85 and 162; the pixel lost in the division stays at the right. A sheet
                // smaller than its gaps gives width 0, not a negative one.
                const int w = juce::jmax (0, (getWidth() - gap * (n + 1)) / n);
                c.setBounds (gap + i * (w + gap), gap, w, juce::jmax (0, getHeight() - 2 * gap));
            }
            else
            {
                // Four rows in 180 pixels get (180 - 40) / 4 = 35 each and start at 8, 51, 94 and
                // 137.
                const int h = juce::jmax (0, (getHeight() - gap * (n + 1)) / n);
                c.setBounds (gap, gap + i * (h + gap), juce::jmax (0, getWidth() - 2 * gap), h);
            }
        }
    }

private:
    const bool columns;
    std::vector<std::unique_ptr<juce::Component>> children;
};

std::unique_ptr<juce::Component> numberFields (std::mt19937& random, bool randomValues)
{
    auto sheet = std::make_unique<Sheet> (false);
    struct Field
    {
        double minimum, maximum, interval, value;
        const char* suffix;
    } const fields[] = {
        { -5.5, 5.5, 0.01, 5.0, " V" },       // a CV max field
        { 30.0, 300.0, 0.01, 120.0, " BPM" }, // the tempo
        { 0.0, 127.0, 1.0, 64.0, "" },        // a plain count
        { 0.0, 1.0, 0.0, 0.25, "" },          // continuous: seven decimals
    };
    for (const auto& f : fields)
    {
        auto& label = sheet->add (std::make_unique<Ardelon::IncDecSlideLabel>());
        label.setRange (f.minimum, f.maximum, f.interval);
        label.setTextValueSuffix (f.suffix);
        // The draw is a fraction from 0 to 1 in thousandths with both ends included: 500 gives 165
        // for the tempo. It isn't rounded to the interval here, so the count field is handed 63.5
        // for the same draw.
        const double v = randomValues ? f.minimum + (f.maximum - f.minimum) * (double) (random() % 1001) / 1000.0 : f.value;
        label.setValue (v, juce::dontSendNotification);
    }
    return sheet;
}

std::unique_ptr<juce::Component> meterSliders (std::mt19937& random, bool randomValues)
{
    auto sheet = std::make_unique<Sheet> (true);
    for (int i = 0; i < 3; ++i)
    {
        auto& slider = sheet->add (std::make_unique<Ardelon::VerticalHighResMeterSlider> ("Level " + juce::String (i + 1)));
        slider.setHue (7 + i);
        // The fixed values rise by 40 * 256 per slider: 25600, 35840 and 46080. The jmin below
        // holds them to the slider's maximum.
        const int value = randomValues ? (int) (random() % 32767) : 100 * 256 + i * 40 * 256;
        slider.setValue (juce::jmin (value, Ardelon::VerticalHighResSlider::maximumFine), juce::dontSendNotification);
        // Random bands start between 0 and 0.495, fixed ones at 0, 0.1 and 0.2; each is 0.2 wide.
        const float low = randomValues ? (float) (random() % 100) / 200.0f : 0.1f * (float) i;
        slider.setModulationRange (low, low + 0.2f);
    }
    return sheet;
}

std::unique_ptr<juce::Component> cvGraphs (std::mt19937& random, bool randomValues)
{
    auto sheet = std::make_unique<Sheet> (true);
    auto& zeroMax = sheet->add (std::make_unique<Ardelon::CVGraphValueLinearZeroMax>());
    zeroMax.setHue (7);
    zeroMax.maximumVoltage = 5.5;
    zeroMax.setRightCaption ("Max");
    auto& pedal = sheet->add (std::make_unique<Ardelon::CVGraphValueLinear>());
    pedal.setHue (7);
    pedal.maximumVoltage = 4.0;
    pedal.showLabels = false;
    pedal.setLowValue (-2.0);
    pedal.setHighValue (2.0);
    pedal.setLeftCaption ("Up");
    pedal.setRightCaption ("Down");
    // Gives -5.50 to 5.50 in hundredths, the span of the first graph. The cast to int must come
    // before the subtraction, because the generator's result is unsigned and would wrap below
    // zero.
    auto volts = [&] { return (double) ((int) (random() % 1101) - 550) / 100.0; };
    zeroMax.setLowValue (randomValues ? volts() : 0.0);
    zeroMax.setHighValue (randomValues ? volts() : 5.0);
    zeroMax.setPosition (randomValues ? (double) (random() % 101) / 100.0 : 0.4);
    // Only the position of the pedal graph varies with the seed; its low and high values stay at
    // -2 and 2.
    pedal.setPosition (randomValues ? (double) (random() % 101) / 100.0 : 0.7);
    return sheet;
}

/** Rows of the three sources, the full form over the compact one. */
std::unique_ptr<juce::Component> destinationRows (tltest::ArdelonEditorRig& rig, std::mt19937& random, bool randomValues)
{
    using namespace Ardelon;
    auto& preset = rig.model().getSound();
    struct Row
    {
        const char* label;
        int source;
        const juce::Identifier &depth, &destination;
        int destinationValue;
    } const rows[] = {
        { "LFO Dest 1", 1, Preset_LfoDepth1, Preset_LfoDest1, 13 * 256 },
        { "Env Dest 1", 2, Preset_EnvDepth1, Preset_EnvDest1, 15 * 256 },
        { "CV A Dest", 0, Preset_ControlVoltageAmountA, Preset_ControlVoltageDestA, 3 * 256 },
    };
    for (const auto& r : rows)
    {
        // Destinations are numbers times 256, so a random one lies between 0 and 39 * 256 = 9984.
        // Depths are not written and keep what the model read from the device.
        const int destination = randomValues ? (int) (random() % 40) * 256 : r.destinationValue;
        preset.setValueFromGui2 (r.destination, destination);
    }
    auto sheet = std::make_unique<Sheet> (false);
    // Both forms of a row use the same preset and ids, so the upper three and the lower three show
    // the same parameters. The destinations were written above, before any row exists.
    for (bool full : { true, false })
        for (const auto& r : rows)
        {
            auto& row = sheet->add (
                std::make_unique<Ardelon::DestinationTrack> (&rig.processor(), r.label, preset, r.source, juce::String(), full, 0.25f));
            row.setParameterIds (r.depth, r.destination);
            row.setHue (7);
        }
    return sheet;
}
} // namespace

const std::vector<Page>& pages()
{
    // Static storage keeps the pointers handed out by find valid for the whole run.
    static const std::vector<Page> all = {
        { "ArdelonNumberFields", 220, 180, "effects processor number fields: volts, tempo, a count, a continuous value" },
        { "ArdelonMeterSlider", 240, 260, "effects processor meter sliders with modulation bands" },
        { "ArdelonCvGraphs", 480, 160, "effects processor CV input graphs: zero/max and pedal" },
        { "ArdelonDestinationRows", 420, 260, "effects processor destination rows (LFO, envelope, CV), full then compact form" },
    };
    return all;
}

const Page* find (const juce::String& name)
{
    for (const auto& p : pages())
        if (name == p.name)
            return &p;
    return nullptr;
}

juce::Image render (const Page& page, int width, int height, float scale, int ticks, int seed)
{
    std::mt19937 random ((std::uint32_t) seed);
    // A negative seed counts as random too. With seed 0 the builders skip their draws, so the
    // generator is never used.
    const bool randomValues = seed != 0;
    const juce::String name (page.name);
    // Declared before the sheet so that it is destroyed after it: the destination rows refer to
    // the rig's processor and preset. It stays null for the other pages, which therefore ignore
    // ticks.
    std::unique_ptr<tltest::ArdelonEditorRig> rig;
    std::unique_ptr<juce::Component> made;
    if (name == "ArdelonNumberFields")
        made = numberFields (random, randomValues);
    else if (name == "ArdelonMeterSlider")
        made = meterSliders (random, randomValues);
    else if (name == "ArdelonCvGraphs")
        made = cvGraphs (random, randomValues);
    else if (name == "ArdelonDestinationRows")
    {
        rig = std::make_unique<tltest::ArdelonEditorRig>();
        if (!rig->waitUntilRead())
            return {};
        made = destinationRows (*rig, random, randomValues);
    }
    // Reached with null when the name matches no builder.
    if (made == nullptr)
        return {};
    // The sheet is already filled, so this one call places all its children.
    made->setSize (width, height);
    if (rig != nullptr)
        rig->tick (juce::jlimit (1, 1000, ticks));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return RenderHarness::snapshot (*made, width, height, scale);
}
} // namespace ArdelonWidgetPages
