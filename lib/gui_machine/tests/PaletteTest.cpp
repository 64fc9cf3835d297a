/*
 * Pins the house look-and-feel to literal values: hue shades, the colour scheme, colour-id
 * defaults, the choice of typeface for a font, and the text form of fixed-point numbers. Most
 * tests walk a table of inputs and expected results and compare ARGB values or typeface pointers.
 * Some use the shared instance from houseLookAndFeel, while others construct a LookAndFeelZandorix
 * to see its state straight after construction. Typefaces are compared by address, because
 * getHouseTypeface must return the same object for the same name each time.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "GuiTestEnvironment.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/HouseFonts.h"

using juce::uint32;

namespace
{
// One hue index and the ARGB values its four shades must have. The index is signed so that
// negative values can be listed as well.
struct PaletteRow
{
    int hue;
    uint32 bright, medium, dark, darkest;
};

// Written out from the house palette table, not from the code.
const PaletteRow expectedPalette[] = {
    { 0, 0xffdf575e, 0xff8c4d5d, 0xff65282f, 0xff382729 },
    { 1, 0xfffb8469, 0xff956455, 0xff64423a, 0xff362a27 },
    { 2, 0xffeb9f6a, 0xff957a52, 0xff655236, 0xff3a332a },
    { 3, 0xffffff6a, 0xff979656, 0xff666538, 0xff3d3d2e },
    { 4, 0xff93fe7b, 0xff6e8d68, 0xff476540, 0xff303b2e },
    { 5, 0xff2dbc95, 0xff538a79, 0xff296251, 0xff263732 },
    { 6, 0xff4dbde8, 0xff5c7d87, 0xff375868, 0xff273336 },
    { 7, 0xff9a85cd, 0xff6c6abc, 0xff49415a, 0xff2a2734 },
    { 8, 0xffca95f3, 0xff856e91, 0xff564865, 0xff2d2633 },
    { 9, 0xfff0f0f0, 0xff646464, 0xff2b2b2b, 0xff1e1e1e },
    { 10, 0xff96b7b2, 0xff96b7b2, 0xff424f4d, 0xff262a29 },
    { 11, 0xffd6ab8b, 0xffd6ab8b, 0xff594b40, 0xff2d2825 },
    { 12, 0xffc4b4c4, 0xffc4b4c4, 0xff534a53, 0xff302d30 },
    { 13, 0xffc87474, 0xffc87474, 0xff553636, 0xff2c2222 },
    { 14, 0xff6c869e, 0xff6c869e, 0xff3a4952, 0xff282d30 },
    { 15, 0x00000000, 0x00000000, 0x00000000, 0x00000000 },
    // out of range, compared unsigned: row 14
    { 16, 0xff6c869e, 0xff6c869e, 0xff3a4952, 0xff282d30 },
    { 100, 0xff6c869e, 0xff6c869e, 0xff3a4952, 0xff282d30 },
    { -1, 0xff6c869e, 0xff6c869e, 0xff3a4952, 0xff282d30 },
    { std::numeric_limits<int>::min(), 0xff6c869e, 0xff6c869e, 0xff3a4952, 0xff282d30 },
};

// A negative hue needs no test of its own: -1 read as unsigned is 4294967295, far beyond the last
// row, so one upper bound catches both ends. The fallback is row 14 and not the last row, because
// row 15 is a valid hue whose four shades are fully transparent.
TEST (Palette, RowsByHueWithOutOfRangeFallback)
{
    auto& lf = houseLookAndFeel();
    for (const auto& row : expectedPalette)
    {
        // Adds the hue to any failure message below, since the four comparisons look alike for
        // each row.
        SCOPED_TRACE (row.hue);
        const auto& shades = lf.getHueShades (row.hue);
        EXPECT_EQ (shades.bright.getARGB(), row.bright);
        EXPECT_EQ (shades.medium.getARGB(), row.medium);
        EXPECT_EQ (shades.dark.getARGB(), row.dark);
        EXPECT_EQ (shades.darkest.getARGB(), row.darkest);
    }
}

TEST (Palette, HouseColourSchemeIsItsOwnAndNotInstalled)
{
    LookAndFeelZandorix lf;
    using UI = juce::LookAndFeel_V4::ColourScheme;
    // Listed in the order of the UIColour enum. The loop runs to numColours and indexes this array
    // without a bounds check, so it must hold an entry for each enum value.
    const uint32 expected[] = {
        0xff1e1e1e, 0xff1e1e1e, 0xff2b2b2b, 0xff646464, 0xfff0f0f0, 0xff646464, 0xfff0f0f0, 0xff646464, 0xfff0f0f0
    };
    for (int i = 0; i < UI::numColours; ++i)
        EXPECT_EQ (lf.getHouseColourScheme().getUIColour ((UI::UIColour) i).getARGB(), expected[i]) << i;

    // The framework base keeps its own default scheme for what the house class does not draw.
    EXPECT_TRUE (lf.getCurrentColourScheme() == juce::LookAndFeel_V4::getDarkColourScheme());
    EXPECT_EQ (lf.textPointHeight, 10.0f);
}

// A colour id and the ARGB value it must have in a freshly constructed look-and-feel.
struct IdDefault
{
    int id;
    uint32 argb;
};

// All 32 bits are compared, so a transparent default must also match in its colour channels:
// 0x001e1e1e and 0x00000000 both draw nothing, yet they count as different values. Code that takes
// such a default and raises its alpha would show the difference.
const IdDefault expectedColourDefaults[] = {
    // framework ids, one or more of every group
    { juce::TextButton::buttonColourId, 0xff1e1e1e },
    { juce::ResizableWindow::backgroundColourId, 0xff1e1e1e },
    { juce::TooltipWindow::textColourId, 0xff1e1e1e },
    { juce::KeyMappingEditorComponent::backgroundColourId, 0xff1e1e1e },
    { juce::Slider::rotarySliderFillColourId, 0xff2b2b2b },
    { juce::FileSearchPathListComponent::backgroundColourId, 0xff2b2b2b },
    { juce::PopupMenu::backgroundColourId, 0xff303030 },
    { juce::TooltipWindow::backgroundColourId, 0xff646464 },
    { juce::ComboBox::outlineColourId, 0xff646464 },
    { juce::CaretComponent::caretColourId, 0xff646464 },
    { juce::CodeEditorComponent::lineNumberTextId, 0xff646464 },
    { juce::PopupMenu::textColourId, 0xffa0a0a0 },
    { juce::PopupMenu::headerTextColourId, 0xffa0a0a0 },
    { juce::Label::textColourId, 0xfff0f0f0 },
    { juce::ScrollBar::thumbColourId, 0xfff0f0f0 },
    { juce::FileChooserDialogBox::titleTextColourId, 0xfff0f0f0 },
    { juce::Slider::trackColourId, 0xffffffff },
    { juce::MidiKeyboardComponent::whiteNoteColourId, 0xffffffff },
    { juce::TabbedComponent::outlineColourId, 0xff000000 },
    { juce::MidiKeyboardComponent::upDownButtonArrowColourId, 0xff000000 },
    { juce::Label::backgroundColourId, 0x00000000 },
    { juce::ComboBox::backgroundColourId, 0x00000000 },
    { juce::TooltipWindow::outlineColourId, 0x00000000 },
    { juce::Slider::textBoxBackgroundColourId, 0x001e1e1e },
    { juce::ToggleButton::tickDisabledColourId, 0x80f0f0f0 },
    { juce::TabbedButtonBar::tabOutlineColourId, 0x57646464 },
    { juce::CodeEditorComponent::lineNumberBackgroundId, 0x80646464 },
    { juce::Toolbar::backgroundColourId, 0x661e1e1e },
    { juce::Toolbar::buttonMouseOverBackgroundColourId, 0xff4b4b4b },
    { juce::Toolbar::buttonMouseDownBackgroundColourId, 0xff8f8f8f },
    { juce::HyperlinkButton::textColourId, 0xff9090f5 },
    { juce::MidiKeyboardComponent::keySeparatorLineColourId, 0x66000000 },
    { juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, 0x80ffff00 },
    { juce::MidiKeyboardComponent::keyDownOverlayColourId, 0xffb6b600 },
    { juce::MidiKeyboardComponent::upDownButtonBackgroundColourId, 0xffd3d3d3 },
    // house ids
    { 0x2000001, 0xff1e1e1e },
    { 0x2000004, 0xfff0f0f0 },
    { 0x2000005, 0xff1e1e1e },
    { 0x2000006, 0xfff0f0f0 },
    { 0x2000100, 0xff1e1e1e },
    { 0x2000101, 0xff2b2b2b },
    { 0x2000103, 0xff646464 },
    { 0x2000505, 0xff1e1e1e },
    { 0x2000506, 0x00000000 },
    { 0x2001033, 0xff646464 },
    { 0x2001035, 0xfff0f0f0 },
    { 0x2001109, 0xff646464 },
    { 0x200110a, 0x00000000 },
    { 0x200110b, 0xfff0f0f0 },
    { 0x200110d, 0xfff0f0f0 },
    { 0x200110e, 0xfff0f0f0 },
    { 0x200111f, 0x00000000 },
    { 0x2002030, 0xff1e1e1e },
    { 0x2002031, 0xfff0f0f0 },
    { 0x2002041, 0xff646464 },
    { 0x2002050, 0xfff0f0f0 },
    { 0x200205b, 0xff1e1e1e },
    { 0x2002330, 0xff2b2b2b },
    { 0x2002331, 0xff1e1e1e },
    { 0x2002350, 0xff646464 },
    { 0x2002351, 0xfff0f0f0 },
    { 0x2091239, 0xff808080 },
    { 0x209123a, 0xff2dbc95 },
    { 0x209123b, 0xffffff00 },
    { 0x209123c, 0xffffa500 },
    { 0x209123d, 0xffdf585e },
    { 0x20933a2, 0xfff0f0f0 },
    { 0x20b1012, 0xfff0f0f0 },
    { 0x20b1013, 0xff1e1e1e },
    { 0x2200100, 0xff1e1e1e },
    { 0x2200101, 0xff1e1e1e },
    { 0x2200102, 0xfff0f0f0 },
    { 0x2200103, 0xfff0f0f0 },
    { 0x2301293, 0xfff0f0f0 },
    { 0x2306503, 0xff434343 },
    { 0x23a9339, 0xff2dbce6 },
    { 0x2401001, 0xff2b2b2b },
    { 0x20028101, 0xff1e1e1e },
    { 0x20028102, 0xff646464 },
    { 0x200b1004, 0xffdf585e },
    { 0x200b1005, 0xffd7d7d7 },
    { 0x200b1006, 0xff787878 },
    { 0x20202020, 0xff1e1e1e },
    { 0x20202024, 0xfff0f0f0 },
    { 0x20206200, 0xfff0f0f0 },
    { 0x20206201, 0xfff0f0f0 },
    { 0x20206202, 0xff1e1e1e },
    { 0x20206203, 0xff1e1e1e },
    { 0x20206204, 0xfff0f0f0 },
    { 0x20206205, 0xfff0f0f0 },
    { 0x20206206, 0xff1e1e1e },
    { 0x20206207, 0xff1e1e1e },
    { 0x299300, 0xff1e1e1e },
    { 0x299301, 0xff646464 },
    { 0x299302, 0xff646464 },
    { 0x23388877, 0xff646464 },
};

TEST (Palette, ColourIdDefaultsAfterConstruction)
{
    LookAndFeelZandorix lf;
    for (const auto& c : expectedColourDefaults)
    {
        // Checked separately because findColour answers opaque black for an id nobody has set.
        // Without this, a row that expects 0xff000000, such as the tabbed component's outline,
        // would pass even if its default were missing.
        EXPECT_TRUE (lf.isColourSpecified (c.id)) << std::hex << c.id;
        EXPECT_EQ (lf.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;
    }
}

// Neither component has a look-and-feel of its own, so the first lookup ends at the default one,
// which has to be the house one for this to pass. A colour set on the parent reaches the child
// only when the lookup asks for inheritance through its second argument.
TEST (Palette, ComponentColourOverridesTheDefault)
{
    juce::Component parent, child;
    parent.addChildComponent (child);
    EXPECT_EQ (child.findColour (0x299300).getARGB(), 0xff1e1e1eu);
    parent.setColour (0x299300, juce::Colours::red);
    EXPECT_EQ (child.findColour (0x299300, true).getARGB(), juce::Colours::red.getARGB());
}

// A font request, by name and style flags, and the name of the house face that must answer it.
struct FaceCase
{
    const char* name;
    int styleFlags;
    const char* expectedFace;
};

// Three rules are covered. An exact house name gets its own face whatever the style flags say, so
// bold on "Grotesk Text 75" changes nothing. The generic sans name gives face 65 when bold and 55
// otherwise. Any other name here, including the serif and monospaced placeholders, gives face 55,
// even when bold.
TEST (Typefaces, FontsMapToTheHouseFaces)
{
    const auto sans = juce::Font::getDefaultSansSerifFontName();
    const FaceCase cases[] = {
        { "Grotesk Text 45", juce::Font::plain, "Grotesk Text 45" },
        { "Grotesk Text 55", juce::Font::plain, "Grotesk Text 55" },
        { "Grotesk Text 55", juce::Font::bold | juce::Font::italic, "Grotesk Text 55" },
        { "Grotesk Text 56", juce::Font::plain, "Grotesk Text 56" },
        { "Grotesk Text 65", juce::Font::plain, "Grotesk Text 65" },
        { "Grotesk Text 66", juce::Font::plain, "Grotesk Text 66" },
        { "Grotesk Text 75", juce::Font::plain, "Grotesk Text 75" },
        { "Grotesk Text 75", juce::Font::bold, "Grotesk Text 75" },
        { "<Sans-Serif>", juce::Font::plain, "Grotesk Text 55" },
        { "<Sans-Serif>", juce::Font::bold, "Grotesk Text 65" },
        { "<Sans-Serif>", juce::Font::italic, "Grotesk Text 55" },
        { "<Serif>", juce::Font::plain, "Grotesk Text 55" },
        { "<Monospaced>", juce::Font::bold, "Grotesk Text 55" },
        { "Arial", juce::Font::plain, "Grotesk Text 55" },
        { "grotesk text 75", juce::Font::plain, "Grotesk Text 55" }, // names match exactly
    };
    // The rows spell this placeholder out. If the toolkit used another one, they would be testing
    // an unknown name instead of the default sans font, so the test stops here.
    ASSERT_EQ (sans, "<Sans-Serif>");

    auto& lf = houseLookAndFeel();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.styleFlags));
        const juce::Font font (c.name, 14.0f, c.styleFlags);
        const auto face = lf.getTypefaceForFont (font);
        // Must come before the comparison, because two null pointers would compare equal and hide
        // a missing face.
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face.get(), getHouseTypeface (c.expectedFace).get());
    }
}

TEST (Typefaces, SixDistinctFacesCreatedOnceAndShared)
{
    // Holds plain addresses and owns nothing. The count is meaningful because the faces stay alive
    // between lookups; a face freed after its turn could give its address to the next one.
    std::set<juce::Typeface*> faces;
    for (const auto& f : houseFaces)
    {
        auto face = getHouseTypeface (f.typefaceName);
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face.get(), getHouseTypeface (f.typefaceName).get());
        faces.insert (face.get());
    }
    // That the six faces differ is required only when the font files are present. Without them the
    // loop above still demands a non-null face and the same pointer on a second lookup.
    if (houseFontFilesPresent())
    {
        EXPECT_EQ (faces.size(), 6u);
    }
    // An unknown name gives null here, whereas getTypefaceForFont answers "Arial" with face 55.
    // The fallback therefore belongs to the look-and-feel and not to this lookup, and callers of
    // getHouseTypeface must be ready for null.
    EXPECT_EQ (getHouseTypeface ("Roboto"), nullptr);

    // Another instance reads the same process-wide faces.
    LookAndFeelZandorix other;
    EXPECT_EQ (other.getTypefaceForFont (juce::Font ("Grotesk Text 65", 10.0f, 0)).get(), getHouseTypeface ("Grotesk Text 65").get());
}

TEST (Typefaces, ConcurrentFirstLookupsAgree)
{
    // Lookups may come from layout threads; every thread must see the same faces.
    std::vector<std::thread> threads;
    // Sized before any thread starts, so the vector never reallocates under them, and each thread
    // writes only its own element. That makes a lock unnecessary.
    std::vector<juce::Typeface*> seen (8);
    // The index is captured by value, because the loop changes i while earlier threads may still
    // be running.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([i, &seen] { seen[i] = getHouseTypeface ("Grotesk Text 75").get(); });
    // Joining makes the threads' writes visible here, so the results may be read only after this
    // loop.
    for (auto& t : threads)
        t.join();
    for (auto* face : seen)
        EXPECT_EQ (face, seen.front());
}

TEST (Typefaces, DefaultSansNameIsTheRegularFace)
{
    // Fonts resolve through the default look-and-feel, so a plain Font draws with the regular face.
    EXPECT_EQ (juce::Font (12.0f).getTypefacePtr().get(), getHouseTypeface ("Grotesk Text 55").get());
}

// The hue is stored as given, without clamping: 16 reads back as 16. The palette lookup is what
// maps it to row 14, whose bright shade is 0xff6c869e.
TEST (HasHue, DefaultsAndStoresWithoutRepaint)
{
    HasHue h;
    EXPECT_EQ (h.hue, 9);
    h.setHue (16);
    EXPECT_EQ (h.hue, 16);
    EXPECT_EQ (houseLookAndFeel().getHueShades (h.hue).bright.getARGB(), 0xff6c869eu);
}

// Values count 256ths and are cut to two decimals, not rounded: 7/256 is 0.027 and gives "0.02",
// and 255/256 is 0.996 and gives "0.99". The exception is 1/256, about 0.004, which would be cut
// to zero but reads "0.01", with its sign kept for -1.
TEST (FixedPointToText, Table)
{
    // The smallest int has no positive counterpart, so its row catches code that strips the sign
    // by negating in int. The expected text is -2147483648 / 256 = -8388608.
    const std::pair<int, const char*> cases[] = {
        { 0, "0.00" },
        { 256, "1.00" },
        { 384, "1.50" },
        { -384, "-1.50" },
        { 1, "0.01" },
        { 7, "0.02" },
        { 3, "0.01" },
        { -1, "-0.01" },
        { 8, "0.03" },
        { 255, "0.99" },
        { 25600, "100.00" },
        { -32768, "-128.00" },
        { std::numeric_limits<int>::min(), "-8388608.00" },
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ (fixedPointToText (v), juce::String (text)) << v;
}
} // namespace
