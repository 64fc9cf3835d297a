#pragma once

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

/** Headless rendering of components for tests and the snapshot tool: software-rendered snapshots, PNG files,
    pixel probes, tolerant golden-image comparison and a graphics context that records what is drawn. */
namespace RenderHarness
{

/** Sets the component to w x h and renders it (with its children) at the given scale into an ARGB image. */
juce::Image snapshot (juce::Component&, int width, int height, float scale = 1.0f);

/** The knobs and faders shown in the component (which itself need not be on screen) whose change highlight
    has not yet faded. The fade runs on the pages' timers: a picture taken mid-fade depends on how many of
    their ticks the machine has run, so a golden picture is taken once this is 0. Controls for which `ignore`
    is true (one whose paint shows no highlight, say) are not counted. */
int highlightedControls (juce::Component&, const std::function<bool (juce::Component&)>& ignore = {});

/** Writes an image as PNG; false when the file cannot be written. */
bool writePng (const juce::Image&, const juce::File&);

/** Reads a PNG; an invalid image when the file is missing or unreadable. */
juce::Image readPng (const juce::File&);

/** The largest per-channel difference between two colours. */
int channelDistance (juce::Colour a, juce::Colour b);

struct GoldenResult
{
    bool matches = false;
    int differingPixels = 0;
    int maxChannelDelta = 0;
    juce::String message;
};

/** Compares an image with a golden PNG. Pixels whose channels differ by more than `tolerance` count as
    differing; the images match when at most `maxDifferingFraction` of the pixels differ. On a mismatch a
    diff image (differing pixels red over a dimmed copy of the actual image) is written to `diffFile`, and the
    actual image beside it. With the environment variable TL_UPDATE_GOLDENS=1 a missing or differing golden
    is rewritten from the actual image instead. */
GoldenResult compareWithGolden (const juce::Image& actual, const juce::File& golden, const juce::File& diffFile, int tolerance = 24,
                                float maxDifferingFraction = 0.01f);

/** One drawing operation, in the painted component's coordinates. */
struct DrawOp
{
    enum class Kind
    {
        fillRect,
        fillPath,
        drawImage,
        drawLine,
        glyph
    };

    Kind kind;
    juce::Rectangle<float> bounds; ///< transformed bounds of what was drawn
    juce::Colour colour;           ///< solid fill colour with the opacity applied (transparent for gradients)
    juce::Path path;               ///< transformed path for fillPath
    juce::Font font { 10.0f };     ///< current font for glyphs
    int glyph = 0;
};

/** A software renderer that also records every fill, path, image, line and glyph it draws. */
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    explicit RecordingContext (const juce::Image& target);

    std::vector<DrawOp> ops;

    /** The recorded operations of one kind. */
    std::vector<DrawOp> opsOfKind (DrawOp::Kind) const;

    /** Filled rectangles, in drawing order. */
    std::vector<DrawOp> fills() const { return opsOfKind (DrawOp::Kind::fillRect); }

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override { return inner.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return inner.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return inner.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { inner.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { inner.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { inner.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return inner.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return inner.getClipBounds(); }
    bool isClipEmpty() const override { return inner.isClipEmpty(); }
    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float opacity) override { inner.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { inner.endTransparencyLayer(); }
    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }
    void fillRect (const juce::Rectangle<int>&, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;
    void setFont (const juce::Font& f) override { inner.setFont (f); }
    const juce::Font& getFont() override { return inner.getFont(); }
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
        float opacity = 1.0f;
    };

    void record (DrawOp::Kind, juce::Rectangle<float> localBounds);

    juce::LowLevelGraphicsSoftwareRenderer inner;
    State state;
    std::vector<State> saved;
};

/** Paints with a recording context into a fresh w x h image: `paint` gets a Graphics on it. */
struct Recording
{
    juce::Image image;
    std::vector<DrawOp> ops;

    std::vector<DrawOp> opsOfKind (DrawOp::Kind) const;
    std::vector<DrawOp> fills() const { return opsOfKind (DrawOp::Kind::fillRect); }
    juce::Colour pixel (int x, int y) const { return image.getPixelAt (x, y); }
};
Recording record (int width, int height, const std::function<void (juce::Graphics&)>& paint);

/** Records a component's own paint (with its children) at its current size. */
Recording recordComponent (juce::Component&);

} // namespace RenderHarness
