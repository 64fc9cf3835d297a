#pragma once

#include "VessikTestEnvironment.h"

#include "gui_machine/MenuRunner.h"
#include "vessik_model/Sound.h"

#include <optional>

namespace tltest
{
/** A page on one of the rig's objects: the instrument's reports arrive through the update timer's poll. */
struct SoundPageFixture
{
    SoundPageFixture() : rig (startedVessikRig()) {}

    Vessik::Kit& kit() { return rig->model().getKit(); }

    /** The instrument reports a value; the next poll delivers it. */
    void report (MachineDataObject& object, const juce::Identifier& id, int value)
    {
        object.setValueFromMachine (id, value, false);
        rig->tick();
    }

    std::unique_ptr<VessikEditorRig> rig;
};

/** Menus shown while it lives: each one answered with `answer`, the parameter and destination value recorded. */
struct MenuRecorder
{
    template <typename Page>
    MenuRecorder (Page& page, int answer = 0)
        : runner (
              [this, &page, answer] (juce::PopupMenu& m)
              {
                  shown.push_back ({ page.menu.getParameterId(), page.menu.destinationValue, page.menu.sourceMask });
                  lines = menuLines (m);
                  return answer;
              })
    {
    }

    struct Shown
    {
        juce::Identifier id;
        int destinationValue, mask;
    };
    std::vector<Shown> shown;
    juce::StringArray lines;
    ScopedMenuRunner runner;
};

/** A press of the given buttons at a point of the page, delivered to the page as its mouse listener
    sees it (from the child under the point, or the page itself). */
inline void pressAt (juce::Component& page, juce::Point<int> p,
                     juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier))
{
    page.setVisible (true);
    auto* target = page.getComponentAt (p);
    if (target == nullptr)
        target = &page;
    const auto local = target->getLocalPoint (&page, p).toFloat();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    page.mouseDown (juce::MouseEvent (source, local, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, target, target, now, local, now, 1, false));
}

/** Moves the mouse over an envelope graph's handle, presses it and drags by (dx, dy) steps until `done`
    holds or `steps` moves were made; true when `done` held. */
template <typename Graph>
bool dragHandle (Graph& graph, int stage, juce::Point<int> step, const std::function<bool()>& done, int steps = 400)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const auto& h = graph.points[(size_t) stage];
    const juce::Point<float> start (h.x, h.y);
    const auto event = [&] (juce::Point<float> at, juce::ModifierKeys mods, bool dragged)
    { return juce::MouseEvent (source, at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &graph, &graph, now, start, now, 1, dragged); };
    graph.mouseMove (event (start, {}, false));
    graph.mouseDown (event (start, juce::ModifierKeys::leftButtonModifier, false));
    bool reached = false;
    for (int i = 1; i <= steps && !reached; ++i)
    {
        graph.mouseDrag (event (start + (step * i).toFloat(), juce::ModifierKeys::leftButtonModifier, true));
        reached = done();
    }
    graph.mouseUp (event (start, {}, true));
    return reached;
}

inline void expectBounds (const juce::Component& c, juce::Rectangle<int> r, const char* what)
{
    EXPECT_EQ (c.getBounds(), r) << what << ": " << c.getBounds().toString() << " vs " << r.toString();
}

/** A page on the editor's background with the instrument's values shown. */
inline juce::Image pictureOf (juce::Component& page, VessikEditorRig& rig, int w, int h)
{
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }
    } view;
    view.addAndMakeVisible (page);
    view.setSize (w, h);
    page.setBounds (view.getLocalBounds());
    rig.tick (3);
    EXPECT_TRUE (deliverPostedMessages());
    auto image = RenderHarness::snapshot (view, w, h);
    view.removeChildComponent (&page);
    return image;
}
} // namespace tltest
