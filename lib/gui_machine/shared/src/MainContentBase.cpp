#include "gui_shared/MainContentBase.h"

#include <cmath>

double MainContentBase::getZoomScale() const
{
    if (!isTransformed())
        return 1.0;
    const auto t = getTransform();
    return std::sqrt (std::abs ((double) t.mat00 * t.mat11 - (double) t.mat10 * t.mat01));
}

juce::Rectangle<int> getBoundsInMainContentComponent (juce::Component* component)
{
    if (component == nullptr)
        return {};
    MainContentBase* content = nullptr;
    for (auto* p = component->getParentComponent(); p != nullptr && content == nullptr; p = p->getParentComponent())
        content = dynamic_cast<MainContentBase*> (p);
    if (content == nullptr)
        return {};
    const double scale = content->getZoomScale();
    if (scale <= 0.0)
        return {};
    auto* top = content->getTopLevelComponent();
    const auto contentCorner = top->getLocalPoint (content, juce::Point<float>());
    const auto componentCorner = top->getLocalPoint (component, juce::Point<float>());
    // Corners in floating point, so that the zoom's fractional pixels do not shift the result; a value
    // a hair from a whole number is that number, so that 199.9999 does not truncate to 199.
    auto unzoomed = [scale] (float a, float b)
    {
        auto v = (double) (a - b) / scale;
        if (std::abs (v - std::round (v)) < 1.0e-4)
            v = std::round (v);
        return (int) v;
    };
    return { unzoomed (componentCorner.x, contentCorner.x), unzoomed (componentCorner.y, contentCorner.y), component->getWidth(),
             component->getHeight() };
}
