// The mixer and effect state of the DSP mixer interfaces (MixerIfA, B, D, E): the 1376-byte record
// that clients read and write whole (device controls 10 and 11) and that the driver stores in the
// registry, its defaults, the copies between records, the smoothed working copy of the premixer and
// the value tables behind the record's indexes.
//
// Little-endian, packed to 4 bytes (the premixer's 64-bit gains start at byte 380). Reserved fields
// are zero in every record the driver hands out or stores and are ignored in records that come in.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)

// One channel strip (36 bytes).
struct MixerStrip
{
    uint32_t reserved[2];
    int32_t mute;     // 0, 1
    int32_t link;     // 0, 1; on strips 0 and 2 it links the pair 0+1 or 2+3
    int32_t solo;     // 0, 1
    int32_t selector; // 0..2
    int32_t level;    // 0..127
    int32_t trim;     // 0..30
    int32_t fader;    // 0..146
};
static_assert (sizeof (MixerStrip) == 36);

struct MixerModelRecord
{
    static constexpr uint32_t kBytes = 1376;
    static constexpr int64_t kUnity = 0x400000;
    static constexpr uint32_t kMixerDataBytes = 64;
    static constexpr uint32_t kEffectDataBytes = 256;
    // Byte offsets of the two words in the effect block that select what the device runs (0 = off).
    static constexpr uint32_t kEffectWord = 144;
    static constexpr uint32_t kDynamicsWord = 148;

    // State word: what a written record changes, and how the model is brought to the device.
    static constexpr int32_t kValuesChanged = 1 << 0;
    static constexpr int32_t kPremixerChanged = 1 << 1;
    static constexpr int32_t kMixerDataChanged = 1 << 2;
    static constexpr int32_t kEffectDataChanged = 1 << 3;
    static constexpr int32_t kChangeFlags = 0xF;
    static constexpr int32_t kNeedInit = 0x40000000;         // no stored state: initialise at configuration
    static constexpr int32_t kStoredStateLoaded = INT32_MIN; // 0x80000000: apply everything at configuration

    int32_t mStateWord;
    uint32_t reserved4[2];
    int32_t mEqGain[3];       // index into the gain table, 0..24
    int32_t mEqLowFrequency;  // index into the EQ frequency table, 0..31
    int32_t mEqMidFrequency;  // 0..63
    int32_t mEqHighFrequency; // 32..63
    int32_t mEqMidQ;          // index into the Q table, 0..6
    uint32_t reserved40[2];
    int32_t mFreqAFrequency; // index into the 1 to 4 kHz table, 0..20
    int32_t mFreqAAmount;    // 1..100
    uint32_t reserved56[2];
    int32_t mFreqBFrequency;
    int32_t mFreqBAmount;
    uint32_t reserved72[2];
    int32_t mThresholdDb;    // -84..-24
    int32_t mThresholdValue; // 12..72
    int32_t mThresholdTime1; // index into the time mapping, 0..100
    int32_t mThresholdTime2;
    uint32_t reserved96[2];
    int32_t mCompressorThresholdDb; // -32..0
    int32_t mCompressorRatio;       // index into the ratio table, 0..14
    int32_t mCompressorValue1;      // 1..100
    int32_t mCompressorValue2;      // 1..100
    int32_t mCompressorGain;        // 0..32
    uint32_t reserved124[2];
    int32_t mTripleValue1; // 0..250
    int32_t mTripleValue2; // 1..100
    int32_t mTripleValue3; // 0..4
    uint32_t reserved144[2];
    int32_t mLowCut; // index into the low-cut table, 0..2
    int32_t mBusy;   // set while a change notification runs
    int32_t mGlobalValue1;
    int32_t mGlobalValue2;
    int32_t mGlobalSelector[3]; // 0..2
    int32_t mGlobalLevel[2];    // 0..127
    MixerStrip mStrips[4];
    MixerStrip mMaster;
    int32_t mEffectA;
    int32_t mEffectB;
    int32_t mMonitor;
    // Row r: the gains with which the 8 client channels reach device output r.
    int64_t mPremixer[8][8];
    uint8_t mMixerData[kMixerDataBytes];
    uint8_t mEffectData[kEffectDataBytes];
    int32_t mSoloActive;
    int32_t mSavedMutes[4];
    int64_t mOutputRows[2][8];
    uint32_t reserved1360[4];

    uint32_t effectWord() const;
    uint32_t dynamicsWord() const;
    void setEffectWord (uint32_t value);
    void setDynamicsWord (uint32_t value);
};

#pragma pack(pop)

