/*
 * Turns the bytes of a USB configuration descriptor into a tree of interfaces, alternate settings,
 * pipes and HID descriptors, and answers questions about it. QVConfigurationDescriptor::parse()
 * copies the bytes and passes one Reader down the tree; each scan() or parse() consumes its own
 * part and leaves the reader where the next begins. Interfaces keep pointers into that copy, so
 * they must not outlive it, and the rewriting methods change its bytes in place. Formats of both
 * Audio Class 1 and 2 are reduced to one AlternateInfo, on which matching and the removal of
 * duplicates work. At the end, a pipe is aborted and reset through URBs.
 */
#include "usbdescriptors.h"

#include "usb/SubmitUrb.h"

#include <cstring>

namespace
{
// Reading rules: the next length and type are read only when the bytes are there (else 0); every skip
// advances by at least one byte, so no loop stalls on a descriptor of length 0.
uint8_t nextLength (const Reader& r) { return r.remaining() >= 1 ? r.peek (0) : 0; }
uint8_t nextType (const Reader& r) { return r.remaining() >= 2 ? r.peek (1) : 0; }
void skipDescriptor (Reader& r)
{
    uint8_t n = nextLength (r);
    r.skip (n ? n : 1);
}
uint8_t readByte (Reader& r)
{
    // Starts at 0, so a read that stores nothing yields 0.
    int8_t v = 0;
    r.readChar (&v);
    return uint8_t (v);
}
uint16_t readWord (Reader& r)
{
    int16_t v = 0;
    r.readShort (&v);
    return uint16_t (v);
}
// Consumes the rest of a descriptor of `length` bytes that started at `start`.
void skipRest (Reader& r, uint32_t start, uint8_t length)
{
    // Works from the start position and not from the bytes read so far: with start 20, length 9
    // and seven bytes read, the position is 27 and two more are skipped. It never moves back.
    uint32_t end = start + (length ? length : 1);
    if (r.position() < end)
        r.skip (end - r.position());
}
// Three bytes, lowest first: 44 AC 00 (hex) is 0xAC44, or 44100.
uint32_t rate24 (const uint8_t* p) { return uint32_t (p[0]) | uint32_t (p[1]) << 8 | uint32_t (p[2]) << 16; }

// Rate count of a Type I format descriptor, 0 when its length does not fit the count.
uint32_t uac1RateCount (const uint8_t* f)
{
    // A count byte of 0 means a continuous range, which stores two rates, the lower and the upper
    // bound. So length 14 fits count 0 as well as count 2, and length 11 fits count 1. As the
    // length is one byte, no count above 82 can fit (8 + 3 * 82 = 254).
    uint32_t n = f[7] ? f[7] : 2;
    return f[0] == 8 + 3 * n ? n : 0;
}
} // namespace

// UsbPipe ----------------------------------------------------------------------------------------

void UsbPipe::reset()
{
    mEndpointAddress = mEndpointNumber = mAttributes = 0;
    mWMaxPacketSize = mMaxPacketSize = mMaxPacketSizeCopy = 0;
    // A count of transactions starts at 1, unlike the other fields, which start at 0.
    mTransactions = 1;
    mInterval = mRefresh = mSynchAddress = 0;
    mSyncType = mControls = 0;
    mMaxPacketsOnly = mLockDelayUnits = 0;
    mLockDelay = 0;
}

