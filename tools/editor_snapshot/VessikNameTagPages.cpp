/*
 * Supplies the name panel and the tag panel of the first track to the sound pages, which append
 * this table to their own and call make() for names they do not build themselves. Rendering
 * happens there; here a panel is only constructed on the caller's rig and given its hue.
 */
#include "VessikNameTagPages.h"

#include "gui_vessik/SoundNamePanel.h"
#include "gui_vessik/TagPanel.h"
#include "support/VessikEditorRig.h"
#include "vessik_model/Kit.h"
#include "vessik_model/Sound.h"

namespace VessikNameTagPages
{
namespace
{
constexpr int mixerHue = 13;
} // namespace

const std::vector<VessikSoundPages::Page>& pages()
{
    static const std::vector<VessikSoundPages::Page> all = {
        { "VessikSoundNamePanel", 272, 120, "synth sound page: track 1's name, load, save, reload, clear and tags" },
        { "VessikTagPanel", 400, 208, "synth sound page: track 1's tags and the saves to the pool and the library" },
    };
    return all;
}

std::unique_ptr<juce::Component> make (const juce::String& name, tltest::VessikEditorRig& rig)
{
    auto& p = rig.processor();
    if (name == "VessikSoundNamePanel")
    {
        auto page = std::make_unique<Vessik::SoundNamePanel> (p, &p.getVessikInterface().getKit().getSound (0));
        page->setHue (mixerHue);
        return page;
    }
    if (name == "VessikTagPanel")
    {
        // Takes the track's index, 0, where the name panel takes a pointer to the sound.
        auto page = std::make_unique<Vessik::TagPanel> (p, 0);
        page->setHue (mixerHue);
        return page;
    }
    return nullptr;
}
} // namespace VessikNameTagPages
