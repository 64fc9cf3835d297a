/*
 * Draws a logo from SVG text held in the code and opens a site when it is clicked. The plate and
 * the word outlines are joined into one SVG document, which is parsed into a drawable child that
 * the component owns and refits whenever it is resized. A click goes to the installed opener if
 * there is one, otherwise to the default browser.
 */
#include "gui_machine/ZandorixImageLogoComponent.h"

namespace zandorix
{
namespace
{
// A rounded plate holding a "Z" stroke.
const char* const plateSvg = R"(<rect x="4" y="10" width="20" height="20" rx="3" fill="none" stroke="#c8c8c8" stroke-width="1.5"/>)"
                             R"(<path d="M9 15H19L9 25H19" fill="none" stroke="#c8c8c8" stroke-width="2" stroke-linejoin="round"/>)";

// The word, cap height 10 from y 15: the glyph outlines of the bold house face, stored so that the mark
// never changes with the font.
const char* const wordPathData =
    "M30 16.82L30 15.14L36.46 15.14L36.46 16.32L32.41 23.47L36.53 23.47L36.53 25.15L30.04 25.15L30.04 23.93L34.12 16.82ZM37.12 25.15L40.25 "
    "15.14L42.1 15.14L45.25 25.15L43.1 25.15L42.56 23.1L39.8 23.1L39.27 25.15ZM40.24 21.41L42.12 21.41L41.18 17.84ZM53.2 15.14L53.2 "
    "25.15L51.17 25.15L48.22 18.58L48.22 25.15L46.19 25.15L46.19 15.14L48.22 15.14L51.17 21.71L51.17 15.14ZM54.81 25.15L54.81 15.14L57.46 "
    "15.14Q59.2 15.14 60.26 16.24Q61.32 17.35 61.32 19.37L61.32 20.92Q61.32 22.93 60.26 24.04Q59.2 25.15 57.44 25.15ZM56.84 16.82L56.84 "
    "23.47L57.44 23.47Q58.52 23.47 58.91 22.88Q59.29 22.29 59.29 20.92L59.29 19.36Q59.29 18.01 58.92 17.42Q58.54 16.84 57.51 16.82ZM69.81 "
    "21.04Q69.81 23.15 68.82 24.22Q67.83 25.28 66.22 25.28Q64.61 25.28 63.6 24.22Q62.6 23.15 62.6 21.04L62.6 19.37Q62.6 17.21 63.6 "
    "16.1Q64.6 15 66.2 15Q67.82 15 68.82 16.1Q69.81 17.21 69.81 19.37ZM67.79 19.36Q67.79 17.93 67.39 17.31Q66.98 16.69 66.2 16.69Q65.43 "
    "16.69 65.03 17.3Q64.63 17.91 64.62 19.3L64.62 21.04Q64.62 22.4 65.03 23Q65.44 23.6 66.22 23.6Q66.99 23.6 67.39 23.01Q67.78 22.42 "
    "67.79 21.08ZM75.81 25.15L74.3 21.49L73.3 21.49L73.3 25.15L71.27 25.15L71.27 15.14L74.5 15.14Q75.99 15.14 76.83 15.91Q77.67 16.68 "
    "77.67 18.16Q77.67 19.25 77.29 19.92Q76.9 20.58 76.22 20.95L77.98 25.05L77.98 25.15ZM73.3 16.82L73.3 19.81L74.44 19.81Q75.04 19.81 "
    "75.35 19.4Q75.65 19 75.65 18.33Q75.65 16.85 74.54 16.82ZM81.17 15.14L81.17 25.15L79.15 25.15L79.15 15.14ZM84.66 15.14L86.01 "
    "18.57L87.36 15.14L89.68 15.14L87.32 20.1L89.72 25.15L87.39 25.15L86.01 21.65L84.64 25.15L82.29 25.15L84.7 20.1L82.35 15.14Z";
} // namespace

const juce::String& ZandorixImageLogoComponent::getMarkSvg()
{
    // Built on the first call and kept, so the returned reference stays valid until the program
    // ends. The sum must start with a juce::String, since two plain character pointers cannot be
    // added.
    static const juce::String svg =
        juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="40" viewBox="0 0 96 40">)") + plateSvg +
        R"(<path fill="#c8c8c8" d=")" + wordPathData + R"("/></svg>)";
    return svg;
}

std::unique_ptr<juce::Drawable> ZandorixImageLogoComponent::createMark()
{
    const auto& svg = getMarkSvg();
    // The size passed is in UTF-8 bytes, not characters, to match the raw pointer. The result is
    // null if the data cannot be parsed, which is why the users of logo test it.
    return juce::Drawable::createFromImageData (svg.toRawUTF8(), svg.getNumBytesAsUTF8());
}

// The word alone, without the plate, in the units of the 96 x 40 view box.
juce::Path ZandorixImageLogoComponent::getWordPath() { return juce::Drawable::parseSVGPath (wordPathData); }

ZandorixImageLogoComponent::ZandorixImageLogoComponent (const juce::String& siteAddress) : site (siteAddress), logo (createMark())
{
    if (logo != nullptr)
    {
        // The drawable covers this component and would otherwise receive the clicks itself, so
        // mouseUp below would not be called.
        logo->setInterceptsMouseClicks (false, false);
        // Adding a child by reference does not pass ownership; logo keeps it.
        addAndMakeVisible (*logo);
    }
}

ZandorixImageLogoComponent::~ZandorixImageLogoComponent() = default;

void ZandorixImageLogoComponent::resized()
{
    // Scales with the proportions kept and centres the mark, leaving empty margins where the
    // bounds are not 96 to 40.
    if (logo != nullptr)
        logo->setTransformToFit (getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}

void ZandorixImageLogoComponent::mouseUp (const juce::MouseEvent&)
{
    // With no address a click does nothing, and the opener is not called either.
    if (site.isEmpty())
        return;
    if (siteOpener)
        siteOpener (site);
    else
        site.launchInDefaultBrowser();
}

// Replaces the earlier opener; an empty one brings back the browser launch.
void ZandorixImageLogoComponent::setSiteOpener (SiteOpener opener) { siteOpener = std::move (opener); }
} // namespace zandorix