// Reads one endpoint descriptor plus the companion and class-specific descriptors that follow it.
// After a failure the endpoint's bytes are consumed too, so scan() only deletes the pipe and goes
// on.
bool UsbPipe::parse (Reader& reader, const UsbDeviceId&)
{
    reset();
    const uint32_t start = reader.position();
    const uint8_t length = readByte (reader);
    // A standard endpoint descriptor has seven bytes.
    if (length < 7)
    {
        skipRest (reader, start, length);
        return false;
    }
    if (readByte (reader) != 5)
    {
        skipRest (reader, start, length);
        return false;
    }
    mEndpointAddress = readByte (reader);
    // The low four bits are the number and bit 7 is the direction: address 0x81 is endpoint 1, IN.
    mEndpointNumber = mEndpointAddress & 0x0F;
    mAttributes = readByte (reader);
    // Bits 2 and 3 give the synchronisation of an isochronous endpoint: 1 asynchronous, 2
    // adaptive, 3 synchronous. Attributes 0x05 give 1.
    switch ((mAttributes >> 2) & 3)
    {
        case 1: mSyncType = 1; break;
        case 2: mSyncType = 2; break;
        case 3: mSyncType = 3; break;
        default: mSyncType = 0; break;
    }
    mWMaxPacketSize = readWord (reader);
    // The bits from 11 up hold the additional transactions per microframe and the low eleven the
    // packet size: 0x1400 gives 2 + 1 = 3 transactions of 1024 bytes. The cap handles values
    // beyond what USB defines.
    uint16_t transactions = uint16_t ((mWMaxPacketSize >> 11) + 1);
    mTransactions = transactions > 3 ? 3 : transactions;
    mMaxPacketSize = mMaxPacketSizeCopy = mWMaxPacketSize & 0x7FF;
    mInterval = readByte (reader);
    // The nine-byte form of Audio Class 1 carries two more fields. The shorter form presets
    // mMaxPacketsOnly to 1, which a class-specific descriptor below may overwrite.
    if (length >= 9)
    {
        mRefresh = readByte (reader);
        mSynchAddress = readByte (reader);
    }
    else
        mMaxPacketsOnly = 1;
    skipRest (reader, start, length);

    // 0x30 is the SuperSpeed endpoint companion. It stands between the endpoint and its
    // class-specific descriptor, so it has to be stepped over to reach that one.
    if (reader.remaining() > 1 && nextType (reader) == 0x30)
        skipDescriptor (reader);
    // 0x25 is a class-specific endpoint descriptor. It is taken here because scan() would end the
    // interface at this type.
    if (reader.remaining() > 1 && nextType (reader) == 0x25)
    {
        const uint8_t n = nextLength (reader);
        if (n >= 4 && reader.remaining() >= 4)
        {
            // Bits 0 and 1 tell of the sampling frequency and pitch controls, bit 7 asks for full
            // packets only: 0x81 gives mControls 1 and mMaxPacketsOnly 1.
            mControls = reader.peek (3) & 3;
            mMaxPacketsOnly = (reader.peek (3) >> 7) & 1;
        }
        if (n >= 5)
            mLockDelayUnits = reader.peek (4);
        if (n >= 7)
            mLockDelay = uint16_t (reader.peek (5) | reader.peek (6) << 8);
        skipDescriptor (reader);
    }

    // At high speed the period is 2^(interval - 1) microframes, so 4 means 8 * 125 µs = 1 ms.
    // Other intervals are fine for pipes that carry no isochronous audio.
    if (mInterval == 1 || mInterval == 4)
        return true;
    // Audio endpoints must run once per millisecond (interval 1 at full speed, 4 at high speed).
    return !isIsocAudioIn() && !isIsocAudioOut();
}

// UsbHidDescriptor -------------------------------------------------------------------------------

bool UsbHidDescriptor::parse (Reader& reader)
{
    mBcdHID = 0;
    mCountryCode = mNumDescriptors = mDescriptorType = 0;
    mDescriptorLength = 0;
    const uint32_t start = reader.position();
    const uint8_t length = readByte (reader);
    // The type is read only when the length is sufficient; skipRest() counts from the start, so it
    // ends at the same place in both cases.
    if (length <= 8 || readByte (reader) != 0x21)
    {
        skipRest (reader, start, length);
        return false;
    }
    mBcdHID = readWord (reader);
    mCountryCode = readByte (reader);
    mNumDescriptors = readByte (reader);
    mDescriptorType = readByte (reader);
    mDescriptorLength = readWord (reader);
    skipRest (reader, start, length);
    return true;
}

// QVInterfaceDescriptor --------------------------------------------------------------------------

void QVInterfaceDescriptor::clear()
{
    mDescriptor = nullptr;
    mBlockLength = 0;
    // These may point into the configuration's copy or at the built buffers wiped below, so they
    // are dropped together with both. Configuration, parent and identity survive a clear.
    mUac1General = mUac1Format = mUac2General = mUac2Format = nullptr;
    std::memset (mBuiltGeneral, 0, sizeof (mBuiltGeneral));
    std::memset (mBuiltFormat, 0, sizeof (mBuiltFormat));
    mPipes.clear();
    mAlternates.clear();
    mHidDescriptors.clear();
}

