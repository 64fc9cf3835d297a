// The control and MIDI channel of one device: an IN and an OUT pipe (interrupt or bulk) beside the
// audio streams. Received packets go to the MIDI driver's input entries unparsed, in the layout chosen
// at each start; MIDI output queued in two rings and control bytes in a FIFO leave through the out
// sender chosen at configuration. Runs only while the device streams.
#pragma once

#include "AjMixerIf.h"
#include "BulkRB.h"
#include "ByteFifo.h"
#include "ByteRing.h"
#include "MidiRatePattern.h"

#include "kernel/Wdm.h"

#include <cstdint>

class QVInterfaceDescriptor;
class UsbPipe;

// The IN packet layouts of the channel.
enum class AjInLayout : uint8_t
{
    RegularMidi, // USB-MIDI event packets, counted
    M4M4C1,      // 9 bytes: 4 MIDI of port 0, 4 of port 1, control
    M4C1,        // 4 MIDI of port 0, control
    M1C1,        // 1 MIDI of port 0, control
    M2,          // 2 MIDI of port 0
    MixerIf      // controller packets parsed by the device
};

// The device groups the channel's choices depend on.
struct AjGroups
{
    bool regularMidi = false;       // uses the regular MIDI interface for the channel
    bool bulkChannel = false;       // the channel runs over bulk transfers
    bool kvb = false;               // channel on the audio-out interface
    bool durnavelBulk = false;      // the high-speed interrupt-audio group
    bool interruptAudioOut = false; // ... whose interrupt audio has its out pipe
    bool mixerMember = false;       // MixerIfA, B, D, E
    bool m4c1Group = false;
    bool vantrel = false;
    bool singlePacket = false;
    bool fixedM1C1 = false;
};

// What the channel needs of its device; the mixer interfaces' controller packets change the device and
// their foot-switch messages reach the MIDI driver through it.
class AjHost : public AjMixerIf::Device, public AjMixerIf::MidiSink
{
public:
    virtual ~AjHost() = default;
    // The MIDI driver's input entry of the layout (nothing while none is bound); length for the
    // counted layouts, the slot's size for the fixed ones.
    virtual void ajMidiIn (AjInLayout layout, const uint8_t* data, uint32_t length) = 0;
    // A halt of the in pipe: queues its reset while the device streams.
    virtual void onAjInPipeHalted() = 0;
    virtual uint32_t ajStreamRate() const = 0;
    virtual uint32_t ajBulkOutFramesPerBlock() const = 0;
};

// The settings record of VantrelIf (also the record of the AJ data requests), little-endian.
struct VantrelSettings
{
    uint32_t size;
    uint32_t version;
    int32_t Port;
    int32_t MuteLIn, MuteRIn, MuteLOut, MuteROut;
    int32_t VolumeLIn, VolumeRIn, VolumeLOut, VolumeROut;
};
static_assert (sizeof (VantrelSettings) == 44, "settings record size");

class AJ
{
public:
    static constexpr uint16_t kOutSlotBytes = 1024;
    static constexpr uint16_t kInSlotBytes = 512;
    static constexpr int kInSlots = 5;
    static constexpr int kControlPasses = 10;
    static constexpr uint8_t kLineStateIdle = 0xE0;

    AJ (AjHost& host, const AjGroups& groups);
    ~AJ();
    AJ (const AJ&) = delete;
    AJ& operator= (const AJ&) = delete;

    void setGroups (const AjGroups& groups) { mGroups = groups; }
    // The channel's interface: the vendor (MIDI) interface for the regular-MIDI group, the audio-out
    // interface for the kvb group; its pipes.
    void assignPipes (PDEVICE_OBJECT lowerDevice, QVInterfaceDescriptor* audioOut, QVInterfaceDescriptor* vendor);
    void open (CCHAR irpStackSize, bool highSpeed);
    void streamingStarted();
    void stop();
    void term();
    void close();

    int32_t writeMidi1 (const uint8_t* data, int32_t count);
    int32_t writeMidi2 (const uint8_t* data, int32_t count);
    int32_t midiOutFree (uint32_t port) const;
    NTSTATUS sendControlBytes (const uint8_t* data, uint32_t length);
    NTSTATUS readAjData (void* buffer, uint32_t length) const;
    NTSTATUS writeAjData (const void* buffer, uint32_t length);
    void resetInPipe (bool restart);

