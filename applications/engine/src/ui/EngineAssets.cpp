/*
 * Hands out the tray and window images as pointers into data built into the program, so a caller
 * loads no file and frees nothing. Two tray variants are PNG bytes and two are SVG text, the
 * latter made from one macro so that their shapes stay equal and only the fill differs. The result
 * does not name its format, so the drawing code must tell PNG from SVG by the bytes.
 */
#include "ui/EngineAssets.h"

#include <cstring>

namespace
{
#include "ui/TrayPngs.inc"

// The logo: a bar, its stem and two links, on a 933.9 x 666.8 view box.
#define TL_LOGO_SVG(fill)                                                                                                \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 933.9 666.8\" width=\"933.9\" height=\"666.8\">"            \
    "<g fill=\"" fill "\" fill-rule=\"evenodd\">"                                                                        \
    "<path d=\"M0 0H933.9V170H551V666.8H383V170H0Z\"/>"                                                                  \
    "<path d=\"M20 450a170 170 0 1 0 340 0a170 170 0 1 0 -340 0ZM95 450a95 95 0 1 1 190 0a95 95 0 1 1 -190 0Z\"/>"       \
    "<path d=\"M573.9 450a170 170 0 1 0 340 0a170 170 0 1 0 -340 0ZM648.9 450a95 95 0 1 1 190 0a95 95 0 1 1 -190 0Z\"/>" \
    "</g></svg>"

// The fill is joined to its neighbours as adjacent literals, so the argument must be a string
// literal, not a variable.
const char logoGrey[] = TL_LOGO_SVG ("#484848");
const char logoRed[] = TL_LOGO_SVG ("#FF0000");

// The product icon: the logo in the house gold on a dark rounded tile.
const char productIcon[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\" width=\"64\" height=\"64\">"
    "<rect x=\"1\" y=\"1\" width=\"62\" height=\"62\" rx=\"10\" fill=\"#2b2b2b\" stroke=\"#caae7f\" stroke-width=\"2\"/>"
    "<g fill=\"#caae7f\" fill-rule=\"evenodd\" transform=\"translate(8 14) scale(0.0514)\">"
    "<path d=\"M0 0H933.9V170H551V666.8H383V170H0Z\"/>"
    "<path d=\"M20 450a170 170 0 1 0 340 0a170 170 0 1 0 -340 0ZM95 450a95 95 0 1 1 190 0a95 95 0 1 1 -190 0Z\"/>"
    "<path d=\"M573.9 450a170 170 0 1 0 340 0a170 170 0 1 0 -340 0ZM648.9 450a95 95 0 1 1 190 0a95 95 0 1 1 -190 0Z\"/>"
    "</g></svg>";
} // namespace

AssetData getTrayIconVariant (int variant)
{
    switch (variant)
    {
        // sizeof counts the whole array; strlen would stop at the first zero byte inside a PNG.
        case 0: return { trayLogoDarkPng, sizeof (trayLogoDarkPng) };
        case 1: return { trayLogoLightPng, sizeof (trayLogoLightPng) };
        // SVG is text, so its size excludes the closing null character.
        case 2: return { logoGrey, std::strlen (logoGrey) };
        case 3: return { logoRed, std::strlen (logoRed) };
        default: return {};
    }
}

AssetData getProductIconSvg() { return { productIcon, std::strlen (productIcon) }; }
