#pragma once
// The filter page's geometry, checked control by control: each lies on the painted plate of its half
// and inside its own column, and no control covers another.

#include "gui_brenvik/EnvelopePanel.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tltest
{
inline void expectFilterPageControlsInPlace (Brenvik::EnvelopePanel& p, const juce::String& where)
{
    using R = juce::Rectangle<int>;
    const int w = p.getWidth(), h = p.getHeight();
    const int half = juce::jmin (h, juce::roundToInt (h * 0.5));
    const int plateW = juce::jmax (w - 16, 0), plateH = juce::jmax (half - 16, 0) + 4;
    const R upper (8, 8, plateW, plateH), lower (8, h - half + 4, plateW, plateH);

    struct Column
    {
        juce::Component *label, *box, *bar;
    };
    const Column columns[] = {
        { &p.attackLabel, &p.attack, &p.attackBar },          { &p.decayLabel, &p.decay, &p.decayBar },
        { &p.sustainLabel, &p.sustain, &p.sustainBar },       { &p.releaseLabel, &p.release, &p.releaseBar },
        { &p.frequencyLabel, &p.frequency, &p.frequencyBar }, { &p.resonanceLabel, &p.resonance, &p.resonanceBar },
        { &p.depthLabel, &p.envDepth, &p.depthBar },
    };
    const std::vector<juce::Component*> upperOnes = { &p.envelopeHeading, &p.envelopeGraph,  &p.attackLabel,  &p.attack,
                                                      &p.attackBar,       &p.decayLabel,     &p.decay,        &p.decayBar,
                                                      &p.decayInfLabel,   &p.decayInfinite,  &p.sustainLabel, &p.sustain,
                                                      &p.sustainBar,      &p.releaseLabel,   &p.release,      &p.releaseBar,
                                                      &p.releaseInfLabel, &p.releaseInfinite };
    const std::vector<juce::Component*> lowerOnes = { &p.filterHeading,  &p.offButton,    &p.typeSelector, &p.filterGraph,
                                                      &p.frequencyLabel, &p.frequency,    &p.frequencyBar, &p.resonanceLabel,
                                                      &p.resonance,      &p.resonanceBar, &p.depthLabel,   &p.envDepth,
                                                      &p.depthBar };
    const auto shown = [] (juce::Component* c) { return c->isVisible() && !c->getBounds().isEmpty(); };
    const auto text = [&] (juce::Component* c)
    {
        juce::String name = c->getName();
        if (auto* l = dynamic_cast<juce::Label*> (c))
            name = "label \"" + l->getText() + "\"";
        return where + ": " + name + " " + typeid (*c).name() + " " + c->getBounds().toString();
    };

    // Every child is one of the two halves' controls, and lies on that half's plate.
    int children = 0;
    for (auto* c : p.getChildren())
        children += shown (c) ? 1 : 0;
    int listed = 0;
    for (const auto& [plate, members] : { std::pair { upper, upperOnes }, std::pair { lower, lowerOnes } })
        for (auto* c : members)
            if (shown (c))
            {
                ++listed;
                EXPECT_TRUE (plate.contains (c->getBounds())) << text (c) << " off its plate " << plate.toString();
            }
    EXPECT_EQ (listed, children) << where << ": a child the check does not know";

    // A column's bar stays under its box; an "Inf" switch under its label, right of its box.
    for (const auto& c : columns)
        if (shown (c.bar) && shown (c.box))
        {
            EXPECT_TRUE (c.bar->getX() >= c.box->getX() && c.bar->getRight() <= c.box->getRight()) << text (c.bar) << " beside its box";
        }
    for (const auto& [label, toggle, box] :
         { std::tuple<juce::Component*, juce::Component*, juce::Component*> { &p.decayInfLabel, &p.decayInfinite, &p.decay },
           { &p.releaseInfLabel, &p.releaseInfinite, &p.release } })
        if (shown (toggle))
        {
            EXPECT_TRUE (toggle->getX() >= label->getX() && toggle->getRight() <= label->getRight())
                << text (toggle) << " beside its label";
            EXPECT_GE (toggle->getX(), box->getRight()) << text (toggle) << " over its box";
        }

    // No two controls cover each other, and no label covers a control. Labels may share their strip
    // (the release label reaches into its neighbours), and a bar rides on its own box.
    const auto isLabel = [] (juce::Component* c) { return dynamic_cast<juce::Label*> (c) != nullptr; };
    const auto ownBar = [&] (juce::Component* a, juce::Component* b)
    {
        for (const auto& c : columns)
            if ((a == c.bar && b == c.box) || (a == c.box && b == c.bar))
                return true;
        return false;
    };
    std::vector<juce::Component*> all = upperOnes;
    all.insert (all.end(), lowerOnes.begin(), lowerOnes.end());
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
        {
            auto *a = all[i], *b = all[j];
            if (!shown (a) || !shown (b) || (isLabel (a) && isLabel (b)) || ownBar (a, b))
                continue;
            EXPECT_FALSE (a->getBounds().intersects (b->getBounds())) << text (a) << " covers " << text (b);
        }
}
} // namespace tltest
