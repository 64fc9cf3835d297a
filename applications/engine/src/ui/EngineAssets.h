#pragma once
// The engine's drawn assets: tray logos, the logo drawing and the product icon.
#include <cstddef>

struct AssetData
{
    const void* data = nullptr;
    size_t size = 0;
};

/** Variant 0: near-black 45 x 32 PNG; 1: near-white PNG; 2: logo drawing in 0x484848; 3: in 0xFF0000.
    Any other number gives no data. */
AssetData getTrayIconVariant (int variant);
/** The product icon drawn in the status window's header (SVG). */
AssetData getProductIconSvg();
