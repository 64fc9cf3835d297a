/*
 * Builds sample sheets of widgets, each reachable by name with a description, a size and a
 * function that creates it. A caller looks an entry up with find or walks entries, then calls its
 * function with a seed that varies the values shown. The function returns a sheet that owns its
 * widgets but has no size of its own, so the size has to be taken from the entry.
 */
#include "gui_faltrum/FaltrumGallery.h"

#include "gui_faltrum/AlgorithmViewer.h"
#include "gui_faltrum/OperatorControls.h"
#include "gui_faltrum/RatioTexts.h"
#include "gui_faltrum/SliderVariants.h"
#include "gui_shared/graphs/EnvelopeGraphs.h"

namespace FaltrumGallery
{
namespace
{
/** Owns widgets at fixed places on the page background. */
class Sheet : public juce::Component
{
public:
    // An opaque component promises to cover its whole area, which the fill in paint does. Dropping
    // that fill would leave stale pixels behind.
    Sheet() { setOpaque (true); }

    template <typename T>
    T& own (std::unique_ptr<T> c, juce::Rectangle<int> bounds)
    {
        auto& ref = *c;
        ref.setBounds (bounds);
        addAndMakeVisible (ref);
        owned.push_back (std::move (c));
        // The reference stays valid after the move, because moving a unique_ptr transfers
        // ownership and leaves the widget at its address.
        return ref;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1e1e1e)); }

private:
    // These are destroyed before the Component base, so each widget can still detach itself from a
    // living parent.
    std::vector<std::unique_ptr<juce::Component>> owned;
};

/** The viewer with its two arrows, as the page lays them over it. */
std::unique_ptr<juce::Component> algorithmViewer (int seed)
{
    auto sheet = std::make_unique<Sheet>();
    auto& viewer = sheet->own (std::make_unique<Faltrum::AlgorithmViewer>(), { 0, 0, 160, 328 });
    // Seeds outside the eight algorithms are clamped, so 9 shows number 7.
    viewer.showAlgorithm (juce::jlimit (0, 7, seed));
    // The arrows are added after the viewer and therefore lie on top of it.
    sheet->own (std::make_unique<Faltrum::AlgorithmArrowButton> (0), { 6, 150, 16, 28 });
    sheet->own (std::make_unique<Faltrum::AlgorithmArrowButton> (1), { 138, 150, 16, 28 });
    return sheet;
}

std::unique_ptr<juce::Component> operatorControls (int seed)
{
    const double harmonics[] = { 13.0, 0.0, -26.0, 5.5 };
    const double detune[] = { 64.0, 0.0, 127.0, 20.0 };
    const double feedback[] = { 60.0, 0.0, 127.0, 12.0 };
    // One index picks a matching set from all three tables: seed 6 gives 2, so harmonics -26 with
    // detune and feedback at 127.
    const int k = seed % 4;
    auto sheet = std::make_unique<Sheet>();
    sheet->own (std::make_unique<Faltrum::HarmonicsComponent>(), { 28, 2, 88, 32 }).setValue (harmonics[k]);
    sheet->own (std::make_unique<Faltrum::DetuneComponent>(), { 176, 4, 80, 28 }).setValue (detune[k]);
    sheet->own (std::make_unique<Faltrum::FeedbackComponent>(), { 320, 4, 80, 28 }).setValue (feedback[k]);
    auto& h = sheet->own (std::make_unique<HighResultionTextBoxSlider>(), { 40, 40, 64, 16 });
    // The box counts in 1/256 of a unit, so the limits are 26 * 256 = 6656 either way. The value
    // 5.5 becomes 1408. The range has to be set before the value, which is clamped to it.
    h.setRange (-6656.0, 6656.0, 0.0);
    h.useWideBox();
    h.setValue (harmonics[k] * 256.0, juce::dontSendNotification);
    auto& d = sheet->own (std::make_unique<HighResultionTextBoxSlider>(), { 184, 40, 64, 16 });
    d.useWideBox();
    d.setValue (detune[k] * 256.0, juce::dontSendNotification);
    sheet->own (std::make_unique<TextBoxSlider>(), { 336, 40, 48, 16 }).setValue (feedback[k], juce::dontSendNotification);
    return sheet;
}

