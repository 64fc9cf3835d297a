/*
 * Tests the layer selector, whose value is a four-bit mask with one bit for each track. A click
 * builds a menu of masks that leave out the selector's own track; the chosen row is written to the
 * kit and shown on the face. Menus are answered by a runner, so no window opens and the result is
 * known when clicked() returns. The tests also cover values coming from the instrument, the cell
 * geometry, the arrow and a golden picture.
 */
#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"
#include "KitTestSupport.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/LayerCombo.h"
#include "gui_harness/RenderHarness.h"
#include "gui_machine/MenuRunner.h"
#include "support/FaltrumLayerMenuPicture.h"

namespace tltest
{
using namespace Faltrum;
using juce::Rectangle;
using RenderHarness::DrawOp;

namespace
{
/** The masks a menu offers, from its custom rows. */
std::vector<int> rowMasks (juce::PopupMenu& menu)
{
    // Rows without a LayerOption are skipped, so the result holds the masks in menu order and
    // nothing else.
    std::vector<int> masks;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (auto* option = dynamic_cast<LayerOption*> (it.getItem().customComponent.get()))
        {
            // Ids are the mask plus one, because a menu result of 0 means dismissed and mask 0 is
            // a real choice.
            EXPECT_EQ (it.getItem().itemID, option->getMask() + 1);
            masks.push_back (option->getMask());
        }
    return masks;
}
/** A layer value as the instrument's voice configuration brings it, then the poll. */
void layerFromInstrument (FaltrumEditorRig& rig, const juce::Identifier& id, int mask)
{
    // Layer values go to the kit object itself, not to its Fx object, and reach the selector only
    // with the tick.
    rig.kit().setValueFromMachineClamped (id, mask, false);
    rig.tick();
}
} // namespace

TEST (FaltrumLayerCombo, MenusPerTrackAndTheChosenMask)
{
    auto rig = startedFaltrumRig();
    LayerCombo combo (rig->processor());
    combo.setSize (60, 28);
    EXPECT_EQ (combo.getName(), "Layer ComboBox");
    EXPECT_TRUE (combo.isOpaque());
    EXPECT_EQ (combo.face.getBounds(), Rectangle<int> (0, 0, 44, 28));

    // Bit 0 is the first track. Each row runs from no layer through the single tracks and the
    // pairs to all three others. For the first track that is 0, then 2, 4, 8, then 6, 10, 12, then
    // 14, with bit 0 never set.
    const std::vector<int> expected[] = {
        { 0, 2, 4, 8, 6, 10, 12, 14 }, { 0, 1, 4, 8, 5, 9, 12, 13 }, { 0, 1, 2, 8, 3, 9, 10, 11 }, { 0, 1, 2, 4, 3, 5, 6, 7 }
    };
    std::vector<int> shown;
    int pick = 0;
    bool openWhileShown = false;
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu& m)
        {
            shown = rowMasks (m);
            // Read while the menu is up, since the flag is down again by the time clicked()
            // returns.
            openWhileShown = combo.menuOpen;
            return pick;
        });
    for (int t = 0; t < 4; ++t)
    {
        SCOPED_TRACE (t);
        EXPECT_EQ (LayerCombo::optionsFor (t), expected[t]);
        // The track decides which masks are offered and the parameter id decides what is written,
        // so both are set before the click.
        combo.track = t;
        combo.setParameterId (getLayerId ((std::uint64_t) t));
        pick = 0;
        combo.clicked();
        EXPECT_EQ (shown, expected[t]);
        EXPECT_TRUE (openWhileShown);
        EXPECT_FALSE (combo.menuOpen);
    }

    // Track 2 active: the row of tracks 1 and 3 is mask 5; dismissing writes nothing.
    combo.track = 1;
    combo.setParameterId (Kit_Layer2);
    // The starting mask is not assumed; it is only compared after the dismissed menu.
    const int earlier = valueOf (rig->kit(), Kit_Layer2);
    pick = 0;
    combo.clicked();
    EXPECT_EQ (valueOf (rig->kit(), Kit_Layer2), earlier);
    pick = 5 + 1;
    combo.clicked();
    EXPECT_EQ (valueOf (rig->kit(), Kit_Layer2), 5);
    // The face shows the new mask without a tick in between.
    EXPECT_EQ (combo.face.getMask(), 5);
}

TEST (FaltrumLayerCombo, FollowsOnlyTheWatchedIdentifier)
{
    auto rig = startedFaltrumRig();
    LayerCombo combo (rig->processor());
    combo.track = 0;
    combo.setParameterId (Kit_Layer1);
    layerFromInstrument (*rig, Kit_Layer1, 6);
    EXPECT_EQ (combo.face.getMask(), 6);

    combo.track = 2;
    // Watching a new identifier replaces the old one, so from here on only the third layer may
    // change the face.
    combo.setParameterId (Kit_Layer3);
    layerFromInstrument (*rig, Kit_Layer3, 3);
    EXPECT_EQ (combo.face.getMask(), 3);
    layerFromInstrument (*rig, Kit_Layer1, 12); // watched before: no longer reported
    EXPECT_EQ (combo.face.getMask(), 3);
    // Calls the handler directly with the old identifier, so the selector itself has to reject it
    // and not just the subscription.
    combo.onDataChanged (&rig->kit(), Kit_Layer1, 9);
    EXPECT_EQ (combo.face.getMask(), 3);
    combo.setLayerMask (10);
    EXPECT_EQ (combo.face.getMask(), 10);
}