    // Foot-switch settings, read and written by dispatch commands.
    int32_t mFootSwitchMode = 0;
    int32_t mFootSwitchFunction = 0;
    uint64_t mPanelPressTime = 0;

    // The controller packets of the mixer interfaces (the MixerIf layout), with the foot-switch settings
    // and line state above.
    void mixerIfAParseMidi (const uint8_t (&packet)[4]);
    // {status, data1, data2, 0xFD, line state} to the MIDI driver's port 0 entry.
    void injectMidi (uint8_t status, uint8_t data1, uint8_t data2);
    const AjMixerIf& mixerIf() const { return mMixerIf; }

    // State for the device, tests and diagnostics.
    bool running() const { return __atomic_load_n (&mRunning, __ATOMIC_SEQ_CST) != 0; }
    bool inPipeHalted() const { return mInPipeHalted != 0; }
    AjInLayout inLayout() const { return mInLayout; }
    uint32_t inLength() const { return mInLength; }
    uint8_t lineState() const { return mLineState; }
    int32_t pendingCount() const { return __atomic_load_n (&mPendingCount, __ATOMIC_SEQ_CST); }
    int32_t kicks() const { return __atomic_load_n (&mKicks, __ATOMIC_SEQ_CST); }
    UsbPipe* inPipe() const { return mpInPipe; }
    UsbPipe* outPipe() const { return mpOutPipe; }
    QVInterfaceDescriptor* interface() const { return mpInterface; }
    const VantrelSettings* vantrelSettings() const { return mpVantrelSettings; }
    enum class Sender : uint8_t
    {
        None,
        RegularMidi,
        RegularMidiOnce,
        M4M4C1
    };
    Sender sender() const { return mSender; }
    ByteRing& midiOut1() { return mMidiOut1; }
    ByteRing& midiOut2() { return mMidiOut2; }
    ByteFifo& controlFifo() { return mControlFifo; }
    MidiRatePattern& midiPattern() { return mMidiPattern; }
    // The sleep between control passes (tests count the passes instead of sleeping).
    void setSleep (void (*sleep) (uint32_t ms)) { mSleep = sleep; }

private:
    void kick();
    void runSender();
    void discardOutput();
    void sendRegular (bool once);
    void sendM4M4C1();
    bool submitOut (BulkRB* slot, uint32_t length);
    BulkRB* acquireOutSlot();
    BulkRB* acquireInSlot();
    void startInTransfer();
    void releasePending();
    void sendVantrelSettings();
    void parseMixerTransfer (const uint8_t* data, uint32_t length);
    void syncMixerIf();
    void readRegistry();
    void writeRegistry();
    static void deleteSlot (BulkRB*& slot);
    static bool controlSink (void* context, const uint8_t* bytes, uint32_t length);
    static NTSTATUS inCompletion (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    static NTSTATUS outCompletion (PDEVICE_OBJECT device, PIRP irp, PVOID context);

    AjHost& mHost;
    AjGroups mGroups;
    AjMixerIf mMixerIf;
    MidiRatePattern mMidiPattern;
    AjInLayout mInLayout = AjInLayout::M4M4C1;
    volatile uint8_t mInPipeHalted = 0;
    KEVENT mIdleEvent;
    volatile int32_t mPendingCount = 0;
    ByteFifo mControlFifo;
    ByteRing mMidiOut1;
    ByteRing mMidiOut2;
    BulkRB* mpOutSlotA = nullptr;
    BulkRB* mpOutSlotB = nullptr;
    uint32_t mInLength = 9;
    BulkRB* mpInSlots[kInSlots] = {};
    uint8_t mLineState = kLineStateIdle;
    PDEVICE_OBJECT mpLowerDevice = nullptr;
    VantrelSettings* mpVantrelSettings = nullptr;
    Sender mSender = Sender::M4M4C1;
    QVInterfaceDescriptor* mpInterface = nullptr;
    UsbPipe* mpInPipe = nullptr;
    UsbPipe* mpOutPipe = nullptr;
    volatile uint8_t mRunning = 0;
    // One sender at a time: a kick while one runs makes it go round once more.
    volatile int32_t mSenderBusy = 0;
    volatile int32_t mSenderAgain = 0;
    volatile int32_t mKicks = 0;
    void (*mSleep) (uint32_t ms) = nullptr;
    bool mOpened = false; // the settings were read: close writes them back
};
