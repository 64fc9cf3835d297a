/*
 * Passes a panel's hue to its direct children that have one, then repaints.
 */
#include "gui_machine/Panel.h"

namespace zandorix
{

void Panel::setHue (int newHue)
{
    HasHue::setHue (newHue);
    for (auto* child : getChildren())
        if (auto* hued = dynamic_cast<HasHue*> (child))
            hued->setHue (newHue);
    repaint();
}

} // namespace zandorix