// Reads one interface with everything that belongs to it, calling itself for the alternate
// settings. A failure leaves the reader unmoved, so the caller has to skip the descriptor or it
// would meet it again.
bool QVInterfaceDescriptor::scan (Reader& reader, const UsbDeviceId& identity)
{
    clear();
    mIdentity = identity;
    // The whole standard descriptor must be inside the copy.
    if (!mConfiguration || reader.remaining() < 9 || nextType (reader) != 4 || nextLength (reader) < 9)
    {
        DbgPrint ("%s failed.\n", "QVInterfaceDescriptor::scan");
        return false;
    }
    const uint32_t start = reader.position();
    // Points into the configuration's own copy, so makeAudioStreaming() can later rewrite it
    // there.
    mDescriptor = mConfiguration->data() + start;
    reader.skip (mDescriptor[0]);

    bool more = true;
    while (more && reader.remaining() >= 2)
    {
        const uint8_t type = nextType (reader);
        const uint8_t length = nextLength (reader);
        switch (type)
        {
            // A type of 0 is stepped over without ending the interface.
            case 0: skipDescriptor (reader); break;
            // For settings 0, 1 and 2 of one interface, setting 0 scans setting 1, which stops at
            // setting 2 because it has a parent; control returns to setting 0, which takes setting
            // 2 as well. The descriptor that stops a scan stays unread for the caller.
            case 4:
            {
                // An alternate setting of this interface; alternates hold none of their own.
                if (reader.peek (2) != interfaceNumber() || alternateSetting() != 0 || mParent)
                {
                    more = false;
                    break;
                }
                auto* alternate = new QVInterfaceDescriptor (mConfiguration, this);
                if (!alternate)
                {
                    skipDescriptor (reader);
                    break;
                }
                // checkDuplicate() may delete the alternate just added, so it must not be used
                // after that call.
                if (alternate->scan (reader, identity))
                {
                    if (mAlternates.add (alternate))
                        checkDuplicate (alternate);
                    else
                        delete alternate;
                }
                else
                {
                    delete alternate;
                    skipDescriptor (reader);
                }
                break;
            }
            case 5:
            {
                // UsbPipe::parse() consumes its descriptor even when it fails, so only a failed
                // allocation needs a skip here. The HID case below works the same way.
                auto* pipe = new UsbPipe (this);
                if (!pipe)
                    skipDescriptor (reader);
                else if (!pipe->parse (reader, identity) || !mPipes.add (pipe))
                    delete pipe;
                break;
            }
            case 0x21:
            {
                auto* hid = new UsbHidDescriptor();
                if (!hid)
                    skipDescriptor (reader);
                else if (!hid->parse (reader) || !mHidDescriptors.add (hid))
                    delete hid;
                break;
            }
            case 0x24:
            {
                // Class-specific descriptors depend on the subclass. Under audio control (1) a
                // clock source is only logged, as clockSourceId() finds it again by itself. Under
                // audio streaming (2) a descriptor is handed on only when all of it lies inside
                // the copy, because its address is kept.
                const uint32_t at = reader.position();
                if (interfaceSubClass() == 1)
                {
                    if (length == 8 && reader.remaining() >= 8 && reader.peek (2) == 0x0A)
                        DbgPrint ("QVInterfaceDescriptor::scan found clock source id:%d\n", reader.peek (3));
                }
                else if (interfaceSubClass() == 2 && length >= 3 && reader.remaining() >= length)
                    takeClassDescriptor (mConfiguration->data() + at, length);
                skipDescriptor (reader);
                break;
            }
            // Any other type, an interface association among them, is consumed and ends the
            // interface.
            default:
                skipDescriptor (reader);
                more = false;
                break;
        }
    }
    // Covers the alternates scanned from here as well, as they share the reader.
    mBlockLength = reader.position() - start;
    return true;
}

// Tells the two audio classes apart by length: the general descriptor has 7 bytes in class 1 and
// 16 in class 2. A format descriptor may pass both tests and fill both pointers, for instance one
// of 11 bytes with one rate; isUac1() therefore also asks for the class 1 general descriptor. A
// later descriptor of the same kind replaces the earlier one.
void QVInterfaceDescriptor::takeClassDescriptor (uint8_t* d, uint32_t length)
{
    const uint8_t subtype = d[2];
    if (length == 7 && subtype == 1)
        mUac1General = d;
    if (length >= 8 && subtype == 2 && d[3] == 1 && uac1RateCount (d) != 0)
        mUac1Format = d;
    if (length == 16 && subtype == 1)
        mUac2General = d;
    if (length >= 6 && subtype == 2 && d[3] == 1)
        mUac2Format = d;
}

bool QVInterfaceDescriptor::isUac1() const
{
    if (!mUac1General || !mUac1Format)
        return false;
    // The format tag is stored low byte first; 1 is PCM and 3 is IEEE float.
    const uint16_t tag = uint16_t (mUac1General[5] | mUac1General[6] << 8);
    return tag == 1 || tag == 3;
}

