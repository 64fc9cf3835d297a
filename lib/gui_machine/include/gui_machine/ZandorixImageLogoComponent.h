#pragma once
// The maker's mark: a plate with a "Z" beside the word "ZANDORIX", one stored drawing for every program.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zandorix
{
/** The mark as a component: the drawing fills it (centred, proportions kept) and takes no clicks itself;
    a mouse-up on the component opens the maker's site, unless it was built with an empty address (a
    parent that listens to its mouse and decides where the link is). */
class ZandorixImageLogoComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr const char* websiteUrl = "https://www.zandorix.com/";
    using SiteOpener = std::function<void (const juce::URL&)>;

    explicit ZandorixImageLogoComponent (const juce::String& siteAddress = websiteUrl);
    ~ZandorixImageLogoComponent() override;

    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Replaces the default browser launch (tests); an empty function restores it. */
    void setSiteOpener (SiteOpener opener);
    const juce::URL& getSite() const noexcept { return site; }
    bool hasLogo() const noexcept { return logo != nullptr; }

    /** The mark's SVG document (view box 0 0 96 40). */
    static const juce::String& getMarkSvg();
    /** A new drawing of the whole mark. */
    static std::unique_ptr<juce::Drawable> createMark();
    /** The word alone, in view-box units: the outlines of "ZANDORIX" in the bold house face. */
    static juce::Path getWordPath();

private:
    juce::URL site;
    std::unique_ptr<juce::Drawable> logo;
    SiteOpener siteOpener;
};
} // namespace zandorix
