// The eight algorithm diagrams, written as SVG text from their boxes, paths and outputs.

#include <initializer_list>

#include "gui_faltrum/AlgorithmViewer.h"

namespace Faltrum
{
namespace
{
struct Box
{
    const char* name;
    float x, y;
};

using Points = std::initializer_list<juce::Point<float>>;

/** Builds one diagram in SVG units. */
class Diagram
{
public:
    Diagram (float w, float h) : width (w), height (h) {}

    Diagram& box (const Box& b)
    {
        // A 24 x 24 square with a 2-unit wall; the ring between the two squares is filled.
        body << "<path fill=\"#444f4d\" fill-rule=\"evenodd\" d=\"M" << n (b.x) << " " << n (b.y) << "h24v24h-24z M" << n (b.x + 2) << " "
             << n (b.y + 2) << "v20h20v-20z\"/>";
        text (b.name, b.x + 12.0f, b.y + 15.5f);
        return *this;
    }

    /** A solid path of stroke 2: a modulation line, a feedback loop or a solid output path. */
    Diagram& line (Points points)
    {
        juce::String d;
        for (const auto& p : points)
            d << (d.isEmpty() ? "M" : " L") << n (p.x) << " " << n (p.y);
        body << "<path fill=\"none\" stroke=\"#444f4d\" stroke-width=\"2\" d=\"" << d << "\"/>";
        return *this;
    }

    /** A dotted output path: 2 x 2 squares every 4 units along a vertical or horizontal run. */
    Diagram& dotsDown (float x, float y0, float y1)
    {
        for (float y = y0; y <= y1 + 0.01f; y += 4.0f)
            square (x - 1.0f, y - 1.0f);
        return *this;
    }

    Diagram& dotsAcross (float y, float x0, float x1)
    {
        for (float x = juce::jmin (x0, x1); x <= juce::jmax (x0, x1) + 0.01f; x += 4.0f)
            square (x - 1.0f, y - 1.0f);
        return *this;
    }

    /** The output labels on the bottom line, X under the left column and Y under the right one. */
    juce::String withOutputs (float xLeft, float yRight)
    {
        text ("X", xLeft, height - 2.45f);
        text ("Y", yRight, height - 2.45f);
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n (width) + "\" height=\"" + n (height) + "\" viewBox=\"0 0 " +
               n (width) + " " + n (height) +
               "\">"
               // Unpainted, over the whole view box: the viewer places a drawable by what it contains.
               + "<rect x=\"0\" y=\"0\" width=\"" + n (width) + "\" height=\"" + n (height) + "\" fill=\"none\"/>" + body + "</svg>";
    }

private:
    static juce::String n (float v) { return juce::String (v, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); }

    void square (float x, float y)
    {
        body << "<rect fill=\"#444f4d\" x=\"" << n (x) << "\" y=\"" << n (y) << "\" width=\"2\" height=\"2\"/>";
    }

    void text (const char* t, float x, float baseline)
    {
        body << "<text fill=\"#8cada8\" font-size=\"10\" text-anchor=\"middle\" x=\"" << n (x) << "\" y=\"" << n (baseline) << "\">" << t
             << "</text>";
    }

