/*
 * Renders components and paint functions into images for tests and judges them in two ways: pixel
 * by pixel against a stored PNG, or by the drawing calls that were made. snapshot() gives an image
 * that compareWithGolden() can check, with files going through readPng() and writePng(). record()
 * paints through a RecordingContext, which notes a call in target coordinates and then passes it
 * to an inner renderer, so a recording holds both the operations and the picture. For that the
 * context keeps its own transform, fill and opacity in step with the inner renderer.
 */
#include "gui_harness/RenderHarness.h"

#include "gui_machine/BaseKnob.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/Sliders.h"

#include <cstdlib>

namespace RenderHarness
{

juce::Image snapshot (juce::Component& component, int width, int height, float scale)
{
    component.setBounds (component.getX(), component.getY(), width, height);
    if (width <= 0 || height <= 0)
        return {};
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

// Walks the tree and counts controls whose highlight is above zero. A hidden child is left out
// with everything below it, while `ignore` leaves out just the control it accepts: that control's
// children are still visited.
int highlightedControls (juce::Component& c, const std::function<bool (juce::Component&)>& ignore)
{
    float highlight = 0.0f;
    if (auto* knob = dynamic_cast<BaseKnob*> (&c))
        highlight = knob->highlight;
    else if (auto* fader = dynamic_cast<VerticalSlider::ExtendedSlider*> (&c))
        highlight = fader->highlight;
    else if (auto* rotary = dynamic_cast<DrawnRotarySlider*> (&c))
        highlight = rotary->highlight;
    int n = highlight > 0.0f && !(ignore && ignore (c)) ? 1 : 0;
    for (auto* child : c.getChildren())
        if (child->isVisible())
            n += highlightedControls (*child, ignore);
    return n;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (!image.isValid())
        return false;
    file.getParentDirectory().createDirectory();
    // A juce::FileOutputStream opens an existing file for appending, so without the delete the new
    // PNG would land behind the old bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (!out.openedOk())
        return false;
    juce::PNGImageFormat png;
    // The flush comes before the status is read, because a write error may show only when the
    // buffered bytes reach the disk.
    return png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}

juce::Image readPng (const juce::File& file)
{
    if (!file.existsAsFile())
        return {};
    return juce::ImageFileFormat::loadFrom (file);
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    const int d[] = { std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
                      std::abs ((int) a.getBlue() - (int) b.getBlue()), std::abs ((int) a.getAlpha() - (int) b.getAlpha()) };
    // The largest single difference counts, not the sum: (10, 20, 30, 255) against (12, 15, 30,
    // 255) gives 5.
    return juce::jmax (d[0], d[1], juce::jmax (d[2], d[3]));
}

GoldenResult compareWithGolden (const juce::Image& actual, const juce::File& golden, const juce::File& diffFile, int tolerance,
                                float maxDifferingFraction)
{
    GoldenResult result;
    const bool update = juce::SystemStats::getEnvironmentVariable ("TL_UPDATE_GOLDENS", {}) == "1";
    const auto expected = readPng (golden);

    if (!actual.isValid())
    {
        result.message = "nothing was rendered";
        return result;
    }

    // Images of different size cannot be compared pixel by pixel, so this case ends here: in
    // update mode with a new golden, otherwise with the rendered image saved beside the diff file.
    if (!expected.isValid() || expected.getBounds() != actual.getBounds())
    {
        if (update && writePng (actual, golden))
        {
            result.matches = true;
            result.message = "golden written: " + golden.getFullPathName();
            return result;
        }
        writePng (actual, diffFile.getSiblingFile (diffFile.getFileNameWithoutExtension() + "-actual.png"));
        result.message =
            expected.isValid() ? "size differs from " + golden.getFullPathName() : "golden missing: " + golden.getFullPathName();
        return result;
    }

    juce::Image diff (juce::Image::ARGB, actual.getWidth(), actual.getHeight(), true);
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt (x, y);
            const int delta = channelDistance (a, expected.getPixelAt (x, y));
            // Taken before the tolerance test, so the maximum also covers pixels that pass.
            result.maxChannelDelta = juce::jmax (result.maxChannelDelta, delta);
            if (delta > tolerance)
            {
                ++result.differingPixels;
                diff.setPixelAt (x, y, juce::Colours::red);
            }
            else
            {
                diff.setPixelAt (x, y, a.withMultipliedBrightness (0.4f).withAlpha (1.0f));
            }
        }

    // The product is cut to a whole number: 30 x 11 pixels at a fraction of 0.01 allow 3 differing
    // pixels.
    const int allowed = (int) ((float) (actual.getWidth() * actual.getHeight()) * maxDifferingFraction);
    result.matches = result.differingPixels <= allowed;
    if (result.matches)
        return result;

    // Reached only after a failed comparison, so update mode leaves a golden that still matches
    // within tolerance untouched.
    if (update && writePng (actual, golden))
    {
        result.matches = true;
        result.message = "golden rewritten: " + golden.getFullPathName();
        return result;
    }

    writePng (diff, diffFile);
    writePng (actual, diffFile.getSiblingFile (diffFile.getFileNameWithoutExtension() + "-actual.png"));
    result.message = juce::String (result.differingPixels) + " pixels differ (allowed " + juce::String (allowed) + ", max channel delta " +
                     juce::String (result.maxChannelDelta) + "); diff image " + diffFile.getFullPathName();
    return result;
}

//==============================================================================
RecordingContext::RecordingContext (const juce::Image& target) : inner (target) {}

std::vector<DrawOp> RecordingContext::opsOfKind (DrawOp::Kind kind) const
{
    std::vector<DrawOp> out;
    for (const auto& op : ops)
        if (op.kind == kind)
            out.push_back (op);
    return out;
}

void RecordingContext::setOrigin (juce::Point<int> o)
{
    // The new step applies before the older ones. After an origin of (10, 5) and then a scale of
    // 2, the local point (1, 1) becomes (2, 2) and then (12, 7).
    state.transform = juce::AffineTransform::translation ((float) o.x, (float) o.y).followedBy (state.transform);
    inner.setOrigin (o);
}

void RecordingContext::addTransform (const juce::AffineTransform& t)
{
    state.transform = t.followedBy (state.transform);
    inner.addTransform (t);
}

void RecordingContext::saveState()
{
    saved.push_back (state);
    inner.saveState();
}

void RecordingContext::restoreState()
{
    // A restore without a matching save keeps the current state instead of reading from an empty
    // stack.
    if (!saved.empty())
    {
        state = saved.back();
        saved.pop_back();
    }
    inner.restoreState();
}

void RecordingContext::setFill (const juce::FillType& f)
{
    state.fill = f;
    inner.setFill (f);
}

void RecordingContext::setOpacity (float o)
{
    state.opacity = o;
    inner.setOpacity (o);
}

// Adds one operation with its bounds in target coordinates; under a rotation that is the box
// around the turned rectangle. The colour is filled in for plain colour fills only, with the
// opacity multiplied into its alpha, so gradients and image fills keep the default colour.
void RecordingContext::record (DrawOp::Kind kind, juce::Rectangle<float> localBounds)
{
    DrawOp op { kind, localBounds.transformedBy (state.transform), {}, {}, inner.getFont(), 0 };
    if (state.fill.isColour())
        op.colour = state.fill.colour.withMultipliedAlpha (state.opacity);
    ops.push_back (op);
}

void RecordingContext::fillRect (const juce::Rectangle<int>& r, bool replace)
{
    record (DrawOp::Kind::fillRect, r.toFloat());
    inner.fillRect (r, replace);
}

void RecordingContext::fillRect (const juce::Rectangle<float>& r)
{
    record (DrawOp::Kind::fillRect, r);
    inner.fillRect (r);
}

void RecordingContext::fillRectList (const juce::RectangleList<float>& list)
{
    for (const auto& r : list)
        record (DrawOp::Kind::fillRect, r);
    inner.fillRectList (list);
}

void RecordingContext::fillPath (const juce::Path& p, const juce::AffineTransform& t)
{
    record (DrawOp::Kind::fillPath, p.getBoundsTransformed (t));
    ops.back().path = p;
    // record() has just pushed the operation, so back() is this one. The path gets the same two
    // transforms as the bounds, in the same order.
    ops.back().path.applyTransform (t.followedBy (state.transform));
    inner.fillPath (p, t);
}

void RecordingContext::drawImage (const juce::Image& image, const juce::AffineTransform& t)
{
    record (DrawOp::Kind::drawImage, image.getBounds().toFloat().transformedBy (t));
    inner.drawImage (image, t);
}

void RecordingContext::drawLine (const juce::Line<float>& line)
{
    record (DrawOp::Kind::drawLine, juce::Rectangle<float> (line.getStart(), line.getEnd()));
    inner.drawLine (line);
}

void RecordingContext::drawGlyph (int glyphNumber, const juce::AffineTransform& t)
{
    // A glyph is recorded as an empty rectangle at its transformed origin, so its bounds tell the
    // position and not the size.
    record (DrawOp::Kind::glyph, juce::Rectangle<float> (0, 0, 0, 0).transformedBy (t));
    ops.back().glyph = glyphNumber;
    inner.drawGlyph (glyphNumber, t);
}

std::vector<DrawOp> Recording::opsOfKind (DrawOp::Kind kind) const
{
    std::vector<DrawOp> out;
    for (const auto& op : ops)
        if (op.kind == kind)
            out.push_back (op);
    return out;
}

Recording record (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    Recording result;
    // At least one pixel each way, since an image of zero size is not valid and could not be
    // painted on.
    result.image = juce::Image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true, juce::SoftwareImageType());
    {
        // The inner block ends the Graphics and the context before the image is handed out; the
        // operations are moved out first because they belong to the context.
        RecordingContext context (result.image);
        juce::Graphics g (context);
        paint (g);
        result.ops = std::move (context.ops);
    }
    return result;
}

Recording recordComponent (juce::Component& component)
{
    // The component must already have its size. Passing true leaves out the component's own alpha
    // level.
    return record (component.getWidth(), component.getHeight(),
                   [&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

} // namespace RenderHarness
