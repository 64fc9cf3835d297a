/*
 * Provides the typefaces of the interface: six text faces built from compiled-in data, an icon
 * font read from the system, and a second icon font assembled from vector paths. The text faces
 * are created together on first use, wrapped so that they draw narrower, and kept for the life of
 * the process. A face that fails to load is replaced by the system sans and remembered, so
 * getHouseTypeface still has something to return for a known name. The two icon fonts are each
 * built once and then resized on request.
 */
#include "gui_machine/HouseFonts.h"

#include "gui_machine/Icons.h"
#include "zandorix/ZandorixLogger.h"

// The stand-in cuts, compiled in from the installed Roboto Condensed files (see CMakeLists.txt), drawn
// narrowed by houseFaceWidthScale: so their widths come close to the house faces' and the fixed strips of
// the layouts hold their texts.
extern const unsigned char tlHouseFaceRegular[], tlHouseFaceItalic[], tlHouseFaceMedium[], tlHouseFaceBold[], tlHouseFaceLight[],
    tlHouseFaceMediumItalic[];
extern const unsigned long tlHouseFaceRegularSize, tlHouseFaceItalicSize, tlHouseFaceMediumSize, tlHouseFaceBoldSize, tlHouseFaceLightSize,
    tlHouseFaceMediumItalicSize;

// The first string is the name that callers ask for; the file name serves the error message.
// Entries are matched to embeddedFaces by index, so both tables must be reordered together.
const HouseFace houseFaces[6] = {
    { "Grotesk Text 55", "RobotoCondensed-Regular.ttf" }, { "Grotesk Text 56", "RobotoCondensed-Italic.ttf" },
    { "Grotesk Text 65", "RobotoCondensed-Medium.ttf" },  { "Grotesk Text 75", "RobotoCondensed-Bold.ttf" },
    { "Grotesk Text 45", "RobotoCondensed-Light.ttf" },   { "Grotesk Text 66", "RobotoCondensed-MediumItalic.ttf" },
};

namespace
{
struct EmbeddedFace
{
    const unsigned char* data;
    // A reference binds to the size defined elsewhere without reading it while static objects are
    // still being set up.
    const unsigned long& size;
};
// In the order of houseFaces.
const EmbeddedFace embeddedFaces[std::size (houseFaces)] = {
    { tlHouseFaceRegular, tlHouseFaceRegularSize }, { tlHouseFaceItalic, tlHouseFaceItalicSize },
    { tlHouseFaceMedium, tlHouseFaceMediumSize },   { tlHouseFaceBold, tlHouseFaceBoldSize },
    { tlHouseFaceLight, tlHouseFaceLightSize },     { tlHouseFaceMediumItalic, tlHouseFaceMediumItalicSize },
};

const char* const fontAwesomeFile = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";

juce::Typeface::Ptr systemSans()
{
    // The height of 10 merely completes the Font; a typeface has no size of its own.
    return juce::Font::getDefaultTypefaceForFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 10.0f, juce::Font::plain));
}

// A face drawn narrower than its cut: advances and outlines scaled horizontally, heights unchanged.
class NarrowedTypeface : public juce::Typeface
{
public:
    // The inner face must not be null. Base classes are initialised before members, so its name
    // and style are read before the pointer is moved away.
    NarrowedTypeface (juce::Typeface::Ptr inner, float widthScale)
        : juce::Typeface (inner->getName(), inner->getStyle()), face (std::move (inner)), scale (widthScale)
    {
    }

    float getAscent() const override { return face->getAscent(); }
    float getDescent() const override { return face->getDescent(); }
    float getHeightToPointsFactor() const override { return face->getHeightToPointsFactor(); }
    // Widths, glyph offsets and outlines must all use the same factor, or text would be measured
    // differently from how it is drawn.
    float getStringWidth (const juce::String& text) override { return face->getStringWidth (text) * scale; }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        // Glyph numbers stay those of the inner face, which is why getOutlineForGlyph can pass
        // them straight on.
        face->getGlyphPositions (text, glyphs, xOffsets);
        for (auto& x : xOffsets)
            x *= scale;
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
    {
        if (!face->getOutlineForGlyph (glyphNumber, path))
            return false;
        path.applyTransform (juce::AffineTransform::scale (scale, 1.0f));
        return true;
    }

private:
    juce::Typeface::Ptr face;
    float scale;
};

