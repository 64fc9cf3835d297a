// The instruments at their USB interfaces: descriptors, vendor requests, audio endpoints that carry a
// signal encoding channel and sample counter, a MIDI interface and the data interface that carries
// the data-port simulator.
#pragma once

#include "usb/UsbDeviceModel.h"

#include "sim_usb/AudioCheck.h"
#include "sim_usb/InputSignal.h"

#include "sim_dataport/DataPortDevice.h"
#include "sim_dataport/DataPortInstrument.h"
#include "sim_korrim_device/KorrimDevice.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace TlSim::Usb
{

constexpr uint16_t kVendorZandorix = 0x1935;

enum class Generation
{
    first,
    second,
    classCompliant, // a USB audio class 1 interface of another maker, full speed
    kvbBulk         // a chip-family interface that streams over bulk endpoints, high speed
};

struct InstrumentKind
{
    const char* name;        // command-line name: "korrim"
    const char* productName; // "Zandorix Korrim"
    uint16_t productId;
    Generation generation;
    int inputs;  // channels the instrument sends
    int outputs; // channels it receives
    uint16_t vendorId = kVendorZandorix;
    uint16_t release = 0;    // bcdDevice; 0: the generation's own
    uint16_t protocol = 112; // the operating system's protocol version
    // Bits the pattern and the tone sit below full level on the inputs: the effects processor sends
    // its return 1/32 down, which the processor's monitor gain of 32 raises again.
    int inputLevelShift = 0;
};
// One row per instrument, walked by lookups and tests.
const std::vector<InstrumentKind>& instrumentKinds();
const InstrumentKind* findKind (const std::string& name);

// Endpoint addresses of every instrument.
constexpr uint8_t kAudioInEndpoint = 0x81;
constexpr uint8_t kAudioOutEndpoint = 0x02;
constexpr uint8_t kMidiOutEndpoint = 0x03;
constexpr uint8_t kMidiInEndpoint = 0x83;
constexpr uint8_t kDataOutEndpoint = 0x04;
constexpr uint8_t kDataInEndpoint = 0x84;
constexpr uint8_t kAudioInInterfaceGen1 = 0, kAudioOutInterfaceGen1 = 1;
constexpr uint8_t kAudioInInterfaceGen2 = 1, kAudioOutInterfaceGen2 = 2;
constexpr uint8_t kMidiInterface = 3, kDataInterface = 4;
// The class-compliant interface: control 0, streaming out 1 and in 2, each with alternates 1
// (2 x 16 bit) and 2 (2 x 24 bit) at 44100, 48000, 88200 and 96000 Hz.
constexpr uint8_t kUac1OutInterface = 1, kUac1InInterface = 2;
// Its control interface's input selector unit (other unit ids are feature units) and its inputs.
constexpr uint8_t kUac1SelectorUnit = 8;
constexpr int16_t kUac1SelectorInputs = 3;

// Sample value of a channel at a running frame counter: the channel in the top bits, the counter below.
int32_t testSample (int channel, uint64_t frame, int bits);

// First-generation alternates 1..7 of the audio interfaces: channels and bytes per sample.
struct AlternateFormat
{
    int channels;
    int bytesPerSample;
};
AlternateFormat gen1Alternate (int alternate);

class Instrument : public usb::UsbDeviceModel
{
public:
    Instrument (const InstrumentKind& kind, uint64_t uid);

    const InstrumentKind& kind() const { return info; }
    uint64_t uid() const { return uidValue; }
    std::string name() const;

    bool highSpeed() const override { return info.generation == Generation::second; }
    bool classCompliant() const { return info.generation == Generation::classCompliant; }
    // The rate last set on an endpoint with SET_CUR (44100 until then).
    uint32_t endpointRate (uint8_t endpoint) const;
    std::vector<uint8_t> deviceDescriptor() const override;
    std::vector<uint8_t> configurationDescriptor (uint8_t index) const override;
    std::vector<uint8_t> stringDescriptor (uint8_t index, uint16_t languageId) const override;
    std::optional<size_t> controlRequest (const usb::SetupPacket& setup, uint8_t* data) override;
    void configurationSelected (uint8_t value) override;
    void interfaceSelected (uint8_t interface, uint8_t alternate) override;
    std::optional<size_t> in (uint8_t endpoint, uint64_t frame, uint8_t* data, size_t maxLength) override;
    bool out (uint8_t endpoint, uint64_t frame, const uint8_t* data, size_t length) override;
    void isochronousOutSubmitted (uint8_t endpoint, uint64_t microframe) override;
    void frameStarted (uint64_t frame) override;

    // Audio packets (first generation) or units (second) sent and received so far.
    uint64_t inputPackets() const;
    uint64_t outputPackets() const;
    uint64_t framesSent() const;
    std::vector<uint8_t> lastOutputPacket() const;
    // What the computer sent, held against the test pattern at the output's width: each channel's
    // samples carry its number and a counter that goes up by one per frame (from wherever it starts).
    // All-zero frames (silence before a client writes) are counted apart; a jump of the counter is a
    // break (audioCheck), not a mismatch.
    struct OutputCheck
    {
        uint64_t verified = 0;   // frames whose every channel followed the pattern
        uint64_t mismatches = 0; // samples that did not
        uint64_t silent = 0;
    };
    OutputCheck outputCheck() const;
    virtual void resetOutputCheck();
    // The tone on what the computer sent last (ToneCheck's window), one entry per output channel;
    // empty until a window was received. resetOutputCheck clears it.
    std::vector<ToneCheck::Channel> outputTone() const;
    // The full counters of the output check (resetOutputCheck clears them too).
    virtual AudioCheck audioCheck() const;
    // Frame stamps of the first channel's rising edges past half scale, on what the computer sent and
    // on what the instrument sent: the frame's position on the input time line and the 1 ms bus frame
    // it crossed the bus in; for what the computer sent also the bus frame the driver submitted the
    // transfer in (the driver fills a transfer as it submits it). At most kMaxEdges of each;
    // resetOutputCheck clears them.
    struct EdgeStamp
    {
        uint64_t position = 0;
        uint64_t busFrame = 0;
        uint64_t submittedBusFrame = 0;
    };
    struct EdgeStamps
    {
        std::vector<EdgeStamp> output, input;
    };
    static constexpr size_t kMaxEdges = 64;
    EdgeStamps edgeStamps() const;

    // The input signal: "latency <D>", "loopback <D>|off", "tone <Hz>|off", the MIDI OUT endpoint's
    // intake: "midiout hold|drain", or one of the identity keys of setIdentity. Empty on success, else
    // what is wrong.
    std::string set (const std::string& key, const std::string& value);
    struct SignalState
    {
        int delay = 0;
        bool loopBack = false;
        std::optional<double> tone;
        uint64_t markers = 0; // output frames whose side data began 0xEC 0x40
        uint64_t pulses = 0;  // latency pulses put on the inputs
    };
    SignalState signal() const;
    // Bytes written to the MIDI OUT endpoint.
    std::vector<uint8_t> midiReceived() const;
    // The same, cleared by the call.
    std::vector<uint8_t> takeMidiReceived();
    // USB-MIDI event packets the instrument sends on its MIDI IN endpoint, whole packets per transfer.
    void sendMidi (const std::vector<uint8_t>& packets);
    // Private data the instrument sends beside its audio: queued bytes leave in the side area of the
    // second-generation input units, 4 a frame, in order (zeros when none wait). False, queueing
    // nothing, on another generation or when more than kMaxPrivateQueued bytes would wait.
    static constexpr size_t kMaxPrivateQueued = 65536;
    bool queuePrivateData (const std::vector<uint8_t>& bytes);
    // The last channel map and resolution requests sent to an interface.
    std::vector<uint8_t> channelMap() const;
    // The configuration value and the alternate of an interface the host selected (0: none).
    uint8_t selectedConfiguration() const;
    uint8_t selectedAlternate (uint8_t interface) const;

    // Class requests the control interface's units received (class-compliant interface).
    std::vector<usb::SetupPacket> unitRequests() const;
    // A unit value last set (or none): (wValue, wIndex) as the request addressed it.
    std::optional<int16_t> unitValue (uint16_t wValue, uint16_t wIndex) const;

    TlSim::DataPortInstrument& dataPort() { return device ? device->port() : *port; }
    // The device behind the data interface of an instrument with a device model (the product's row of
    // dataPortDeviceRows); null for the others.
    TlSim::DataPortDevice* dataPortDevice() { return device.get(); }
    // The drum machine behind the data interface of a Korrim or Korrim MKII; null for the others.
    SimKorrim::KorrimDevice* korrim() { return dynamic_cast<SimKorrim::KorrimDevice*> (device.get()); }

    // What the identity vendor requests answer: the operating system (request 2: a four-character
    // number and a version text), the protocol versions (request 4: two big-endian 16-bit words,
    // or only the first when the header version is absent) and the streaming error counter
    // (request 5, big-endian). An absent value stalls its request.
    struct Identity
    {
        std::string osNumber = "0140";
        std::string osText = "1.40";
        std::optional<uint16_t> protocol = uint16_t (112);
        std::optional<uint16_t> headerVersion = uint16_t (2);
        std::optional<uint32_t> errorCounter = 0u;
    };
    Identity identity() const;
    // Sets one identity value from text: osversion NNNN[,TEXT], protocol, headerversion and
    // errorcounter take a number or "none". Empty on success, else what is wrong.
    std::string setIdentity (const std::string& key, const std::string& value);
    // The operating-system answer: up to four digits and up to twelve characters of text (longer
    // ones are cut).
    void setOsVersion (const std::string& digits, const std::string& text);

    // The class-compliant interface's vendor requests: the firmware version that request 86 answers
    // (major, minor 0..25, patch 0..9; none, the default, stalls it) and the re-plug requests ('r' or
    // 'R', host to device, no data) it took, as their request codes in order.
    struct Firmware
    {
        uint8_t major, minor, patch;
    };
    void setFirmware (std::optional<Firmware> version);
    std::vector<uint8_t> replugRequests() const;

    // Size of one first-generation IN packet for an alternate, and the endpoint sizes.
    static uint16_t gen1InMaxPacket (int alternate);
    static uint16_t gen1OutMaxPacket (int alternate);
    static uint16_t gen2MaxPacket (int channels) { return uint16_t (32 + 28 * channels); }

protected:
    // MIDI bytes the instrument took from its host by another way than its MIDI OUT endpoint.
    void receiveMidi (const uint8_t* bytes, size_t count);

private:
    std::vector<uint8_t> gen1Configuration (uint8_t index) const;
    std::vector<uint8_t> gen2Configuration() const;
    std::vector<uint8_t> uac1Configuration() const;
    std::optional<size_t> uac1Request (const usb::SetupPacket& setup, uint8_t* data);
    std::optional<size_t> uac1UnitRequest (const usb::SetupPacket& setup, uint8_t* data);
    std::optional<size_t> uac1VendorRequest (const usb::SetupPacket& setup, uint8_t* data);
    size_t gen1InPacket (uint8_t* data, size_t maxLength);
    size_t gen2InUnit (uint8_t* data, size_t maxLength);
    size_t uac1InPacket (uint8_t* data, size_t maxLength);
    void inputFrame (uint8_t* to, int channels, int bytes, bool bigEndian, uint32_t rate);
    void checkGen1Output (const uint8_t* data, size_t length);
    void checkGen2Output (const uint8_t* data, size_t length);
    void checkUac1Output (const uint8_t* data, size_t length);
    // Decodes frames, holds them against the pattern and hands them to the input signal; frame k's side
    // data is sidePerFrame bytes at side + k * sidePerFrame, within sideArea bytes.
    void checkFrames (const uint8_t* audio, int frames, int channels, int bytes, bool bigEndian, int64_t position, const uint8_t* side,
                      size_t sidePerFrame, size_t sideArea);
    void audioStreamSelected (uint8_t interface);

    const InstrumentKind info;
    const uint64_t uidValue;
    mutable std::mutex mutex;
    std::string productName;
    uint8_t configuration = 0;
    std::array<uint8_t, 8> alternates {};
    uint64_t frameCounter = 0; // frames of audio sent
    uint64_t busFrame = 0;     // the 1 ms frame being served
    uint64_t outSubmitted = 0; // the 1 ms frame the isochronous output being served was submitted in
    bool outputHigh = false, inputHigh = false;
    EdgeStamps edges;
    uint64_t inPackets = 0, outPackets = 0;
    int outCredit = 0;
    std::vector<uint8_t> lastOut;
    void checkOutput (const uint8_t* data, size_t length);
    PatternCheck outPattern;
    ToneCheck outTone;
    InputSignal signalPath;
    uint64_t uac1InPackets = 0; // packets of the running class-compliant input stream
    std::vector<uint8_t> midi;
    bool midiOutHeld = false; // the MIDI OUT endpoint NAKs every transaction
    std::deque<uint8_t> midiIn;
    std::deque<uint8_t> privateIn;
    std::vector<uint8_t> privateStream; // the device's own stream of one unit
    std::vector<uint8_t> map;
    std::unique_ptr<TlSim::DataPortInstrument> port;
    std::unique_ptr<TlSim::DataPortDevice> device;
    std::deque<std::vector<uint8_t>> dataOut; // blocks from the instrument, served on the data IN pipe
    size_t dataOutOffset = 0;
    uint32_t rateIn = 44100, rateOut = 44100;
    Identity ident;
    std::map<std::pair<uint16_t, uint16_t>, int16_t> unitValues;
    std::vector<usb::SetupPacket> unitRequestLog;
    std::optional<Firmware> firmware;
    std::vector<uint8_t> replugs;
};

// Parses "korrim" or "korrim,uid=0x1a2b3c4d5e6f7081" (further options: id=VVVV:PPPP for uac1,
// bcd=HHHH for the bcdDevice reported, digital=RATE for kvbbulk: a digital input locked at that rate;
// keepalive=iso, in=iso, out=iso for kvbbulk: see KvbBulkInstrument::Options; firmware=M.N.P for uac1:
// the firmware version it reports); null with *error set on bad text.
std::shared_ptr<Instrument> createInstrument (const std::string& text, std::string* error);

} // namespace TlSim::Usb