// Reduces either audio class to one record. What the descriptors do not tell stays 0 from the
// initial wipe.
void QVInterfaceDescriptor::describeAlternate (AlternateInfo& out) const
{
    std::memset (&out, 0, sizeof (out));
    out.bAlternateSetting = alternateSetting();
    out.endpointCount = uint8_t (mPipes.count() < kAlternateInfoEndpoints ? mPipes.count() : kAlternateInfoEndpoints);
    out.formatKind = kFormatKindOther;
    if (isUac1())
    {
        out.bTerminalLink = mUac1General[3];
        const uint16_t tag = uint16_t (mUac1General[5] | mUac1General[6] << 8);
        out.formatKind = tag == 3 ? kFormatKindFloat : kFormatKindPcm;
        const uint8_t* f = mUac1Format;
        out.bNrChannels = f[4];
        out.subframeSize = f[5];
        out.bitResolution = f[6];
        const uint32_t n = uac1RateCount (f);
        SampleRateMask mask;
        // A count byte of 0 makes the two stored rates bounds, so every listed rate from lower to
        // upper, both included, is added. Otherwise each stored rate is added by itself.
        if (f[7] == 0 && n == 2)
        {
            const uint32_t lower = rate24 (f + 8), upper = rate24 (f + 11);
            for (int32_t i = 0; i < kSampleRateCount; ++i)
                if (uint32_t (kSampleRates[i]) >= lower && uint32_t (kSampleRates[i]) <= upper)
                    mask.add (kSampleRates[i]);
        }
        else
        {
            for (uint32_t i = 0; i < n; ++i)
                mask.add (int32_t (rate24 (f + 8 + 3 * i)));
        }
        out.rateMask = mask.bits;
    }
    // Not an else branch: when a class 2 general descriptor exists, its link and channels replace
    // those taken from class 1.
    if (mUac2General)
    {
        out.bTerminalLink = mUac2General[3];
        out.bNrChannels = mUac2General[10];
        if (mUac2Format)
        {
            out.subframeSize = mUac2Format[4];
            out.bitResolution = mUac2Format[5];
        }
        // A 32-bit map, low byte first: bit 0 is PCM and bit 2 is IEEE float. Float is tested
        // first and wins when both are set.
        const uint32_t formats = uint32_t (mUac2General[6]) | uint32_t (mUac2General[7]) << 8 | uint32_t (mUac2General[8]) << 16 |
                                 uint32_t (mUac2General[9]) << 24;
        if (formats & 4)
            out.formatKind = kFormatKindFloat;
        else if (formats & 1)
            out.formatKind = kFormatKindPcm;
        // Audio Class 2 reports its rates through the clock source and not in these descriptors,
        // so the mask stays empty.
        out.rateMask = 0;
    }
    // The resolution is raised to fill the subframe: 24 bits in 4 bytes become 32, and 20 bits in
    // 3 bytes become 24, while 16 bits in 2 bytes stay. Matching and the duplicate check see the
    // raised value.
    if (out.bitResolution / 8 < out.subframeSize)
        out.bitResolution = uint8_t (8 * out.subframeSize);
    for (int32_t i = 0; i < out.endpointCount; ++i)
    {
        const UsbPipe* pipe = pipeAt (i);
        out.endpoints[i].wMaxPacketSize = pipe->wMaxPacketSize();
        out.endpoints[i].bEndpointAddress = pipe->endpointAddress();
    }
}

void QVInterfaceDescriptor::describe (InterfaceInfo& out) const
{
    out.bInterfaceNumber = interfaceNumber();
    out.bInterfaceSubClass = interfaceSubClass();
    uint8_t kept = 0;
    // Only the alternates are listed, not this setting itself. A slot is kept if it has channels,
    // at least 16 bits and an endpoint; otherwise it is wiped and used again, so the kept ones
    // stand without gaps. Cleared alternates have no pipes and drop out here.
    for (int32_t i = 0; i < mAlternates.count() && kept < kInterfaceInfoAlternates; ++i)
    {
        AlternateInfo& slot = out.alternates[kept];
        alternateAt (i)->describeAlternate (slot);
        if (slot.bNrChannels > 0 && slot.bitResolution >= 16 && slot.endpointCount > 0)
            ++kept;
        else
            std::memset (&slot, 0, sizeof (slot));
    }
    out.alternateCount = kept;
}

void QVInterfaceDescriptor::checkDuplicate (QVInterfaceDescriptor* added)
{
    AlternateInfo a;
    added->describeAlternate (a);
    const SampleRateMask mask (a.rateMask);
    // Only an alternate with exactly one rate is compared. Class 2 alternates have an empty mask
    // and are therefore never removed here.
    if (mask.count() != 1)
        return;
    // The search takes the first match, this setting first and then the alternates in order.
    // Finding `added` itself means that no earlier one has the format.
    QVInterfaceDescriptor* found = findAlternateWithCapabilities (mask.rateAt (0), a.bNrChannels, a.bitResolution, false);
    if (!found || found == this || found == added)
        return;
    AlternateInfo b;
    found->describeAlternate (b);
    if (SampleRateMask (b.rateMask).count() != 1 || a.endpointCount != b.endpointCount)
        return;
    // Of two alternates with the same single format the one with the larger packets stays.
    for (int32_t i = 0; i < a.endpointCount; ++i)
    {
        // The first endpoint whose sizes differ decides: with 288 bytes in the earlier alternate
        // and 576 in the new one, the earlier is deleted. If all are equal, both stay.
        if (b.endpoints[i].wMaxPacketSize < a.endpoints[i].wMaxPacketSize)
        {
            mAlternates.removeAndDelete (found);
            return;
        }
        if (b.endpoints[i].wMaxPacketSize > a.endpoints[i].wMaxPacketSize)
        {
            mAlternates.removeAndDelete (added);
            return;
        }
    }
}