static_assert (sizeof (MixerModelRecord) == MixerModelRecord::kBytes);
static_assert (offsetof (MixerModelRecord, mEqGain) == 12);
static_assert (offsetof (MixerModelRecord, mEqMidQ) == 36);
static_assert (offsetof (MixerModelRecord, mFreqAFrequency) == 48);
static_assert (offsetof (MixerModelRecord, mFreqBFrequency) == 64);
static_assert (offsetof (MixerModelRecord, mThresholdDb) == 80);
static_assert (offsetof (MixerModelRecord, mCompressorThresholdDb) == 104);
static_assert (offsetof (MixerModelRecord, mCompressorGain) == 120);
static_assert (offsetof (MixerModelRecord, mTripleValue1) == 132);
static_assert (offsetof (MixerModelRecord, mLowCut) == 152);
static_assert (offsetof (MixerModelRecord, mBusy) == 156);
static_assert (offsetof (MixerModelRecord, mGlobalValue1) == 160);
static_assert (offsetof (MixerModelRecord, mGlobalSelector) == 168);
static_assert (offsetof (MixerModelRecord, mGlobalLevel) == 180);
static_assert (offsetof (MixerModelRecord, mStrips) == 188);
static_assert (offsetof (MixerModelRecord, mMaster) == 332);
static_assert (offsetof (MixerModelRecord, mEffectA) == 368);
static_assert (offsetof (MixerModelRecord, mMonitor) == 376);
static_assert (offsetof (MixerModelRecord, mPremixer) == 380);
static_assert (offsetof (MixerModelRecord, mMixerData) == 892);
static_assert (offsetof (MixerModelRecord, mEffectData) == 956);
static_assert (offsetof (MixerModelRecord, mSoloActive) == 1212);
static_assert (offsetof (MixerModelRecord, mSavedMutes) == 1216);
static_assert (offsetof (MixerModelRecord, mOutputRows) == 1232);
static_assert (offsetof (MixerModelRecord, reserved1360) == 1360);

// The smoothed copy of the premixer that the output mix uses.
using MixerWorkMatrix = int64_t[8][8];

// One record with the change routine that its setters notify. The driver never sets a routine.
class MixerModel
{
public:
    // Called with (context, model); true clears the busy flag again.
    using ChangeRoutine = bool (*) (void* context, MixerModel* model);
    static constexpr int32_t kMasterStrip = 4;

    MixerModelRecord mRecord;

    // Every default, in the documented order; the reserved fields end up zero.
    void init (ChangeRoutine routine, void* context, bool stereoMix);
    void notifyChanged();

    // Copies of the client state; neither copies the state word, the busy flag or global values 1 and 2.
    static void copyValues (MixerModelRecord& destination, const MixerModelRecord& source);
    // copyValues, then the premixer, the mixer data and the effect data.
    static void copyAll (MixerModelRecord& destination, const MixerModelRecord& source);

    // The working matrix. Real-time safe: no division but by 16, no allocation.
    static void resetChannels (MixerWorkMatrix& matrix);
    static void copyChannels (MixerWorkMatrix& matrix, const int64_t (&premixer)[8][8]);
    // Each gain takes a sixteenth of its distance to the target (truncated toward zero); a distance
    // below 16 is jumped.
    static void smoothRow (int64_t (&row)[8], const int64_t (&target)[8]);
    static void clearScratch (uint8_t (&block)[256]);

    // Value tables; an index outside a table gives its named fallback.
    static int32_t eqGainDb (int32_t index);
    static const char* eqFrequencyName (int32_t index);
    static const char* eqQName (int32_t index);
    static const char* freqName (int32_t index);
    static const char* lowCutName (int32_t index);
    static const char* ratioName (int32_t index);
    static int32_t ratioCode (int32_t index);
    static int32_t timeMs (int32_t index);

    // Setters: clamp to the range, store only a different value, then notify.
    void setEqGain (int32_t band, int32_t value);
    void setEqLowFrequency (int32_t value);
    void setEqMidFrequency (int32_t value);
    void setEqHighFrequency (int32_t value);
    void setEqMidQ (int32_t value);
    void setFreqAFrequency (int32_t value);
    void setFreqAAmount (int32_t value);
    void setFreqBFrequency (int32_t value);
    void setFreqBAmount (int32_t value);
    void setThresholdDb (int32_t value);
    void setThresholdValue (int32_t value);
    void setThresholdTime1 (int32_t value);
    void setThresholdTime2 (int32_t value);
    void setCompressorThresholdDb (int32_t value);
    void setCompressorRatio (int32_t value);
    void setCompressorValue1 (int32_t value);
    void setCompressorValue2 (int32_t value);
    void setCompressorGain (int32_t value);
    void setTripleValue1 (int32_t value);
    void setTripleValue2 (int32_t value);
    void setTripleValue3 (int32_t value);
    void setLowCut (int32_t value);
    void setEffectB (int32_t value);
    // Strips 0..3 and kMasterStrip; another strip index is ignored.
    void setStripMute (int32_t strip, int32_t value);
    void setStripLink (int32_t strip, int32_t value);
    void setStripSolo (int32_t strip, int32_t value);
    void setStripSelector (int32_t strip, int32_t value);
    void setStripLevel (int32_t strip, int32_t value);
    void setStripTrim (int32_t strip, int32_t value);
    void setStripFader (int32_t strip, int32_t value);

private:
    void set (int32_t& field, int32_t value, int32_t low, int32_t high);
    MixerStrip* strip (int32_t index);
    void initStrip (MixerStrip& strip);
    void initPremixer();
    void initMixerData (bool stereoMix);

    ChangeRoutine mRoutine = nullptr;
    void* mContext = nullptr;
};
