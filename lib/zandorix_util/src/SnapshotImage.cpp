/*
 * Paints a JUCE component, children included, into an off-screen image scaled to the wanted width
 * and stores it as a PNG. The shorter overload fills in the user's documents folder and hands on
 * to the longer one. Sizes that leave nothing to draw, and a file that can't be opened, give an
 * empty juce::File.
 */
#include "zandorix/SnapshotImage.h"

juce::File saveImageAsPng (juce::Component& component, const juce::String& fileName, float targetWidth)
{
    return saveImageAsPng (component, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), fileName, targetWidth);
}

juce::File saveImageAsPng (juce::Component& component, const juce::File& folder, const juce::String& fileName, float targetWidth)
{
    // Written as a negated comparison so that a NaN width is turned away as well.
    if (component.getWidth() <= 0 || component.getHeight() <= 0 || !(targetWidth > 0.0f))
        return {};

    const float scale = targetWidth / static_cast<float> (component.getWidth());
    // Rounded outwards: a 300 x 101 component at width 150 has scale 0.5 and height 50.5, so the
    // image is 150 x 51.
    const auto area =
        component.getLocalBounds().toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return {};

    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::NativeImageType());
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
    }

    // An existing snapshot is kept: the new one is "<name> (2).png", "<name> (3).png", ...
    juce::File target = folder.getChildFile (fileName + ".png");
    for (int number = 2; target.exists(); ++number)
        target = folder.getChildFile (fileName + " (" + juce::String (number) + ").png");
    folder.createDirectory();
    juce::FileOutputStream stream (target, 16384);
    if (!stream.openedOk())
        return {};
    juce::PNGImageFormat png;
    png.writeImageToStream (image, stream);
    stream.flush();
    return target;
}