QVInterfaceDescriptor* QVInterfaceDescriptor::alternateAt (int32_t index) const
{
    return static_cast<QVInterfaceDescriptor*> (mAlternates.get (index));
}

QVInterfaceDescriptor* QVInterfaceDescriptor::findAlternate (uint32_t number)
{
    for (int32_t i = 0; i < mAlternates.count(); ++i)
    {
        QVInterfaceDescriptor* a = alternateAt (i);
        if (!a->isCleared() && a->alternateSetting() == number)
            return a;
    }
    // Setting 0 is this object and not an entry of the list. Any other number that is not found
    // gives null.
    if (number == 0 && !isCleared() && alternateSetting() == 0)
        return this;
    return nullptr;
}

bool QVInterfaceDescriptor::hasCapabilities (int32_t rate, uint32_t channels, uint32_t bits, bool isFloat)
{
    // Float samples exist here with 32 bits only, so any other pairing is refused before the
    // descriptors are read.
    if (isFloat && bits != 32)
        return false;
    AlternateInfo info;
    describeAlternate (info);
    return info.matches (bits, channels, rate, isFloat);
}

QVInterfaceDescriptor* QVInterfaceDescriptor::findAlternateWithCapabilities (int32_t rate, uint32_t channels, uint32_t bits, bool isFloat)
{
    if (!isAudioStreaming())
        return nullptr;
    // For float the caller's `bits` is ignored and 32 is used, as hasCapabilities() would refuse
    // anything else.
    const uint32_t b = isFloat ? 32 : bits;
    if (hasCapabilities (rate, channels, b, isFloat))
        return this;
    for (int32_t i = 0; i < mAlternates.count(); ++i)
        if (alternateAt (i)->hasCapabilities (rate, channels, b, isFloat))
            return alternateAt (i);
    return nullptr;
}

uint8_t QVInterfaceDescriptor::channelCount() const
{
    if (isUac1())
        return mUac1Format[4];
    return mUac2General ? mUac2General[10] : 0;
}

uint8_t QVInterfaceDescriptor::bitResolution() const
{
    if (isUac1())
        return mUac1Format[6];
    // The descriptor's own value, not raised to the subframe: 24 bits in 4 bytes give 24 here and
    // 32 in describeAlternate().
    return mUac2General && mUac2Format ? mUac2Format[5] : 0;
}

// Walks the raw bytes of the whole block, because scan() keeps no pointer to the clock source. 0
// means none was found.
uint8_t QVInterfaceDescriptor::clockSourceId() const
{
    if (!mDescriptor)
        return 0;
    uint32_t at = 0;
    while (at + 2 <= mBlockLength)
    {
        const uint8_t* d = mDescriptor + at;
        const uint32_t length = d[0] ? d[0] : 1;
        // A descriptor that runs past the block ends the search. This check also keeps the reads
        // of d[2] and d[3] below inside the block, as they happen only for a length of 8.
        if (at + length > mBlockLength)
            return 0;
        if (d[1] == 0x24 && d[0] == 8 && d[2] == 0x0A)
            return d[3];
        at += length;
    }
    return 0;
}

// The subclass is tested on this setting only. Setting 0 of a streaming interface usually has no
// endpoints, so the pipe tends to turn up in an alternate.
bool QVInterfaceDescriptor::hasIsocInAlternate() const
{
    if (!isAudioStreaming())
        return false;
    if (findIsocInPipe())
        return true;
    for (int32_t i = 0; i < mAlternates.count(); ++i)
        if (alternateAt (i)->findIsocInPipe())
            return true;
    return false;
}

bool QVInterfaceDescriptor::hasIsocOutAlternate() const
{
    if (!isAudioStreaming())
        return false;
    if (findIsocOutPipe())
        return true;
    for (int32_t i = 0; i < mAlternates.count(); ++i)
        if (alternateAt (i)->findIsocOutPipe())
            return true;
    return false;
}

// Rewrites ---------------------------------------------------------------------------------------

