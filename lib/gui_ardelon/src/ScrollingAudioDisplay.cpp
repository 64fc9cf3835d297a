/*
 * Draws scrolling waveform traces, either in an OpenGL context or with the software renderer in
 * paint. Both ways run the same steps: updateGenerators pulls new points, buildFrame turns the
 * traces into batches of triangles and lines, and the batches are drawn. Generators are kept in
 * groups whose traces advance together. The display's mutex guards the groups, the size, the
 * background and the freeze state, as OpenGL frames are built on a thread of their own; where a
 * generator's mutex is needed too, it is taken second.
 */
#include "gui_ardelon/ScrollingAudioDisplay.h"

#include "gui_shared/OpenGLRendererParent.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Ardelon
{
using namespace juce::gl;

// Positions pass through unchanged, so the vertices built below must already be in clip space,
// from -1 to 1 on both axes.
const char* const ScrollingAudioDisplay::vertexShaderSource =
    "attribute vec4 position;\nattribute vec4 sourceColour;\nattribute vec2 textureCoordIn;\n\nvarying vec4 destinationColour;\n"
    "varying vec2 textureCoordOut;\n\nvoid main()\n{\n    destinationColour = sourceColour;\n    textureCoordOut = textureCoordIn;\n"
    "    gl_Position = position;\n}\n";
const char* const ScrollingAudioDisplay::fragmentShaderSource =
    "varying vec4 destinationColour;\nvarying vec2 textureCoordOut;\n\nuniform sampler2D demoTexture;\nvoid main()\n{\n"
    "    gl_FragColor = destinationColour; \n}\n";

ScrollingAudioDisplay::ScrollingAudioDisplay (float initialScale, bool useOpenGL) : scale (initialScale), openGl (useOpenGL)
{
    setOpaque (false);
    attachContext();
}

ScrollingAudioDisplay::~ScrollingAudioDisplay()
{
    // Timer and context are stopped first, while the members their callbacks use still exist.
    stopTimer();
    detachContext();
}

bool ScrollingAudioDisplay::openGlSwitchedOn() { return OpenGLRendererParent::openGlWanted(); }

void ScrollingAudioDisplay::addGenerator (GeneratorPtr generator)
{
    if (generator == nullptr)
        return;
    const std::lock_guard<std::mutex> l (mutex);
    groups[generator->getGroup()].push_back (std::move (generator));
}

std::vector<ScrollingAudioDisplay::GeneratorPtr> ScrollingAudioDisplay::getGenerators()
{
    const std::lock_guard<std::mutex> l (mutex);
    // The caller gets shared pointers of its own, which stay valid after the lock is released.
    std::vector<GeneratorPtr> all;
    for (auto& [group, list] : groups)
        all.insert (all.end(), list.begin(), list.end());
    return all;
}

void ScrollingAudioDisplay::setSamplesPerPoint (int samplesPerPoint)
{
    const std::lock_guard<std::mutex> l (mutex);
    for (auto& [group, list] : groups)
        for (auto& g : list)
        {
            // The lock order is display first, then generator, as in the other methods; the
            // reverse order elsewhere could deadlock.
            const std::lock_guard<std::mutex> gl (g->getMutex());
            g->setSamplesPerPoint (samplesPerPoint);
        }
}

void ScrollingAudioDisplay::attachContext()
{
    if (!openGl)
    {
        // The software renderer draws a frame at every repaint.
        if (!isTimerRunning())
            startTimerHz (softwareFrameRateHz);
        return;
    }
    if (contextAttached)
        return;
    // The context's picture comes from renderOpenGL alone, and continuous repainting calls it
    // without any repaint of the component. The options and the renderer are set before attachTo,
    // which starts the rendering.
    context.setComponentPaintingEnabled (false);
    context.setContinuousRepainting (true);
    context.setMultisamplingEnabled (true);
    context.setRenderer (this);
    context.attachTo (*this);
    contextAttached = true;
}

void ScrollingAudioDisplay::detachContext()
{
    if (!openGl)
    {
        stopTimer();
        return;
    }
    if (!contextAttached)
        return;
    // Detaching waits for the render callbacks to end, and these take the mutex, so the mutex must
    // not be held here.
    context.detach();
    contextAttached = false;
}

void ScrollingAudioDisplay::setBackgroundColour (juce::Colour colour)
{
    const std::lock_guard<std::mutex> l (mutex);
    background = colour;
}

void ScrollingAudioDisplay::setFrozen (bool freeze)
{
    const std::lock_guard<std::mutex> l (mutex);
    // Un-frozen, the next frame shows the rings as they are now, new samples or not.
    if (frozen && !freeze)
        refreshAfterFreeze = true;
    frozen = freeze;
}

bool ScrollingAudioDisplay::isFrozen()
{
    const std::lock_guard<std::mutex> l (mutex);
    return frozen;
}

void ScrollingAudioDisplay::updateGenerators()
{
    const std::lock_guard<std::mutex> l (mutex);
    if (drawingSize.getWidth() < 1 || drawingSize.getHeight() < 1)
        return;
    for (auto& [group, list] : groups)
    {
        // The whole group moves by the count its slowest trace can offer, so its traces stay
        // aligned: with 5 and 3 points available both pull 3, and 2 wait for a later frame.
        int fewest = INT_MAX;
        for (auto& g : list)
        {
            const std::lock_guard<std::mutex> gl (g->getMutex());
            fewest = std::min (fewest, g->getAvailablePoints());
        }
        if (fewest < 1 || list.empty())
            continue;
        // pullPoints stands first in the condition so that points are taken even while frozen;
        // only the vertices stay as they were. In the reverse order a frozen display would stop
        // taking points.
        for (auto& g : list)
            if (g->pullPoints (fewest) && !frozen)
            {
                const std::lock_guard<std::mutex> gl (g->getMutex());
                g->refreshVertices();
            }
    }
    if (refreshAfterFreeze && !frozen)
    {
        for (auto& [group, list] : groups)
            for (auto& g : list)
            {
                const std::lock_guard<std::mutex> gl (g->getMutex());
                g->refreshVertices();
            }
        refreshAfterFreeze = false;
    }
}

juce::Point<int> ScrollingAudioDisplay::viewportSize (float s, double renderingScale, int width, int height) noexcept
{
    const auto side = [&] (int size)
    {
        // The scaled size is clamped before the conversion to int, and anything not finite becomes
        // 0. Halves round to the even number in the default rounding mode: 335 at a scale of 1 and
        // a rendering scale of 1.5 is 502.5 and gives 502.
        const double v = (double) s * renderingScale * (double) size;
        return std::isfinite (v) ? (int) std::nearbyint (std::clamp (v, 0.0, 65536.0)) : 0;
    };
    return { side (width), side (height) };
}

ScrollingAudioDisplay::Batches ScrollingAudioDisplay::buildBatches (const GroupMap& groups)
{
    Batches b;
    buildBatches (groups, b);
    return b;
}

void ScrollingAudioDisplay::buildBatches (const GroupMap& groups, Batches& b)
{
    // Works in two passes: the first counts the segments of the drawable traces, the second writes
    // them through raw pointers into vectors sized once. The caller must keep groups unchanged
    // meanwhile, since Planned holds plain pointers to the generators.
    struct Planned
    {
        WaveformPathGeneratorBase* generator;
        size_t points;
        bool line;
    };
    std::vector<Planned> planned;
    size_t filledSegments = 0, lineSegments = 0;
    for (const auto& [group, list] : groups)
        for (const auto& g : list)
        {
            if (!g->visible.load())
                continue;
            const std::lock_guard<std::mutex> gl (g->getMutex());
            const size_t n = g->getVertices().size();
            // Fewer than two points make no segment, and for n = 0 the n - 1 below would wrap
            // around to a huge size_t.
            if (g->area.getWidth() < 1 || g->area.getHeight() < 1 || n < 2)
                continue;
            planned.push_back ({ g.get(), n, g->lineMode });
            (g->lineMode ? lineSegments : filledSegments) += n - 1;
        }

    b.filledVertices.clear();
    b.filledIndices.clear();
    b.lineVertices.clear();
    b.lineIndices.clear();
    // A filled segment needs four vertices and six indices, a line segment two of each, so a
    // filled trace of 100 points reserves 396 vertices and 594 indices. The pointers below rely on
    // no resize until the writing is done.
    b.filledVertices.resize (filledSegments * 4);
    b.filledIndices.resize (filledSegments * 6);
    b.lineVertices.resize (lineSegments * 2);
    b.lineIndices.resize (lineSegments * 2);
    Vertex* fv = b.filledVertices.data();
    uint32_t* fi = b.filledIndices.data();
    Vertex* lv = b.lineVertices.data();
    uint32_t* li = b.lineIndices.data();
    // Each batch counts its own vertices, as its indices refer to positions in its own vertex
    // vector.
    uint32_t filledBase = 0, lineBase = 0;

    for (const auto& p : planned)
    {
        auto& g = *p.generator;
        const std::lock_guard<std::mutex> gl (g.getMutex());
        const auto& v = g.getVertices();
        // What was counted bounds what is written, whatever changed in between.
        const size_t n = std::min (p.points, v.size());
        if (n < 2)
            continue;
        const auto colour = g.getDrawingColour();
        Vertex proto { { 0.0f, 0.0f, 0.0f },
                       { 0.5f, 0.5f, 0.5f },
                       { colour.getRed() / 255.0f, colour.getGreen() / 255.0f, colour.getBlue() / 255.0f, colour.getAlpha() / 255.0f },
                       { 0.5f, 0.5f } };
        const int lane = g.lane;
        const auto y = [lane] (float value) { return laneY (lane, value); };
        // The width of 2 is divided by the number of points, not of segments: 4 points give steps
        // of 0.5 and segments from -1 to 0.5, so a trace ends one step before the right edge.
        // Using the planned count keeps the scale even if the trace has shrunk.
        const float step = 2.0f / (float) p.points;
        const auto put = [&proto] (Vertex*& out, float x, float yy)
        {
            proto.position[0] = x;
            proto.position[1] = yy;
            *out++ = proto;
        };
        for (size_t j = 1; j < n; ++j)
        {
            const float x0 = -1.0f + (float) (j - 1) * step, x1 = x0 + step;
            if (p.line)
            {
                put (lv, x0, y (v[j - 1].first));
                put (lv, x1, y (v[j].first));
                *li++ = lineBase;
                *li++ = lineBase + 1;
                lineBase += 2;
            }
            else
            {
                // Corners 0 and 1 form the left edge, 2 and 3 the right edge, each with the second
                // value before the first. The triangles 0-1-2 and 1-2-3 share a diagonal;
                // paintSoftware relies on this index order.
                put (fv, x0, y (v[j - 1].second));
                put (fv, x0, y (v[j - 1].first));
                put (fv, x1, y (v[j].second));
                put (fv, x1, y (v[j].first));
                for (uint32_t k : { 0u, 1u, 2u, 1u, 2u, 3u })
                    *fi++ = filledBase + k;
                filledBase += 4;
            }
        }
    }
    // A trace that shrank in between leaves its share unused.
    b.filledVertices.resize ((size_t) (fv - b.filledVertices.data()));
    b.filledIndices.resize ((size_t) (fi - b.filledIndices.data()));
    b.lineVertices.resize ((size_t) (lv - b.lineVertices.data()));
    b.lineIndices.resize ((size_t) (li - b.lineIndices.data()));
}

ScrollingAudioDisplay::Batches ScrollingAudioDisplay::buildFrame()
{
    Batches b;
    buildFrame (b);
    return b;
}

void ScrollingAudioDisplay::buildFrame (Batches& into)
{
    // buildBatches doesn't take the display's mutex itself, so it is held here for the whole walk
    // over the groups.
    const std::lock_guard<std::mutex> l (mutex);
    buildBatches (groups, into);
}

void ScrollingAudioDisplay::parentHierarchyChanged()
{
    const bool showing = isShowing();
    // A context is tied to the native window, which may be another one now, so it is detached in
    // any case and attached again only while showing. In software mode the same calls stop and
    // start the timer.
    detachContext();
    if (showing)
        attachContext();
}

void ScrollingAudioDisplay::resized()
{
    {
        const std::lock_guard<std::mutex> l (mutex);
        drawingSize = { 0, 0, getWidth(), getHeight() };
    }
    repaint();
}

void ScrollingAudioDisplay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::transparentBlack);
    if (!openGl)
        paintSoftware (g);
    g.setColour (juce::Colour (outlineColour));
    g.drawRect (getLocalBounds(), 1);
}