juce::Typeface::Ptr loadFontFile (const juce::File& file)
{
    juce::MemoryBlock data;
    // A missing, unreadable or empty file gives a null pointer, and the caller chooses the
    // fallback.
    if (!file.existsAsFile() || !file.loadFileAsData (data) || data.getSize() == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

struct HouseTypefaces
{
    HouseTypefaces()
    {
        for (size_t i = 0; i < std::size (houseFaces); ++i)
        {
            faces[i] = juce::Typeface::createSystemTypefaceFor (embeddedFaces[i].data, (size_t) embeddedFaces[i].size);
            // The wrapper reads the inner face at once, so the null check has to come first.
            if (faces[i] != nullptr)
                faces[i] = new NarrowedTypeface (faces[i], houseFaceWidthScale);
            else
            {
                TL_LOG_ERROR ("the compiled-in face {} for \"{}\" cannot be read", houseFaces[i].fileName, houseFaces[i].typefaceName);
                allPresent = false;
                // The fallback keeps its normal width, so texts may run wider than the layouts
                // expect.
                faces[i] = systemSans();
            }
        }
    }

    juce::Typeface::Ptr faces[std::size (houseFaces)];
    bool allPresent = true;
};

HouseTypefaces& houseTypefaces()
{
    static HouseTypefaces instance; // thread-safe one-time creation
    return instance;
}

// The house icon font's glyphs, in em units (height 1, ascent 0.8), drawn as outlines of the icon paths.
juce::Path glyphOutline (const juce::Path& icon, bool closed)
{
    juce::Path shape;
    // Closed icons are filled as they are. Line icons would have no area to fill, so their strokes
    // are turned into an outline, 1.6 wide in the icon's own units.
    if (closed)
        shape = icon;
    else
        juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (shape, icon);
    const float side = 0.78f;
    // The shape keeps its proportions inside a box from x = 0.06 to 0.84 and y = -0.76 to 0.02.
    // Negative y lies above the baseline.
    shape.applyTransform (shape.getTransformToScaleToFit (0.06f, -0.76f, side, side, true));
    return shape;
}

juce::Path trashBinGlyph()
{
    juce::Path p;
    p.addRectangle (0.12f, -0.70f, 0.66f, 0.08f); // lid
    p.addRectangle (0.34f, -0.78f, 0.22f, 0.08f); // handle
    juce::Path body;
    body.addRectangle (0.18f, -0.58f, 0.54f, 0.64f);
    body.addRectangle (0.28f, -0.50f, 0.07f, 0.48f);
    body.addRectangle (0.415f, -0.50f, 0.07f, 0.48f);
    body.addRectangle (0.55f, -0.50f, 0.07f, 0.48f);
    // Under the even-odd rule the three inner rectangles become slots; with non-zero winding the
    // body would be solid.
    body.setUsingNonZeroWinding (false);
    p.addPath (body);
    // The rule of the outer path decides how the glyph is filled, so it has to be set here as
    // well. Lid and handle touch without overlapping and stay solid.
    p.setUsingNonZeroWinding (false);
    return p;
}

juce::Typeface::Ptr buildHouseIconTypeface()
{
    auto* face = new juce::CustomTypeface();
    face->setCharacteristics ("Zandorix Icons", "Regular", 0.8f, L' ');
    const auto& icons = getIconLibrary();
    int next = 0;
    auto addGlyphs = [&] (juce::juce_wchar first, juce::juce_wchar last)
    {
        for (auto c = first; c <= last; ++c)
        {
            // TrashbinButton relies on this letter. It takes no entry from the icon list, so the
            // letters after it continue without a gap.
            if (c == 's')
                face->addGlyph (c, trashBinGlyph(), 0.9f);
            else
            {
                // Icons are dealt out in list order and repeat when the list runs out, so adding
                // or moving an entry changes which character shows which icon. '0' to ';' use the
                // first 12 turns, so 'A' starts at index 12, modulo the list size. The list must
                // not be empty.
                const auto& entry = icons[(size_t) (next++) % icons.size()];
                const auto* path = entry.path;
                // Icons are recognised by address, so the entries must point to these very objects
                // and not to copies.
                const bool closed = path == &playIconPath || path == &dropDownArrowIconPath || path == &smallDropDownArrowIconPath ||
                                    path == &folderIconPath || path == &padlockBodyIconPath;
                face->addGlyph (c, glyphOutline (*path, closed), 0.9f);
            }
        }
    };
    addGlyphs ('0', ';');
    addGlyphs ('A', '~');
    return juce::Typeface::Ptr (face);
}

juce::Font cachedAtHeight (juce::Font& cached, float height)
{
    // juce::Font limits heights to the same range; without the clamp an extreme height would
    // differ from the stored one on every call.
    const float h = juce::jlimit (0.1f, 10000.0f, height);
    // The shared font is changed in place without a lock, so calls have to stay on one thread.
    if (cached.getHeight() != h)
        cached.setHeight (h);
    return cached;
}
} // namespace

juce::Typeface::Ptr getHouseTypeface (const juce::String& typefaceName)
{
    auto& set = houseTypefaces();
    for (size_t i = 0; i < std::size (houseFaces); ++i)
        if (typefaceName == houseFaces[i].typefaceName)
            return set.faces[i];
    // Names are compared exactly, and an unknown one gives null.
    return nullptr;
}

// The first call also builds the text faces, because their flag is known only afterwards.
bool houseFontFilesPresent() { return houseTypefaces().allPresent && juce::File (fontAwesomeFile).existsAsFile(); }

juce::Font getFontAwesome (float height)
{
    static juce::Font cached = []
    {
        // This runs once, so the warning appears at most once and a font installed later is not
        // picked up until a restart.
        auto face = loadFontFile (juce::File (fontAwesomeFile));
        if (face == nullptr)
            TL_LOG_WARN ("icon font {} not found; icon glyphs will be missing", fontAwesomeFile);
        return face != nullptr ? juce::Font (face) : juce::Font (systemSans());
    }();
    return cachedAtHeight (cached, height);
}

juce::Font getFontZandorix (float height)
{
    static juce::Font cached { buildHouseIconTypeface() };
    return cachedAtHeight (cached, height);
}