TEST (FaltrumLayerCombo, GridCellsAndArrow)
{
    // Bits 0 to 3 are top left, top right, bottom left and bottom right, so 5 fills the left
    // column and 10 the right. 0x1f3 has extra high bits; its low four are 3, which fills the top
    // row.
    for (const int mask : { 0, 5, 10, 15, 0x1f3 })
    {
        SCOPED_TRACE (mask);
        LayerOption option (mask);
        int w = 0, h = 0;
        option.getIdealSize (w, h);
        EXPECT_EQ (w, 32);
        EXPECT_EQ (h, 32);
        option.setSize (32, 32);
        const auto image = RenderHarness::snapshot (option, 32, 32);
        // 32 x 32: s = 28, k = 14, cells 12 x 12 at (3, 3), (17, 3), (3, 17), (17, 17).
        for (int bit = 0; bit < 4; ++bit)
        {
            const auto cell = LayerOption::cellBounds (bit, 32, 32);
            // The lowest bit of the index picks the column and the next one picks the row.
            EXPECT_EQ (cell, Rectangle<int> (bit & 1 ? 17 : 3, bit & 2 ? 17 : 3, 12, 12)) << bit;
            const bool set = (mask & (1 << bit)) != 0;
            // The corner has the cell colour whether or not the bit is set, as an outline. Only
            // the centre tells a set cell from an empty one.
            EXPECT_LE (distanceTo (image.getPixelAt (cell.getX(), cell.getY()), LayerOption::cellColour), 2) << bit;
            EXPECT_EQ (distanceTo (image.getPixelAt (cell.getCentreX(), cell.getCentreY()), LayerOption::cellColour) <= 2, set) << bit;
        }
    }
    // A wide row keeps square cells, centred.
    EXPECT_EQ (LayerOption::cellBounds (0, 100, 32), Rectangle<int> (37, 3, 12, 12));
    // Too small for any cell: the size stops at 0 instead of going negative.
    EXPECT_EQ (LayerOption::cellBounds (3, 2, 2), Rectangle<int> (3, 3, 0, 0));

    auto rig = startedFaltrumRig();
    for (const auto& [width, open] : { std::pair<int, bool> { 60, false }, { 60, true }, { 20, false } })
    {
        SCOPED_TRACE (juce::String (width) + (open ? " open" : " closed"));
        LayerCombo combo (rig->processor());
        combo.setSize (width, 28);
        // Set by hand, so the open arrow can be drawn without running a menu.
        combo.menuOpen = open;
        const auto rec = RenderHarness::recordComponent (combo);
        const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
        ASSERT_EQ (glyphs.size(), 1u);
        // The arrow has the rightmost 26 pixels, from 34 at a width of 60. A width of 20 is less
        // than that, so the area starts at 0.
        const int areaLeft = width - juce::jmin (width, 26);
        EXPECT_GE (glyphs[0].bounds.getX(), (float) areaLeft);
        EXPECT_LE (glyphs[0].bounds.getRight(), (float) width + 0.5f);
        // The glyph of U+F106 while open, U+F107 while closed.
        juce::Array<int> expectedGlyph;
        juce::Array<float> offsets;
        // The recording holds glyph numbers, not characters, so the expected character is looked
        // up in the font that was actually used.
        glyphs[0].font.getGlyphPositions (juce::String::charToString ((juce::juce_wchar) (open ? 0xf106 : 0xf107)), expectedGlyph, offsets);
        ASSERT_EQ (expectedGlyph.size(), 1);
        EXPECT_EQ (glyphs[0].glyph, expectedGlyph[0]);
        const auto fills = rec.fills();
        ASSERT_FALSE (fills.empty());
        EXPECT_EQ (fills[0].colour, juce::Colour (0xff1e1e1e));
        // The face leaves 16 pixels for the arrow: 60 gives 44 and 20 gives 4.
        EXPECT_EQ (combo.face.getWidth(), juce::jmax (width - 16, 0));
    }
}
} // namespace tltest

namespace tltest
{
TEST (FaltrumLayerCombo, PictureOfTheOpenMenus)
{
    auto rig = startedFaltrumRig();
    const auto image = faltrumLayerMenuPicture (rig->processor());
    const auto result = RenderHarness::compareWithGolden (image, goldenFile ("FaltrumLayerCombo"), outputFile ("FaltrumLayerCombo"));
    EXPECT_TRUE (result.matches) << result.message;
}
} // namespace tltest