void ScrollingAudioDisplay::paintSoftware (juce::Graphics& g)
{
    updateGenerators();
    juce::Colour fill;
    {
        const std::lock_guard<std::mutex> l (mutex);
        fill = background;
    }
    g.fillAll (fill);
    buildFrame (frameBatches);
    const auto& b = frameBatches;
    const float w = (float) getWidth(), h = (float) getHeight();
    // Maps clip space to pixels and turns y downwards: at 400 by 100, the point (0, 0.5) lands on
    // (200, 25).
    const auto px = [&] (const Vertex& v)
    { return juce::Point<float> ((v.position[0] + 1.0f) * 0.5f * w, (1.0f - v.position[1]) * 0.5f * h); };
    const auto colourOf = [] (const Vertex& v) { return juce::Colour::fromFloatRGBA (v.colour[0], v.colour[1], v.colour[2], v.colour[3]); };

    // Runs of one colour become one path.
    juce::Path path;
    juce::Colour current;
    // Must run before current changes, since it draws the collected path in that colour.
    const auto flush = [&] (bool stroke)
    {
        if (path.isEmpty())
            return;
        g.setColour (current);
        if (stroke)
            g.strokePath (path, juce::PathStrokeType (2.0f));
        else
            g.fillPath (path);
        path.clear();
    };
    // Of a segment's six indices the fourth and fifth repeat corners 1 and 2, so the four corners
    // are read at offsets 0, 1, 2 and 5.
    for (size_t i = 0; i + 5 < b.filledIndices.size(); i += 6)
    {
        const auto& a = b.filledVertices[b.filledIndices[i]];
        if (colourOf (a) != current)
        {
            flush (false);
            current = colourOf (a);
        }
        const auto p0 = px (a), p1 = px (b.filledVertices[b.filledIndices[i + 1]]), p2 = px (b.filledVertices[b.filledIndices[i + 2]]),
                   p3 = px (b.filledVertices[b.filledIndices[i + 5]]);
        // The two triangles of a segment as one quad, a pixel wide at least so that thin bands show.
        path.startNewSubPath (p0);
        // The outline goes p0, p1, p3, p2, around the quad; in numeric order its sides would
        // cross.
        path.lineTo (p1);
        path.lineTo (p3.withX (std::max (p3.x, p1.x + 1.0f)));
        path.lineTo (p2.withX (std::max (p2.x, p0.x + 1.0f)));
        path.closeSubPath();
    }
    // Draws the last fill, so that the lines that follow start with an empty path.
    flush (false);
    for (size_t i = 0; i + 1 < b.lineIndices.size(); i += 2)
    {
        const auto& a = b.lineVertices[b.lineIndices[i]];
        if (colourOf (a) != current)
        {
            flush (true);
            current = colourOf (a);
        }
        path.startNewSubPath (px (a));
        path.lineTo (px (b.lineVertices[b.lineIndices[i + 1]]));
    }
    flush (true);
}

