// The operator controls' picture frames, drawn in code as SVG text.

#include <cmath>
#include <functional>

#include "gui_faltrum/OperatorControls.h"

namespace Faltrum
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

juce::String number (double v) { return juce::String (v, 2); }

/** An unpainted rectangle over the whole drawing: a drawable is placed by what it contains, so this makes
    the drawing's own frame the area that is stretched or centred. */
juce::String frameRect (int w, int h)
{
    return "<rect x=\"0\" y=\"0\" width=\"" + juce::String (w) + "\" height=\"" + juce::String (h) + "\" fill=\"none\"/>";
}

/** A waveform over one period as a 2-unit open stroke across the middle of a 101 x 76 frame. */
juce::String waveformSvg (const std::function<double (double)>& wave)
{
    constexpr int samples = 100;
    double peak = 0.0;
    for (int i = 0; i <= samples; ++i)
        peak = std::max (peak, std::abs (wave (twoPi * i / samples)));
    if (peak <= 0.0)
        peak = 1.0;
    juce::String points;
    for (int i = 0; i <= samples; ++i)
    {
        const double x = 0.5 + 100.0 * i / samples;
        const double y = 38.0 - 28.0 * wave (twoPi * i / samples) / peak;
        points << (i == 0 ? "M" : " L") << number (x) << " " << number (y);
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"101\" height=\"76\" viewBox=\"0 0 101 76\">" + frameRect (101, 76) +
           "<path d=\"" + points + "\" fill=\"none\" stroke=\"#444F4D\" stroke-width=\"2\"/></svg>";
}

/** Sum of sines with the given amplitude per harmonic number (1-based). */
std::function<double (double)> partials (std::function<double (int)> amplitude, int count)
{
    return [amplitude, count] (double p)
    {
        double s = 0.0;
        for (int n = 1; n <= count; ++n)
            s += amplitude (n) * std::sin (n * p);
        return s;
    };
}
} // namespace

const juce::StringArray& HarmonicsComponent::frameNames()
{
    static const juce::StringArray names = []
    {
        juce::StringArray n { "Sine 1" };
        for (int i = 2; i <= 8; ++i)
            n.add ("Saw " + juce::String (i));
        for (int i = 1; i <= 6; ++i)
            n.add ("Saw Reduction " + juce::String (i));
        n.add ("Odd Even Mix");
        for (int i = 2; i <= 6; ++i)
            n.add ("Square " + juce::String (i));
        for (int i = 1; i <= 4; ++i)
            n.add ("Square Reduction " + juce::String (i));
        for (int i = 1; i <= 3; ++i)
            n.add ("Bell " + juce::String (i));
        return n;
    }();
    return names;
}

const std::vector<juce::String>& HarmonicsComponent::drawings()
{
    static const std::vector<juce::String> frames = []
    {
        std::vector<juce::String> f;
        f.push_back (waveformSvg ([] (double p) { return std::sin (p); }));
        for (int k = 2; k <= 8; ++k) // saws of k harmonics
            f.push_back (waveformSvg (partials ([] (int n) { return 1.0 / n; }, k)));
        for (int r = 1; r <= 6; ++r) // saws whose upper harmonics fade faster with each step
            f.push_back (waveformSvg (partials ([r] (int n) { return std::pow (1.0 - r / 7.0, n - 1) / n; }, 8)));
        f.push_back (waveformSvg (partials ([] (int n) { return (n % 2 == 1 ? 1.0 : 0.5) / n; }, 8)));
        for (int k = 2; k <= 6; ++k) // squares of k odd harmonics
            f.push_back (waveformSvg (partials ([] (int n) { return n % 2 == 1 ? 1.0 / n : 0.0; }, 2 * k - 1)));
        for (int r = 1; r <= 4; ++r)
            f.push_back (waveformSvg (partials ([r] (int n) { return n % 2 == 1 ? std::pow (1.0 - r / 5.0, (n - 1) / 2) / n : 0.0; }, 11)));
        for (double ratio : { 3.5, 5.4, 7.1 }) // bells: an inharmonic partial over the fundamental
            f.push_back (waveformSvg ([ratio] (double p) { return std::sin (p) + 0.45 * std::sin (ratio * p) * (1.0 - p / twoPi); }));
        return f;
    }();
    return frames;
}

const std::vector<juce::String>& DetuneComponent::drawings()
{
    static const std::vector<juce::String> frames = []
    {
        std::vector<juce::String> f;
        for (int i = 0; i < numFrames; ++i)
        {
            const double b = i / (double) (numFrames - 1);
            const double lift = 16.0 * b, curl = 30.0 * b * b;
            juce::String d;
            // Upper line rising at its right end, lower line falling at its left end, middle line tilting.
            d << "M1 17.55 C" << number (40.0 - curl) << " 17.55 " << number (60.0 - curl * 0.5) << " " << number (17.55 - lift * 0.3)
              << " 73 " << number (17.55 - lift);
            d << " M1 " << number (29.65 + lift * 0.5) << " C" << number (25.0 + curl * 0.3) << " " << number (29.65 + lift * 0.4) << " "
              << number (49.0 - curl * 0.3) << " " << number (29.65 - lift * 0.4) << " 73 " << number (29.65 - lift * 0.5);
            d << " M1 " << number (41.7 + lift) << " C" << number (14.0 + curl * 0.5) << " " << number (41.7 + lift * 0.3) << " "
              << number (34.0 + curl) << " 41.7 73 41.7";
            f.push_back ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"74\" height=\"59\" viewBox=\"0 0 74 59\">" +
                         frameRect (74, 59) + "<path d=\"" + d + "\" fill=\"none\" stroke=\"#444F4D\" stroke-width=\"2\"/></svg>");
        }
        return f;
    }();
    return frames;
}

} // namespace Faltrum