std::unique_ptr<juce::Component> sliders (int seed)
{
    auto sheet = std::make_unique<Sheet>();
    auto& c = sheet->own (std::make_unique<Faltrum::FLIncDecSlider>(), { 4, 4, 48, 20 });
    c.setRange (0.0, 18.0, 1.0);
    // Set before the value, so that the text made for the new value already uses this function.
    c.textFromValueFunction = Faltrum::ratioValueToText;
    // The remainder keeps the value between 3 and the upper limit of 18: seed 20 gives 3 + 4 = 7.
    c.setValue (3 + seed % 16, juce::dontSendNotification);
    auto& a = sheet->own (std::make_unique<Faltrum::FLIncDecSlider>(), { 56, 4, 48, 20 });
    a.setRange (0.0, 35.0, 1.0);
    a.textFromValueFunction = Faltrum::ratioAValueToText;
    a.setValue (1, juce::dontSendNotification);
    auto& bipolar = sheet->own (std::make_unique<Faltrum::FLIncDecSlider>(), { 108, 4, 48, 20 });
    bipolar.setRange (-64.0, 63.0, 1.0);
    bipolar.setValue (12, juce::dontSendNotification);
    auto& off = sheet->own (std::make_unique<Faltrum::FLIncDecSlider>(), { 160, 4, 48, 20 });
    off.setValue (42, juce::dontSendNotification);
    off.setEnabled (false);

    auto& offset = sheet->own (std::make_unique<TextBoxSlider> (Faltrum::ratioOffsetToText), { 4, 32, 48, 16 });
    offset.setRange (0.0, 32766.0, 1.0);
    offset.useWideBox();
    offset.setValue (24576, juce::dontSendNotification);

    sheet->own (std::make_unique<Faltrum::FLVolumeLinearBar>(), { 216, 4, 40, 80 }).setValue (100, juce::dontSendNotification);
    auto& mix = sheet->own (std::make_unique<Faltrum::MixHorizontalSlider>(), { 4, 60, 120, 12 });
    // Runs from -32 for seed 0 to 31 for seed 63, then starts again, so both sides of the centre
    // can be shown.
    mix.setValue (-32 + seed % 64, juce::dontSendNotification);
    auto& mixRight = sheet->own (std::make_unique<Faltrum::MixHorizontalSlider>(), { 4, 76, 120, 12 });
    mixRight.setValue (40, juce::dontSendNotification);
    return sheet;
}

/** The two envelope graphs of the operators, at the page's size, with an infinite stage each. */
std::unique_ptr<juce::Component> envelopes (int)
{
    auto sheet = std::make_unique<Sheet>();
    auto& a = sheet->own (std::make_unique<EnvelopePanelGraph<EnvDataInfRelease>>(), { 0, 0, 228, 120 });
    a.setAttack (20);
    a.setDecay (50);
    a.setSustain (90);
    // A release of 127 is the infinite stage in this graph; in the second one it is the decay of
    // 127.
    a.setRelease (127);
    auto& b = sheet->own (std::make_unique<EnvelopePanelGraph<EnvDataInfDecayInfRelease>>(), { 232, 0, 228, 120 });
    b.setAttack (30);
    b.setDecay (127);
    b.setSustain (60);
    b.setRelease (60);
    return sheet;
}
} // namespace

const std::vector<Entry>& entries()
{
    // Built on the first call and kept until the program ends, so the references and pointers
    // handed out stay valid. The sizes must follow the layout of the sheets: the second envelope
    // starts at 232 and is 228 wide, which gives 460.
    static const std::vector<Entry> list {
        { "FaltrumAlgorithmViewer", "FM algorithm diagram with its arrows (--seed picks the algorithm 0..7)", 160, 328, algorithmViewer },
        { "FaltrumOperatorControls", "FM harmonics, detune and feedback pictures with their boxes", 420, 60, operatorControls },
        { "FaltrumSliders", "FM ratio boxes, offset box, level bar and mix bars", 260, 92, sliders },
        { "FaltrumEnvelopes", "FM operator envelopes: infinite release, infinite decay", 460, 120, envelopes },
    };
    return list;
}

const Entry* find (const juce::String& name)
{
    for (const auto& e : entries())
        if (name == e.name)
            return &e;
    // No match gives a null pointer, which callers must check. The comparison is exact, including
    // case.
    return nullptr;
}

} // namespace FaltrumGallery
