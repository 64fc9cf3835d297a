/*
 * Draws a list of parameters as lines of name and value, set out in columns. setParameterIds()
 * chooses the list, and paint() has getLines() read the values afresh, so no text is cached
 * between paints.
 */
#include "gui_korrim/SoundPages.h"

#include "gui_machine/HouseFonts.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "korrim_model/KorrimInterface.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
ParameterListPage::ParameterListPage (KorrimAudioProcessor& processor, MachineDataObject& o, int t)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, &o, {}), track (t), object (o)
{
}

void ParameterListPage::setParameterIds (std::vector<juce::Identifier> ids)
{
    // Null ids stay in parameterIds as spacers, which getLines() turns into empty lines, but there
    // is no value behind them to watch.
    parameterIds = std::move (ids);
    std::vector<juce::Identifier> watched;
    for (const auto& id : parameterIds)
        if (!id.isNull())
            watched.push_back (id);
    addIds (watched);
    repaint();
}

juce::StringArray ParameterListPage::getLines() const
{
    juce::StringArray lines;
    for (const auto& id : parameterIds)
    {
        if (id.isNull())
        {
            lines.add ({});
            continue;
        }
        auto name = object.getDisplayName (id);
        if (name.isEmpty())
            name = id.toString();
        int value = 0;
        juce::String text;
        // Tries the value as a number, then as a string, and shows "-" when the object gives
        // neither.
        if (object.getValue (id, value))
            text = juce::String (value);
        else if (!object.getStringValue (id, text))
            text = "-";
        lines.add (name + ": " + text);
    }
    return lines;
}

void ParameterListPage::paint (juce::Graphics& g)
{
    auto* laf = dynamic_cast<LookAndFeelZandorix*> (&getLookAndFeel());
    const auto text = laf != nullptr ? laf->getHueShades (hue).bright : juce::Colour (0xfff0f0f0);
    g.setColour (text);
    g.setFont (juce::Font ("Grotesk Text 55", 11.0f, juce::Font::plain));
    const auto lines = getLines();
    const int rowHeight = 14;
    const int columns = juce::jmax (1, getWidth() / 170);
    const int rows = juce::jmax (1, (lines.size() + columns - 1) / columns);
    const int columnWidth = getWidth() / columns;
    for (int i = 0; i < lines.size(); ++i)
    {
        const int c = i / rows, r = i % rows;
        g.drawText (lines[i], c * columnWidth + 6, 4 + r * rowHeight, columnWidth - 8, rowHeight, juce::Justification::centredLeft, true);
    }
}

} // namespace Korrim