QVInterfaceDescriptor* QVInterfaceDescriptor::selectAlternate (uint32_t number)
{
    // The alternates not wanted are emptied but stay in the list, so indexes and pointers to them
    // remain valid and findAlternate() passes them over. This setting itself is never cleared. A
    // number that does not exist clears every alternate and returns null.
    for (int32_t i = 0; i < mAlternates.count(); ++i)
    {
        QVInterfaceDescriptor* a = alternateAt (i);
        if (a->isCleared() || a->alternateSetting() == number)
            continue;
        DbgPrint ("clear alt:%d of interface:%d\n", a->alternateSetting(), a->interfaceNumber());
        a->clear();
    }
    return findAlternate (number);
}

void QVInterfaceDescriptor::makeAudioStreaming()
{
    if (!mDescriptor)
    {
        DbgPrint ("ERROR %s: no descriptor\n", "QVInterfaceDescriptor::makeAudioStreaming");
        return;
    }
    if (isAudioStreaming())
        return;
    // Bytes 5 and 6 are class and subclass: 1 is audio, 2 is streaming. Class descriptors that
    // scan() passed by under the old subclass are not collected afterwards; genInit() can supply a
    // format instead.
    mDescriptor[5] = 1;
    mDescriptor[6] = 2;
}

// Gives the interface a class 1 format of its own, kept in its own buffers, which replaces the
// class 1 descriptors found by scan(). The rates follow through addFrequency().
void QVInterfaceDescriptor::genInit (uint32_t channels, uint32_t bits, bool isFloat)
{
    if (isFloat && bits != 32)
    {
        DbgPrint ("Error: QVInterfaceDescriptor::genInit parameter mismatch numBits:%d bFloat:%d. assume integer\n", int (bits),
                  int (isFloat));
        isFloat = false;
    }
    const uint8_t general[7] = { 7, 0x24, 1, 0, 0, uint8_t (isFloat ? 3 : 1), 0 };
    std::memcpy (mBuiltGeneral, general, sizeof (general));
    mUac1General = mBuiltGeneral;
    std::memset (mBuiltFormat, 0, sizeof (mBuiltFormat));
    const uint8_t subframe = bits == 32 ? 4 : bits == 24 ? 3 : bits == 16 ? 2 : 1;
    // Length 8 with count 0 is not a valid pair for uac1RateCount(), since a range would need 14
    // bytes, so the format has no rates until one is added.
    const uint8_t format[8] = { 8, 0x24, 2, 1, uint8_t (channels), subframe, uint8_t (bits), 0 };
    std::memcpy (mBuiltFormat, format, sizeof (format));
    mUac1Format = mBuiltFormat;
}

// Works on the built buffer only, so genInit() has to come first. Rates below 32000 are ignored.
void QVInterfaceDescriptor::addFrequency (int32_t rate)
{
    if (rate < 32000)
        return;
    const uint32_t n = mBuiltFormat[7];
    if (n > 254)
        return;
    // The first rate goes to offset 8 and makes the length 11, the second to offset 11 and makes
    // it 14. 48000 is stored as 80 BB 00 (hex).
    uint8_t* p = mBuiltFormat + 8 + 3 * n;
    p[0] = uint8_t (rate);
    p[1] = uint8_t (rate >> 8);
    p[2] = uint8_t (rate >> 16);
    mBuiltFormat[7] = uint8_t (n + 1);
    // Length and count must change together, or uac1RateCount() would reject the descriptor.
    mBuiltFormat[0] = uint8_t (8 + 3 * (n + 1));
}

void QVInterfaceDescriptor::addFrequencies (SampleRateMask mask)
{
    // Bit i of the mask stands for kSampleRates[i].
    for (int32_t i = 0; i < kSampleRateCount; ++i)
        if (mask.bits & (1u << i))
            addFrequency (kSampleRates[i]);
}

bool QVInterfaceDescriptor::clearFrequency (int32_t rate)
{
    if (isUac1())
    {
        uint8_t* f = mUac1Format;
        const uint32_t n = uac1RateCount (f);
        for (uint32_t i = 0; i < n; ++i)
        {
            uint8_t* p = f + 8 + 3 * i;
            if (rate24 (p) != uint32_t (rate))
                continue;
            DbgPrint ("Usb::AudioClass1::Type1FormatTypeDescriptor::clearFrequency remove samplerate:%d\n", int (rate));
            // The entry is zeroed in place while count and length stay, so the descriptor keeps a
            // valid shape and the later rates keep their offsets.
            p[0] = p[1] = p[2] = 0;
            return true;
        }
        return false;
    }
    if (isUac2())
        DbgPrint ("QVInterfaceDescriptor::clearFrequency not implemented for audio class 2\n");
    return false;
}

void QVInterfaceDescriptor::setChannelCount (uint8_t channels)
{
    // Writes into whichever descriptors are set, be it in the configuration's copy or in the built
    // buffer.
    if (mUac1Format)
        mUac1Format[4] = channels;
    if (mUac2General)
        mUac2General[10] = channels;
}

