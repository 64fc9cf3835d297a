#include "gui_vessik/KitSoundEditor.h"

namespace Vessik
{
namespace
{
/** Stands in for a track's sound page until the sound track tab is built. */
class TrackPagePlaceholder : public juce::Component
{
public:
    explicit TrackPagePlaceholder (int t) : track (t) { setName ("Track page " + juce::String (track + 1)); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1e1e1e)); }

private:
    const int track;
};
} // namespace

std::unique_ptr<juce::Component> createTrackPage (VessikAudioProcessor&, int track)
{
    return std::make_unique<TrackPagePlaceholder> (track);
}
} // namespace Vessik