    float width, height;
    juce::String body;
};
} // namespace

const std::vector<juce::String>& AlgorithmViewer::diagrams()
{
    static const std::vector<juce::String> all = []
    {
        std::vector<juce::String> d;
        // 0: B2 > B1 to Y, A > C, B1 > C; feedback on A.
        d.push_back (Diagram (61.0f, 116.45f)
                         .box ({ "B2", 37, 0 })
                         .box ({ "A", 5, 32 })
                         .box ({ "B1", 37, 32 })
                         .box ({ "C", 5, 64 })
                         .line ({ { 49, 24 }, { 49, 32 } })
                         .line ({ { 16.64f, 56 }, { 16.64f, 64 } })
                         .line ({ { 37, 56 }, { 29, 64 } })
                         .line ({ { 5, 44 }, { 1, 44 }, { 1, 28 }, { 17, 28 }, { 17, 32 } })
                         .dotsDown (16, 90, 102)
                         .dotsDown (48, 58, 102)
                         .withOutputs (17, 49));
        // 1: A > C to X, B2 > B1 to Y; feedback on B2.
        d.push_back (Diagram (61.0f, 89.45f)
                         .box ({ "A", 0, 5 })
                         .box ({ "B2", 32, 5 })
                         .box ({ "C", 0, 37 })
                         .box ({ "B1", 32, 37 })
                         .line ({ { 12, 29 }, { 12, 37 } })
                         .line ({ { 44, 29 }, { 44, 37 } })
                         .line ({ { 44, 5 }, { 44, 1 }, { 60, 1 }, { 60, 17 }, { 56, 17 } })
                         .dotsDown (11, 63, 75)
                         .dotsDown (43, 63, 75)
                         .withOutputs (12, 44));
        // 2: A modulates C, B2 and B1; C and B2 to X, B1 to Y; feedback on A.
        d.push_back (Diagram (84.0f, 89.45f)
                         .box ({ "A", 30, 5 })
                         .box ({ "C", 0, 37 })
                         .box ({ "B2", 30, 37 })
                         .box ({ "B1", 60, 37 })
                         .line ({ { 30, 29 }, { 24, 37 } })
                         .line ({ { 42, 29 }, { 42, 37 } })
                         .line ({ { 54, 29 }, { 60, 37 } })
                         .line ({ { 30, 17 }, { 26, 17 }, { 26, 1 }, { 42, 1 }, { 42, 5 } })
                         .dotsDown (11, 63, 75)
                         .dotsDown (41, 63, 83)
                         .dotsAcross (83, 37, 17)
                         .dotsDown (71, 63, 75)
                         .withOutputs (12, 72));
        // 3: one column B2 > B1 > A > C; C to X, B1 to Y; feedback on B2.
        d.push_back (Diagram (43.39f, 133.45f)
                         .box ({ "B2", 5, 5 })
                         .box ({ "B1", 5, 33 })
                         .box ({ "A", 5, 61 })
                         .box ({ "C", 5, 89 })
                         .line ({ { 17, 29 }, { 17, 33 } })
                         .line ({ { 17, 57 }, { 17, 61 } })
                         .line ({ { 17, 85 }, { 17, 89 } })
                         .line ({ { 5, 17 }, { 1, 17 }, { 1, 1 }, { 17, 1 }, { 17, 5 } })
                         .dotsDown (16, 115, 119)
                         .dotsAcross (43, 31, 39)
                         .dotsDown (39, 43, 119)
                         .withOutputs (17, 39));
        // 4: B1 and B2 joined, both modulate A, A > C; C to X, A to Y; feedback on B1.
        d.push_back (Diagram (61.0f, 121.45f)
                         .box ({ "B1", 5, 5 })
                         .box ({ "B2", 37, 5 })
                         .box ({ "A", 5, 37 })
                         .box ({ "C", 5, 69 })
                         .line ({ { 29, 17 }, { 37, 17 } })
                         .line ({ { 16.64f, 29 }, { 16.64f, 37 } })
                         .line ({ { 37, 29 }, { 29, 37 } })
                         .line ({ { 16.64f, 61 }, { 16.64f, 69 } })
                         .line ({ { 5, 17 }, { 1, 17 }, { 1, 1 }, { 17, 1 }, { 17, 5 } })
                         .dotsDown (16, 95, 107)
                         .dotsAcross (47, 31, 43)
                         .dotsDown (47, 47, 107)
                         .withOutputs (17, 47));
        // 5: A > C, B2 > B1 and the two crossing diagonals; C to X, B1 to Y; feedback on A.
        d.push_back (Diagram (61.0f, 89.45f)
                         .box ({ "A", 5, 5 })
                         .box ({ "B2", 37, 5 })
                         .box ({ "C", 5, 37 })
                         .box ({ "B1", 37, 37 })
                         .line ({ { 17, 29 }, { 17, 37 } })
                         .line ({ { 49, 29 }, { 49, 37 } })
                         .line ({ { 29, 29 }, { 37, 37 } })
                         .line ({ { 37, 29 }, { 29, 37 } })
                         .line ({ { 5, 17 }, { 1, 17 }, { 1, 1 }, { 17, 1 }, { 17, 5 } })
                         .dotsDown (16, 63, 75)
                         .dotsDown (48, 63, 75)
                         .withOutputs (17, 49));
        // 6: A > C, B2 > B1; C and A to X, B1 and B2 to Y; feedback on A.
        d.push_back (Diagram (85.0f, 89.45f)
                         .box ({ "A", 5, 5 })
                         .box ({ "B2", 61, 5 })
                         .box ({ "C", 5, 37 })
                         .box ({ "B1", 61, 37 })
                         .line ({ { 17, 29 }, { 17, 37 } })
                         .line ({ { 73, 29 }, { 73, 37 } })
                         .line ({ { 5, 17 }, { 1, 17 }, { 1, 1 }, { 17, 1 }, { 17, 5 } })
                         .dotsDown (16, 63, 75)
                         .line ({ { 29, 16 }, { 40, 16 }, { 40, 83 }, { 22, 83 } })
                         .line ({ { 73, 61 }, { 73, 77 } })
                         .line ({ { 61, 16 }, { 50, 16 }, { 50, 83 }, { 68, 83 } })
                         .withOutputs (17, 73));
        // 7: A > C; C and B2 to X, B1 to Y; feedback on B1.
        d.push_back (Diagram (89.0f, 84.45f)
                         .box ({ "A", 0, 0 })
                         .box ({ "C", 0, 32 })
                         .box ({ "B2", 30, 32 })
                         .box ({ "B1", 60, 32 })
                         .line ({ { 12, 24 }, { 12, 32 } })
                         .line ({ { 72, 32 }, { 72, 28 }, { 88, 28 }, { 88, 44 }, { 84, 44 } })
                         .dotsDown (11, 58, 70)
                         .line ({ { 42, 56 }, { 42, 78 }, { 17, 78 } })
                         .line ({ { 72, 56 }, { 72, 72 } })
                         .withOutputs (12, 72));
        return d;
    }();
    return all;
}

} // namespace Faltrum
