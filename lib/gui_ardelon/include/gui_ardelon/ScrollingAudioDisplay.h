#pragma once
// The effects processor's oscilloscope: several traces scrolling from right to left, drawn on an OpenGL
// context of its own, or by the software renderer when OpenGL is switched off.

#include "gui_ardelon/WaveformPathGeneratorBase.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Ardelon
{
class ScrollingAudioDisplay : public juce::Component, public juce::OpenGLRenderer, private juce::Timer
{
public:
    /** One vertex of the GPU buffers. */
    struct Vertex
    {
        float position[3];
        float normal[3];
        float colour[4];
        float textureCoord[2];
    };
    static_assert (sizeof (Vertex) == 48, "the vertex record is 48 bytes");

    /** One frame's arrays: filled traces as triangles, line traces as segments. */
    struct Batches
    {
        std::vector<Vertex> filledVertices;
        std::vector<uint32_t> filledIndices;
        std::vector<Vertex> lineVertices;
        std::vector<uint32_t> lineIndices;
    };

    using GeneratorPtr = std::shared_ptr<WaveformPathGeneratorBase>;
    using GroupMap = std::map<int, std::vector<GeneratorPtr>>;

    static const char* const vertexShaderSource;
    static const char* const fragmentShaderSource;
    static constexpr juce::uint32 outlineColour = 0xff404040;
    static constexpr int softwareFrameRateHz = 30;

    /** useOpenGL false paints the same frames with the software renderer (the editors' OpenGL switch). */
    explicit ScrollingAudioDisplay (float scale, bool useOpenGL = openGlSwitchedOn());
    ~ScrollingAudioDisplay() override;

    static bool openGlSwitchedOn();

    void addGenerator (GeneratorPtr generator);
    /** Every generator, group by group in the order added. */
    std::vector<GeneratorPtr> getGenerators();
    /** Every generator's chunk := int (n x its source rate / 48000.0). */
    void setSamplesPerPoint (int samplesPerPoint);

    void attachContext();
    void detachContext();
    bool isContextAttached() const noexcept { return contextAttached; }
    bool usesOpenGL() const noexcept { return openGl; }

    /** The frame's first step: every group advances by the fewest whole points any of its generators
        holds; the vertices follow unless frozen. */
    void updateGenerators();
    /** The frame's arrays, counted and filled under one hold of the display mutex. */
    Batches buildFrame();
    /** The same into arrays kept from frame to frame (the renderers' own, so a frame allocates only when
        it needs more room than the last). */
    void buildFrame (Batches& into);
    /** The arrays of the generators in groups; the caller holds the display mutex (the function takes each
        generator's). */
    static Batches buildBatches (const GroupMap& groups);
    static void buildBatches (const GroupMap& groups, Batches& into);

    /** y (v) = E x v + F of a lane: 1 full height, 2 upper half, 3 lower half, else flat at the centre;
        what lies far outside the view (a hostile sample) is held just beyond it. */
    static float laneY (int lane, float v) noexcept
    {
        float y = 0.0f;
        switch (lane)
        {
            case 1: y = 0.99f * v; break;
            case 2: y = 0.495f * v + 0.5f; break;
            case 3: y = 0.495f * v - 0.5f; break;
            default: return 0.0f;
        }
        return std::isnan (y) ? 0.0f : std::clamp (y, -offView, offView);
    }
    static constexpr float offView = 4.0f;
    /** Viewport size: scale x rendering scale x component size, halves to even. */
    static juce::Point<int> viewportSize (float scale, double renderingScale, int width, int height) noexcept;

    // Written by the owner under the display mutex.
    void setBackgroundColour (juce::Colour colour);
    void setFrozen (bool frozen);
    bool isFrozen();
    std::mutex& getMutex() noexcept { return mutex; }
    /** The editor's zoom; the owner sets it, then detaches, re-attaches and lays the display out again. */
    std::atomic<float> scale;

    /** Frames drawn on the context so far (render thread's count). */
    int getNumFramesRendered() const noexcept { return framesRendered.load(); }
    /** Called on the render thread after each frame is drawn, before the buffers are swapped. */
    std::function<void()> afterFrame;

    // juce::Component
    void parentHierarchyChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    // juce::OpenGLRenderer
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

private:
    void timerCallback() override { repaint(); }
    void createShaders();
    void paintSoftware (juce::Graphics&);

    const bool openGl;
    juce::OpenGLContext context;
    bool contextAttached = false;
    std::unique_ptr<juce::OpenGLShaderProgram> shader;
    std::unique_ptr<juce::OpenGLShaderProgram::Attribute> position, normal, sourceColour, textureCoordIn;
    std::mutex mutex;
    GroupMap groups;
    juce::Rectangle<int> drawingSize;
    juce::Colour background { 0xff000000 };
    bool frozen = false;
    bool refreshAfterFreeze = false;
    std::atomic<int> framesRendered { 0 };
    Batches frameBatches; // the render thread's (or, without OpenGL, the message thread's)
};
} // namespace Ardelon
