#include "gui_machine/ZandorixImageLogoComponent.h"

#include <cstring>

namespace
{
// A ring with a bar through it beside the maker's word mark, in light grey.
const char logoSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 400 72\" width=\"400\" height=\"72\">"
    "<g fill=\"#8c8c8c\" fill-rule=\"evenodd\">"
    "<path d=\"M4 36a32 32 0 1 0 64 0a32 32 0 1 0 -64 0ZM16 36a20 20 0 1 1 40 0a20 20 0 1 1 -40 0Z\"/>"
    "<path d=\"M22 30H50V42H22Z\"/>"
    "<path d=\"M80 18H112V26L90 46H112V54H78V46L100 26H80Z\"/>"
    "<path d=\"M120 54L134 18H144L158 54H148L145 46H133L130 54ZM136 38H142L139 29Z\"/>"
    "<path d=\"M164 18H174L190 40V18H200V54H190L174 32V54H164Z\"/>"
    "<path d=\"M208 18H226C238 18 246 26 246 36C246 46 238 54 226 54H208ZM218 26V46H225C232 46 236 42 236 36C236 30 232 26 225 26Z\"/>"
    "<path d=\"M254 36a18 18 0 1 0 36 0a18 18 0 1 0 -36 0ZM264 36a8 8 0 1 1 16 0a8 8 0 1 1 -16 0Z\"/>"
    "<path d=\"M298 18H318C328 18 334 24 334 31C334 37 330 41 325 43L336 54H325L315 44H308V54H298ZM308 26V36H317C321 36 324 34 324 31C324 "
    "28 321 26 317 26Z\"/>"
    "<path d=\"M342 18H352V54H342Z\"/>"
    "<path d=\"M358 18H369L377 30L385 18H396L383 36L396 54H385L377 42L369 54H358L371 36Z\"/>"
    "</g></svg>";
} // namespace

ZandorixImageLogoComponent::ZandorixImageLogoComponent()
{
    logo = juce::Drawable::createFromImageData (logoSvg, std::strlen (logoSvg));
    if (logo != nullptr)
    {
        logo->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*logo);
    }
}

ZandorixImageLogoComponent::~ZandorixImageLogoComponent() = default;

void ZandorixImageLogoComponent::resized()
{
    if (logo != nullptr)
        logo->setTransformToFit (getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}

void ZandorixImageLogoComponent::mouseUp (const juce::MouseEvent&) { openWebsite(); }

void ZandorixImageLogoComponent::openWebsite() { juce::URL (websiteUrl).launchInDefaultBrowser(); }
