#pragma once

#include "gui_machine/BaseKnob.h"
#include "korrim_model/PerformanceSetup.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Korrim
{
class KorrimAudioProcessor;
class Kit;

/** Holds one child inset by a margin of 4. */
class ConstrainedComponent : public juce::Component
{
public:
    explicit ConstrainedComponent (std::shared_ptr<juce::Component> child);
    ~ConstrainedComponent() override;

    juce::Component* getChild() const { return child.get(); }
    void resized() override;

    static constexpr int margin = 4;

private:
    std::shared_ptr<juce::Component> child;
};

/** The twelve scenes or macros as a 4 x 3 grid of squares, filled from the bottom row up; the held
    index is filled in the highlight colour. */
class MacroIdxComponent : public juce::Component
{
public:
    explicit MacroIdxComponent (juce::Colour highlight);
    void setIndex (int newIndex);
    int getIndex() const { return index; }
    void paint (juce::Graphics&) override;

private:
    juce::Colour highlight;
    int index = 0;
};

class SceneIdxComponent : public MacroIdxComponent
{
public:
    SceneIdxComponent() : MacroIdxComponent (juce::Colour (0xff6ecff6)) {}
};

class PerformanceIdxComponent : public MacroIdxComponent
{
public:
    PerformanceIdxComponent() : MacroIdxComponent (juce::Colour (0xffa65a95)) {}
};

/** The assignments of a kit's scene or performance setup, one row per entry, edited in place. Showing
    or refreshing a row sends nothing; one user edit sends the setup once. */
template <typename Setup>
class MacroTable : public juce::TableListBox,
                   public juce::TableListBoxModel,
                   public SafeChangeListener,
                   public juce::ComboBox::Listener,
                   public BaseKnob::Listener
{
public:
    using Entry = typename Setup::Entry;

    enum Columns
    {
        indexColumn = 1,
        trackColumn,
        parameterColumn,
        valueColumn
    };
    static constexpr int noneItem = 9999;

    explicit MacroTable (KorrimAudioProcessor& processor);
    ~MacroTable() override;

    /** -1 shows every entry, 0 to 11 only those of that scene or macro; the page refreshes after. */
    int filter = -1;
    void refreshEntries();
    const std::vector<Entry>& getRows() const { return rows; }

    Setup& getSetup();
    void transmit();

    /** Knob text of an entry value and the entry value of a knob position. */
    static int knobOf (int value) { return (value >> 8) - 64; }
    static int valueOf (double knob) { return static_cast<int> (knob + 64) << 8; }

    /** The parameter box's menu for a track with the given parameter ticked. */
    juce::PopupMenu makeParameterMenu (int track, int parameter);

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void deleteKeyPressed (int lastRowSelected) override;

    void sourceUpdated (SafeChangeBroadcaster&) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void knobValueChanged (BaseKnob&, double newValue) override;

private:
    template <typename Change>
    void changeRow (int row, Change change);

    KorrimAudioProcessor* const processor;
    std::vector<Entry> rows;
};

using SceneTable = MacroTable<SceneSetup>;
using PerformanceTable = MacroTable<PerformanceSetup>;

extern template class MacroTable<SceneSetup>;
extern template class MacroTable<PerformanceSetup>;
} // namespace Korrim