// Pipe queries -----------------------------------------------------------------------------------

template <typename Test>
UsbPipe* QVInterfaceDescriptor::findPipe (Test test) const
{
    // The first match in descriptor order wins; null when there is none.
    for (int32_t i = 0; i < mPipes.count(); ++i)
    {
        auto* pipe = static_cast<UsbPipe*> (mPipes.get (i));
        if (test (*pipe))
            return pipe;
    }
    return nullptr;
}

UsbPipe* QVInterfaceDescriptor::pipeAt (int32_t index) const { return static_cast<UsbPipe*> (mPipes.get (index)); }
UsbHidDescriptor* QVInterfaceDescriptor::hidAt (int32_t index) const
{
    return static_cast<UsbHidDescriptor*> (mHidDescriptors.get (index));
}
UsbPipe* QVInterfaceDescriptor::findBulkInPipe() const
{
    return findPipe ([] (const UsbPipe& p) { return p.isBulkIn(); });
}
UsbPipe* QVInterfaceDescriptor::findBulkOutPipe (uint8_t endpointNumber) const
{
    // 0 serves as "any", which is unambiguous because endpoint 0 is the control endpoint and never
    // a bulk one.
    return findPipe ([=] (const UsbPipe& p) { return p.isBulkOut() && (endpointNumber == 0 || p.endpointNumber() == endpointNumber); });
}
UsbPipe* QVInterfaceDescriptor::findInterruptInPipe() const
{
    return findPipe ([] (const UsbPipe& p) { return p.isInterruptIn(); });
}
UsbPipe* QVInterfaceDescriptor::findInterruptOutPipe() const
{
    return findPipe ([] (const UsbPipe& p) { return p.isInterruptOut(); });
}
UsbPipe* QVInterfaceDescriptor::findIsocInPipe() const
{
    return findPipe ([] (const UsbPipe& p) { return p.isIsocAudioIn(); });
}
UsbPipe* QVInterfaceDescriptor::findIsocOutPipe() const
{
    return findPipe ([] (const UsbPipe& p) { return p.isIsocAudioOut(); });
}
UsbPipe* QVInterfaceDescriptor::findIsocOutPipeInRange (uint32_t minimum, uint32_t maximum) const
{
    return findPipe ([=] (const UsbPipe& p) { return p.isIsocOutInRange (minimum, maximum); });
}
UsbPipe* QVInterfaceDescriptor::findPipeByAddress (uint8_t address) const
{
    // Compares the whole address including the direction bit, so 0x81 does not find 0x01.
    return findPipe ([=] (const UsbPipe& p) { return p.endpointAddress() == address; });
}

// QVConfigurationDescriptor ----------------------------------------------------------------------

void QVConfigurationDescriptor::clear()
{
    // The interfaces go first, as their pointers lead into mData.
    mInterfaces.clear();
    std::memset (mData, 0, sizeof (mData));
    mLength = 0;
    mHeader = nullptr;
    mNumInterfaces = mIConfiguration = mAttributes = mMaxPower = 0;
}

// Fails on missing data, data beyond kMaxLength or an unusable header. After that it returns true
// with whatever interfaces could be read, even none.
bool QVConfigurationDescriptor::parse (const void* data, uint32_t length, const UsbDeviceId& identity)
{
    clear();
    if (!data || length > kMaxLength)
        return false;
    std::memcpy (mData, data, length);
    mLength = int32_t (length);
    // mHeader demands more than the parsing below: exactly nine bytes, and a total length that
    // fits the data. If the header announces 200 bytes and 100 are given, mHeader stays null, yet
    // the interfaces in those 100 are still read.
    if (length >= 9 && mData[0] == 9 && mData[1] == 2 && uint32_t (mData[2] | mData[3] << 8) <= length)
        mHeader = mData;

    Reader reader (mData, length);
    const uint32_t start = reader.position();
    const uint8_t headerLength = readByte (reader);
    if (headerLength <= 8 || readByte (reader) != 2)
        return false;
    // The fields come in byte order, so the unused ones must be read as well to reach those that
    // follow.
    readWord (reader); // wTotalLength
    mNumInterfaces = readByte (reader);
    readByte (reader); // bConfigurationValue, read through the header
    mIConfiguration = readByte (reader);
    mAttributes = readByte (reader);
    mMaxPower = readByte (reader);
    skipRest (reader, start, headerLength);

    auto skipAssociation = [&reader]
    {
        // Type 11 is an interface association. It is skipped only when at least two bytes follow
        // it, so one of 8 bytes needs 10 remaining; otherwise it stays and ends the loop below.
        if (nextType (reader) == 11 && reader.remaining() >= uint32_t (nextLength (reader)) + 2)
            skipDescriptor (reader);
    };
    skipAssociation();
    // Stops at the first descriptor that is not an interface. Each round consumes at least one
    // byte: scan() does so on success, and the failure branches skip.
    while (nextType (reader) == 4)
    {
        auto* interface = new QVInterfaceDescriptor (this, nullptr);
        if (!interface)
            skipDescriptor (reader);
        else if (interface->scan (reader, identity))
        {
            if (!mInterfaces.add (interface))
                delete interface;
        }
        else
        {
            delete interface;
            skipDescriptor (reader);
        }
        skipAssociation();
    }
    return true;
}