void ScrollingAudioDisplay::newOpenGLContextCreated()
{
    // GL objects belong to their context, so a new context needs a program of its own.
    shader.reset();
    createShaders();
}

void ScrollingAudioDisplay::openGLContextClosing()
{
    position.reset();
    normal.reset();
    sourceColour.reset();
    textureCoordIn.reset();
    shader.reset();
}

void ScrollingAudioDisplay::createShaders()
{
    position.reset();
    normal.reset();
    sourceColour.reset();
    textureCoordIn.reset();
    auto program = std::make_unique<juce::OpenGLShaderProgram> (context);
    // On failure shader stays null, and renderOpenGL then only clears to the background.
    if (!program->addVertexShader (vertexShaderSource) || !program->addFragmentShader (fragmentShaderSource) || !program->link())
        return;
    program->use();
    const auto attribute = [&] (const char* name) -> std::unique_ptr<juce::OpenGLShaderProgram::Attribute>
    {
        // The vertex shader declares no "normal", so its location is negative and its pointer
        // stays null; the draw code skips such attributes.
        if (glGetAttribLocation (program->getProgramID(), name) < 0)
            return {};
        return std::make_unique<juce::OpenGLShaderProgram::Attribute> (*program, name);
    };
    position = attribute ("position");
    normal = attribute ("normal");
    sourceColour = attribute ("sourceColour");
    textureCoordIn = attribute ("textureCoordIn");
    shader = std::move (program);
}

