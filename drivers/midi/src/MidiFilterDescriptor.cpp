// The filter of every MIDI port: MIDI and DirectMusic render pins, two bridge pins to the device, a
// capture pin, and two synthesizer nodes between them.
#include "midi/MidiMiniport.h"

namespace
{

constexpr ULONG kMusicRangeSize = sizeof (KSDATARANGE_MUSIC);
constexpr ULONG kBusRangeSize = sizeof (KSDATARANGE);
static_assert (kMusicRangeSize == 96 && kBusRangeSize == 64);

constexpr KSDATARANGE_MUSIC kMidiRange { { kMusicRangeSize, 0, 0, 0, KSDATAFORMAT_TYPE_MUSIC, KSDATAFORMAT_SUBTYPE_MIDI,
                                           KSDATAFORMAT_SPECIFIER_NONE },
                                         KSMUSIC_TECHNOLOGY_PORT,
                                         0,
                                         0,
                                         0xFFFF };
constexpr KSDATARANGE_MUSIC kDirectMusicRange { { kMusicRangeSize, 0, 0, 0, KSDATAFORMAT_TYPE_MUSIC, KSDATAFORMAT_SUBTYPE_DIRECTMUSIC,
                                                  KSDATAFORMAT_SPECIFIER_NONE },
                                                KSMUSIC_TECHNOLOGY_PORT,
                                                0,
                                                0,
                                                0xFFFF };
constexpr KSDATARANGE kBridgeRange {
    kBusRangeSize, 0, 0, 0, KSDATAFORMAT_TYPE_MUSIC, KSDATAFORMAT_SUBTYPE_MIDI_BUS, KSDATAFORMAT_SPECIFIER_NONE
};

constexpr PCKSDATARANGE kMidiRanges[] = { &kMidiRange.DataRange };
constexpr PCKSDATARANGE kDirectMusicRanges[] = { &kDirectMusicRange.DataRange };
constexpr PCKSDATARANGE kBridgeRanges[] = { &kBridgeRange };
constexpr PCKSDATARANGE kCaptureRanges[] = { &kMidiRange.DataRange, &kDirectMusicRange.DataRange };

constexpr KSPIN_DESCRIPTOR pin (ULONG rangeCount, const PCKSDATARANGE* ranges, KSPIN_DATAFLOW flow, KSPIN_COMMUNICATION communication,
                                const GUID* name)
{
    return { 0, nullptr, 0, nullptr, rangeCount, ranges, flow, communication, &KSCATEGORY_AUDIO, name, 0, nullptr };
}

constexpr PCPIN_DESCRIPTOR kPins[] = {
    { 16, 16, 0, nullptr, pin (1, kMidiRanges, KSPIN_DATAFLOW_IN, KSPIN_COMMUNICATION_SINK, &KSAUDFNAME_MIDI) },
    { 16, 16, 0, nullptr, pin (1, kDirectMusicRanges, KSPIN_DATAFLOW_IN, KSPIN_COMMUNICATION_SINK, &KSAUDFNAME_DMUSIC_MPU_OUT) },
    { 0, 0, 0, nullptr, pin (1, kBridgeRanges, KSPIN_DATAFLOW_OUT, KSPIN_COMMUNICATION_NONE, nullptr) },
    { 0, 0, 0, nullptr, pin (1, kBridgeRanges, KSPIN_DATAFLOW_IN, KSPIN_COMMUNICATION_NONE, nullptr) },
    { 16, 16, 0, nullptr, pin (2, kCaptureRanges, KSPIN_DATAFLOW_OUT, KSPIN_COMMUNICATION_SINK, &KSAUDFNAME_DMUSIC_MPU_IN) },
};

constexpr PCPROPERTY_ITEM kSynthProperties[] = {
    { &KSPROPSETID_Synth, KSPROPERTY_SYNTH_CAPS, KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_BASICSUPPORT, nullptr },
    { &KSPROPSETID_Synth, KSPROPERTY_SYNTH_PORTPARAMETERS, KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_BASICSUPPORT, nullptr },
    { &KSPROPSETID_Synth, KSPROPERTY_SYNTH_CHANNELGROUPS, KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_SET | KSPROPERTY_TYPE_BASICSUPPORT,
      nullptr },
    { &KSPROPSETID_Synth, KSPROPERTY_SYNTH_LATENCYCLOCK, KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_BASICSUPPORT, nullptr },
};

constexpr PCAUTOMATION_TABLE kSynthAutomation {
    sizeof (PCPROPERTY_ITEM), 4, kSynthProperties, sizeof (PCMETHOD_ITEM), 0, nullptr, sizeof (PCEVENT_ITEM), 0, nullptr, 0
};

constexpr PCNODE_DESCRIPTOR kNodes[] = {
    { 0, &kSynthAutomation, &KSNODETYPE_SYNTHESIZER, nullptr },
    { 0, &kSynthAutomation, &KSNODETYPE_SYNTHESIZER, nullptr },
};

constexpr PCCONNECTION_DESCRIPTOR kConnections[] = {
    { PCFILTER_NODE, 0, PCFILTER_NODE, 2 },
    { PCFILTER_NODE, 1, 0, 1 },
    { 0, 0, PCFILTER_NODE, 2 },
    { PCFILTER_NODE, 3, 1, 1 },
    { 1, 0, PCFILTER_NODE, 4 },
};

constexpr GUID kCategories[] = { KSCATEGORY_AUDIO, KSCATEGORY_RENDER, KSCATEGORY_CAPTURE };

} // namespace

constexpr PCFILTER_DESCRIPTOR kMidiFilterDescriptorData {
    0, nullptr, sizeof (PCPIN_DESCRIPTOR), 5, kPins, sizeof (PCNODE_DESCRIPTOR), 2, kNodes, 5, kConnections, 3, kCategories
};

const PCFILTER_DESCRIPTOR kMidiFilterDescriptor = kMidiFilterDescriptorData;