QVInterfaceDescriptor* QVConfigurationDescriptor::interfaceAt (int32_t index) const
{
    return static_cast<QVInterfaceDescriptor*> (mInterfaces.get (index));
}

template <typename Test>
QVInterfaceDescriptor* QVConfigurationDescriptor::findFirst (Test test) const
{
    for (int32_t i = 0; i < mInterfaces.count(); ++i)
    {
        QVInterfaceDescriptor* f = interfaceAt (i);
        // Cleared interfaces are passed over, so none of the finders below returns one.
        if (!f->isCleared() && test (*f))
            return f;
    }
    return nullptr;
}

QVInterfaceDescriptor* QVConfigurationDescriptor::findInterface (uint32_t number) const
{
    return findFirst ([=] (const QVInterfaceDescriptor& f) { return f.interfaceNumber() == number; });
}
QVInterfaceDescriptor* QVConfigurationDescriptor::findAudioControlInterface() const
{
    return findFirst ([] (const QVInterfaceDescriptor& f) { return f.isAudioControl(); });
}
QVInterfaceDescriptor* QVConfigurationDescriptor::findIsocInInterface() const
{
    return findFirst ([] (const QVInterfaceDescriptor& f) { return f.hasIsocInAlternate(); });
}
QVInterfaceDescriptor* QVConfigurationDescriptor::findIsocOutInterface() const
{
    return findFirst ([] (const QVInterfaceDescriptor& f) { return f.hasIsocOutAlternate(); });
}
QVInterfaceDescriptor* QVConfigurationDescriptor::findHidInterface() const
{
    return findFirst ([] (const QVInterfaceDescriptor& f) { return f.isHid(); });
}
QVInterfaceDescriptor* QVConfigurationDescriptor::findMidiStreamingInterface() const
{
    return findFirst ([] (const QVInterfaceDescriptor& f) { return f.isMidiStreaming(); });
}
QVInterfaceDescriptor* QVConfigurationDescriptor::findVendorSpecificInterface() const
{
    return findFirst ([] (const QVInterfaceDescriptor& f) { return f.isVendorSpecific(); });
}

void QVConfigurationDescriptor::describe (ConfigurationInfo& out) const
{
    out.iConfiguration = mIConfiguration;
    out.bConfigurationValue = configurationValue();
    out.interfaceCount = uint8_t (mNumInterfaces < kConfigurationInfoInterfaces ? mNumInterfaces : kConfigurationInfoInterfaces);
    // i is looked up as an interface number and not as a position. A number that is not there
    // leaves its slot as the caller passed it.
    for (uint32_t i = 0; i < out.interfaceCount; ++i)
        if (QVInterfaceDescriptor* f = findInterface (i))
            f->describe (out.interfaces[i]);
}

// Pipe reset -------------------------------------------------------------------------------------

NTSTATUS USB::resetPipe (UsbPipe* pipe, PDEVICE_OBJECT lowerDevice)
{
    // A pipe without a handle has nothing to reset; this counts as success.
    if (!pipe || !lowerDevice || !pipe->mPipeHandle)
        return 0;
    auto* request = static_cast<URB_PIPE_REQUEST*> (Core::memAlloc (sizeof (URB_PIPE_REQUEST)));
    if (!request)
        return STATUS_INSUFFICIENT_RESOURCES;
    auto submit = [&] (USHORT function)
    {
        // The same block serves both requests, so it is wiped to carry nothing over from the
        // first.
        std::memset (request, 0, sizeof (*request));
        request->Hdr.Length = sizeof (URB_PIPE_REQUEST);
        request->Hdr.Function = function;
        request->PipeHandle = pipe->mPipeHandle;
        return USB::submitUrbAndWait (reinterpret_cast<PURB> (request), lowerDevice);
    };
    // Transfers still pending have to be cancelled before the pipe can be reset. The abort's own
    // result is dropped, and the caller gets that of the reset.
    submit (URB_FUNCTION_ABORT_PIPE);
    NTSTATUS status = submit (URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL);
    // Both submissions wait for their end, so nothing uses the block any more.
    Core::memFree (request);
    return status;
}