void ScrollingAudioDisplay::renderOpenGL()
{
    updateGenerators();
    juce::Colour clearColour;
    juce::Rectangle<int> size;
    {
        const std::lock_guard<std::mutex> l (mutex);
        clearColour = background;
        size = drawingSize;
    }
    juce::OpenGLHelpers::clear (clearColour);
    if (shader == nullptr)
        return;

    // The capabilities and blend factors are noted here and put back after drawing.
    const GLboolean wasMultisample = glIsEnabled (GL_MULTISAMPLE), wasPolygonSmooth = glIsEnabled (GL_POLYGON_SMOOTH),
                    wasLineSmooth = glIsEnabled (GL_LINE_SMOOTH), wasBlend = glIsEnabled (GL_BLEND);
    GLint blendSrc = GL_ONE, blendDst = GL_ZERO;
    glGetIntegerv (GL_BLEND_SRC_RGB, &blendSrc);
    glGetIntegerv (GL_BLEND_DST_RGB, &blendDst);
    glEnable (GL_MULTISAMPLE);
    glEnable (GL_POLYGON_SMOOTH);
    glEnable (GL_LINE_SMOOTH);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const auto viewport = viewportSize (scale.load(), context.getRenderingScale(), size.getWidth(), size.getHeight());
    glViewport (0, 0, viewport.x, viewport.y);
    shader->use();

    buildFrame (frameBatches);
    const auto& batches = frameBatches;
    const auto draw = [this] (const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices, GLenum mode)
    {
        if (vertices.empty() || indices.empty())
            return;
        GLuint buffers[2] = { 0, 0 };
        glGenBuffers (2, buffers);
        glBindBuffer (GL_ARRAY_BUFFER, buffers[0]);
        glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (vertices.size() * sizeof (Vertex)), vertices.data(), GL_STREAM_DRAW);
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (indices.size() * sizeof (uint32_t)), indices.data(), GL_STREAM_DRAW);
        // Component counts and byte offsets must match Vertex: three floats of position take 12
        // bytes, so the normal starts at 12, the colour at 24 and the texture coordinates at 40.
        const std::pair<juce::OpenGLShaderProgram::Attribute*, std::pair<GLint, size_t>> attributes[] = { { position.get(), { 3, 0 } },
                                                                                                          { normal.get(), { 3, 12 } },
                                                                                                          { sourceColour.get(), { 4, 24 } },
                                                                                                          { textureCoordIn.get(),
                                                                                                            { 2, 40 } } };
        for (const auto& [a, layout] : attributes)
            if (a != nullptr)
            {
                glVertexAttribPointer (a->attributeID, layout.first, GL_FLOAT, GL_FALSE, (GLsizei) sizeof (Vertex),
                                       reinterpret_cast<const GLvoid*> (layout.second));
                glEnableVertexAttribArray (a->attributeID);
            }
        glDrawElements (mode, (GLsizei) indices.size(), GL_UNSIGNED_INT, nullptr);
        for (const auto& [a, layout] : attributes)
            if (a != nullptr)
                glDisableVertexAttribArray (a->attributeID);
        glBindBuffer (GL_ARRAY_BUFFER, 0);
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers (2, buffers);
    };
    draw (batches.filledVertices, batches.filledIndices, GL_TRIANGLES);
    // The same width as the stroke in paintSoftware.
    glLineWidth (2.0f);
    draw (batches.lineVertices, batches.lineIndices, GL_LINES);

    glBlendFunc ((GLenum) blendSrc, (GLenum) blendDst);
    const auto restore = [] (GLenum cap, GLboolean was)
    {
        if (was)
            glEnable (cap);
        else
            glDisable (cap);
    };
    restore (GL_MULTISAMPLE, wasMultisample);
    restore (GL_POLYGON_SMOOTH, wasPolygonSmooth);
    restore (GL_LINE_SMOOTH, wasLineSmooth);
    restore (GL_BLEND, wasBlend);
    // Frames that returned early for want of a shader aren't counted. afterFrame runs on the
    // render thread, with none of the mutexes taken above still held.
    ++framesRendered;
    if (afterFrame)
        afterFrame();
}
} // namespace Ardelon
