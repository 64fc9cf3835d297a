/*
 * Gives the editor tests a started rig, golden image checks, synthetic mouse input and text dumps
 * of popup menus and model values. Failed checks are reported through non-fatal gtest
 * expectations, so the calling test carries on after one. Mouse events are built at a component's
 * centre and handed straight to its handlers, bypassing the desktop's own event routing.
 */
#include "VessikTestEnvironment.h"

namespace tltest
{
std::unique_ptr<VessikEditorRig> startedVessikRig()
{
    auto rig = std::make_unique<VessikEditorRig>();
    EXPECT_TRUE (rig->waitUntilRead());
    return rig;
}

void expectMatchesGolden (const juce::Image& image, const juce::String& name)
{
    const juce::File golden = juce::File (TL_GUI_GOLDEN_DIR).getChildFile (name + ".png");
    const juce::File out (TL_GUI_OUTPUT_DIR);
    out.createDirectory();
    // Written before the comparison, so the actual image is on disk whether or not the golden
    // matches.
    RenderHarness::writePng (image, out.getChildFile (name + ".png"));
    const auto result = RenderHarness::compareWithGolden (image, golden, out.getChildFile (name + "-diff.png"), 32, 0.02f);
    EXPECT_TRUE (result.matches) << name << ": " << result.message;
}

void pressOn (juce::Component& c, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    c.mouseDown (juce::MouseEvent (source, centre, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, centre, now, 1, false));
}

juce::MouseEvent mouseEventAt (juce::Component& c, int clicks)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, centre, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, centre, now, clicks, false);
}

void doubleClickOn (juce::Component& c) { c.mouseDoubleClick (mouseEventAt (c, 2)); }

juce::StringArray menuLines (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // The marks nest: the arrow goes inside the brackets and the star outside, so a greyed,
        // ticked submenu "FX" reads "(FX>)*".
        juce::String line = item.isSeparator ? "-" : item.text + (item.subMenu != nullptr ? ">" : "");
        if (!item.isSeparator && !item.isEnabled)
            line = "(" + line + ")";
        out.add (item.isTicked ? line + "*" : line);
    }
    return out;
}

const juce::PopupMenu* findSubMenu (const juce::PopupMenu& menu, const juce::String& title)
{
    // Direct entries alone are searched, not nested menus. The returned pointer is owned by the
    // menu's item, so it must not outlive `menu`.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == title)
            return it.getItem().subMenu.get();
    return nullptr;
}

juce::StringArray itemsWithIds (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        out.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    return out;
}

int valueOf (const MachineDataObject& object, const juce::Identifier& id)
{
    // The sentinel stands unless getValue overwrites it, so a stored -99999 could not be told from
    // a missing value.
    int v = -99999;
    object.getValue (id, v);
    return v;
}
} // namespace tltest
