#pragma once
// The preset's equalizer section: the Low and High knobs and the response of the instrument's tone
// circuit, modelled as four sections whose gains follow Low, High and the selected character circuit.

#include "gui_ardelon/ArdelonKnobs.h"
#include "gui_ardelon/ModulationPopupMenu.h"

#include "gui_machine/GraphComponents.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"

#include "machine_data/MachineDataListener.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

namespace Ardelon
{
/** H(s) = (b0 + b1 s + b2 s^2) / (a0 + a1 s + a2 s^2) of one section. */
class TransferFunctionCommon
{
public:
    virtual ~TransferFunctionCommon() = default;
    /** Recomputes the coefficients from one control gain. */
    virtual void update (double x) = 0;
    /** |H(j omega)| with the three terms of each side added without their cross products. */
    double getMagnitude (double omega) const noexcept;

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
};

class BunFilterTransferFunction : public TransferFunctionCommon
{
public:
    static constexpr double R1 = 56000.0, R2 = 470000.0, R3 = 110000.0, C1 = 3.3e-8;
    void update (double x) override;
};

class LowShelfFilterTransferFunction : public TransferFunctionCommon
{
public:
    static constexpr double R1 = 22000.0, R2 = 100000.0, C1 = 3.3e-8;
    void update (double x) override;
};

class LowPassFilterTransferFunction : public TransferFunctionCommon
{
public:
    static constexpr double R = 33000.0, C1 = 1e-10;
    void update (double x) override;
};

class HighShelfFilterTransferFunction : public TransferFunctionCommon
{
public:
    static constexpr double R1 = 47000.0, R2 = 10000.0, C1 = 2.2e-9;
    void update (double x) override;
};

/** The tone circuit: Low drives the band and low-shelf sections, High the low-pass and high-shelf
    sections, each through the voltage laws of the selected circuit. */
class EqualizerCircuitModel
{
public:
    static constexpr double Vmax = 4.7;
    static constexpr double Nmax = 32767.0;
    static constexpr double Vdb = -0.033;

    /** The linear gain of a control voltage: 10^((v / Nmax x Vmax / Vdb) / 20). */
    static double gainOf (double v) noexcept;
    /** The band and low-shelf voltages (e, d) of the current L and circuit. */
    std::pair<double, double> lowSideVoltages() const noexcept;
    /** The low-pass and high-shelf voltages (p, q) of the current H and circuit. */
    std::pair<double, double> highSideVoltages() const noexcept;

    void updateLowSide();
    void updateHighSide();
    /** The product of the four sections' magnitudes at f Hz. */
    double getMagnitude (double frequency) const noexcept;

    double L = 0.0, H = 0.0;
    int k = 0;
    BunFilterTransferFunction band;
    LowShelfFilterTransferFunction lowShelf;
    LowPassFilterTransferFunction lowPass;
    HighShelfFilterTransferFunction highShelf;
};

class EqualizerGraph : public juce::Component, public HasHue
{
public:
    static constexpr float lowestFrequency = 20.0f, highestFrequency = 20000.0f, frequencyStep = 0.1f;
    static constexpr float lowestLevel = -1.5f, highestLevel = 0.75f;

    EqualizerGraph();

    void setLowValue (int raw);
    void setHighValue (int raw);
    /** The curve in model coordinates (x log10 f, y log10 of the magnitude), before the view transform. */
    juce::Path buildModelPath() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    EqualizerCircuitModel model;
    juce::AffineTransform view;
    zandorix::LineGridComponent grid;
};

class EqualizerPanel : public zandorix::Panel,
                       public MachineDataObject::Listener<int, MachineDataObject>,
                       public BaseKnob::Listener,
                       public juce::Timer
{
public:
    EqualizerPanel (ArdelonAudioProcessor& processor, MachineDataObject& presetObject);
    ~EqualizerPanel() override;

    void setParameterIds (const juce::Identifier& low, const juce::Identifier& high, const juce::Identifier& circuit);

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int raw) override;
    void knobValueChanged (BaseKnob& knob, double value) override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    SmallLabel lowLabel { "Low" }, highLabel { "High" };
    ArdelonBidirectionalHighResKnob low { "Low" }, high { "High" };
    EqualizerGraph graph;

private:
    ArdelonAudioProcessor& processor;
    MachineDataObject& preset;
    ModulationPopupMenu menu;
    juce::Identifier lowId, highId, circuitId;
    const int lowSlot, highSlot;
};
} // namespace Ardelon
