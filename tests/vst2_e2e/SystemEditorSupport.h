#pragma once
// What the system editor tests share: the device host's log of realtime items, where the editor
// shows a component, the pointer through xdotool and the preferences of a machine in use.

#include "HostRunner.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>
#include <vector>

namespace systemeditor
{
struct Item
{
    int dataType, index, parameter, value;
    bool operator== (const Item& o) const
    {
        return dataType == o.dataType && index == o.index && parameter == o.parameter && value == o.value;
    }
};

/** The realtime items of the device host's "writes" answer (data type, argument, payload in hex). */
std::vector<Item> parseWrites (const std::string& text);

struct Bounds
{
    int x = 0, y = 0, w = 0, h = 0;
    int centreX() const { return x + w / 2; }
};

/** Where the open editor shows a component; nothing while it does not. */
std::optional<Bounds> boundsOf (InteractiveHost& host, const std::string& id);

/** Runs xdotool with the arguments; its output. */
std::string xdotool (const std::string& args);

/** The host's window on the screen: its top-left corner. */
std::optional<juce::Point<int>> windowOrigin();

/** The row of the brightest pixel in a column of an area (a fader's handle). */
int brightestRow (const juce::Image& image, int x, int top, int bottom);

/** The welcome screen and the power plan notice already seen, in the engine's home, as on a machine
    in use. */
void quietPreferences (const std::string& home);
} // namespace systemeditor
