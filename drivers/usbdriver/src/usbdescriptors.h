// The driver's model of a device's configuration descriptor set: a configuration holds interfaces,
// an interface its alternate settings, and each of them its endpoints (pipes), its Audio Class 1 or 2
// format descriptors and its HID descriptors. Every descriptor pointer points into the
// configuration's own copy of the bytes; queries on cleared or missing objects answer 0, false or null.
#pragma once

#include "usbdriver/DeviceData.h"
#include "usbdriver/UsbDeviceId.h"

#include "usb/Usb.h"
#include "zqcore/keutil.h"

// Turns the raw bytes of a USB configuration into a tree of objects that the driver can query and
// patch. Control runs from the configuration's parse down through each interface's scan to the
// parse of pipes and HID descriptors, which read on from a shared Reader. Interfaces keep pointers
// and decode their basic fields on each call, while pipes and HID descriptors hold values already
// extracted. The tree therefore depends on the configuration object staying alive and in place.
// The USBD handles start null and are separate from the descriptor data.
class QVConfigurationDescriptor;
class QVInterfaceDescriptor;

// Before a successful parse the fields describe a control endpoint 0 with a packet size of zero,
// so the bulk, interrupt and isochronous tests all answer false.
class UsbPipe : public ListItem
{
public:
    explicit UsbPipe (QVInterfaceDescriptor* owner) : mOwner (owner) {}
    // Reads one endpoint descriptor and its companion and class-specific descriptors. False for a
    // malformed descriptor or an audio endpoint whose interval is not one millisecond; the bytes are
    // consumed either way.
    virtual bool parse (Reader& reader, const UsbDeviceId& identity);

    // The values equal the low two bits of the endpoint attributes, so type() can be compared with
    // them directly; they must not be renumbered.
    enum Type : uint8_t
    {
        kControl = 0,
        kIsochronous = 1,
        kBulk = 2,
        kInterrupt = 3
    };
    // Bit 7 of the address is the direction: 0x81 is endpoint 1 IN, 0x01 is endpoint 1 OUT.
    bool isIn() const { return (mEndpointAddress & 0x80) != 0; }
    // The mask is needed because isochronous endpoints use higher attribute bits too: 0x05 & 3
    // gives 1, isochronous.
    uint8_t type() const { return mAttributes & 3; }
    bool isBulkIn() const { return type() == kBulk && isIn(); }
    bool isBulkOut() const { return type() == kBulk && !isIn(); }
    bool isInterruptIn() const { return type() == kInterrupt && isIn(); }
    bool isInterruptOut() const { return type() == kInterrupt && !isIn(); }
    // The size floors differ by direction: an isochronous pipe of 8 bytes counts as audio when it
    // is IN, but not when it is OUT, where 16 is the minimum.
    bool isIsocAudioIn() const { return type() == kIsochronous && isIn() && mMaxPacketSize >= 4; }
    bool isIsocAudioOut() const { return type() == kIsochronous && !isIn() && mMaxPacketSize >= 16; }
    // Both bounds are inclusive and the 16-byte floor of isIsocAudioOut() does not apply. A
    // minimum above the maximum matches nothing.
    bool isIsocOutInRange (uint32_t minimum, uint32_t maximum) const
    {
        return type() == kIsochronous && !isIn() && minimum <= mMaxPacketSize && mMaxPacketSize <= maximum;
    }

    uint8_t endpointAddress() const { return mEndpointAddress; }
    uint8_t endpointNumber() const { return mEndpointNumber; }
    uint8_t attributes() const { return mAttributes; }
    uint16_t wMaxPacketSize() const { return mWMaxPacketSize; }
    uint16_t transactions() const { return mTransactions; }
    uint16_t maxPacketSize() const { return mMaxPacketSize; }
    uint8_t interval() const { return mInterval; }
    int32_t syncType() const { return mSyncType; }
    int32_t classControls() const { return mControls; }
    uint8_t maxPacketsOnly() const { return mMaxPacketsOnly; }
    uint8_t lockDelayUnits() const { return mLockDelayUnits; }
    uint16_t lockDelay() const { return mLockDelay; }
    QVInterfaceDescriptor* owner() const { return mOwner; }

    uint8_t mEndpointAddress = 0;
    uint8_t mEndpointNumber = 0;
    uint8_t mAttributes = 0;
    uint16_t mWMaxPacketSize = 0;
    // Starts at one, unlike the sizes, so an unread pipe still reports one transaction.
    uint16_t mTransactions = 1;
    uint16_t mMaxPacketSize = 0;
    uint8_t mInterval = 0;
    uint8_t mRefresh = 0;
    uint8_t mSynchAddress = 0;
    int32_t mSyncType = 0;
    int32_t mControls = 0;
    uint8_t mMaxPacketsOnly = 0;
    uint8_t mLockDelayUnits = 0;
    uint16_t mLockDelay = 0;
    // Has no initializer of its own; the constructor supplies it. The interface must outlive any
    // use of owner().
    QVInterfaceDescriptor* mOwner;
    uint16_t mMaxPacketSizeCopy = 0;
    // While this is null, USB::resetPipe returns 0, which equals STATUS_SUCCESS, so a zero status
    // alone does not prove that a reset took place.
    USBD_PIPE_HANDLE mPipeHandle = nullptr;

private:
    void reset();
};

// Has room for one subordinate descriptor's type and length, whatever number mNumDescriptors
// gives.
class UsbHidDescriptor : public ListItem
{
public:
    virtual bool parse (Reader& reader);

    uint16_t mBcdHID = 0;
    uint8_t mCountryCode = 0;
    uint8_t mNumDescriptors = 0;
    uint8_t mDescriptorType = 0;
    uint16_t mDescriptorLength = 0;
};

// One class serves both an interface and its alternate settings, linked by mParent and
// mAlternates. A 0 from interfaceNumber() may be a real number or a cleared object; isCleared()
// tells them apart.
class QVInterfaceDescriptor : public ListItem
{
public:
    static constexpr int32_t kBuiltFormatSize = 8 + 3 * 255;

    QVInterfaceDescriptor (QVConfigurationDescriptor* configuration, QVInterfaceDescriptor* parent)
        : mConfiguration (configuration), mParent (parent)
    {
    }
    // A memberwise copy would share the descriptor pointers, and its pipes would still name the
    // original as their owner.
    QVInterfaceDescriptor (const QVInterfaceDescriptor&) = delete;
    QVInterfaceDescriptor& operator= (const QVInterfaceDescriptor&) = delete;

    // Reads the interface descriptor at the reader's position and what follows it: its alternate
    // settings (on alternate 0), pipes, HID and class-specific descriptors.
    bool scan (Reader& reader, const UsbDeviceId& identity);
    void clear();
    bool isCleared() const { return mDescriptor == nullptr; }

    // These getters index the standard interface descriptor up to byte 7 and check only for null,
    // so mDescriptor may be set only where at least 8 bytes are readable.
    uint8_t interfaceNumber() const { return mDescriptor ? mDescriptor[2] : 0; }
    uint8_t alternateSetting() const { return mDescriptor ? mDescriptor[3] : 0; }
    uint8_t interfaceClass() const { return mDescriptor ? mDescriptor[5] : 0; }
    uint8_t interfaceSubClass() const { return mDescriptor ? mDescriptor[6] : 0; }
    uint32_t blockLength() const { return mBlockLength; }
    // The raw bytes of the interface and what belongs to it (blockLength bytes).
    const uint8_t* descriptorBytes() const { return mDescriptor; }
    uint8_t protocol() const { return mDescriptor ? mDescriptor[7] : 0; }
    // This is the number the descriptor declares, not the number of pipe objects; loops over
    // pipeAt() should be bounded by pipeCount().
    uint8_t numEndpoints() const { return mDescriptor ? mDescriptor[4] : 0; }
    QVInterfaceDescriptor* parent() const { return mParent; }
    QVConfigurationDescriptor* configuration() const { return mConfiguration; }

    bool isAudioControl() const { return interfaceClass() == 1 && interfaceSubClass() == 1; }
    bool isAudioStreaming() const { return interfaceClass() == 1 && interfaceSubClass() == 2; }
    bool hasIsocInAlternate() const;
    bool hasIsocOutAlternate() const;
    // Requires subclass 0, so a boot-protocol keyboard or mouse, which reports subclass 1, does
    // not match.
    bool isHid() const { return interfaceClass() == 3 && interfaceSubClass() == 0; }
    bool isMidiStreaming() const { return interfaceClass() == 1 && interfaceSubClass() == 3; }
    bool isVendorSpecific() const { return interfaceClass() == 255; }
    bool isUac1() const;
    // Depends on a recorded general descriptor, not on protocol(), so a protocol byte claiming 2.0
    // is not enough by itself.
    bool isUac2() const { return mUac2General != nullptr; }

    QVInterfaceDescriptor* findAlternate (uint32_t number);
    QVInterfaceDescriptor* alternateAt (int32_t index) const;
    int32_t alternateCount() const { return mAlternates.count(); }
    bool hasCapabilities (int32_t rate, uint32_t channels, uint32_t bits, bool isFloat);
    QVInterfaceDescriptor* findAlternateWithCapabilities (int32_t rate, uint32_t channels, uint32_t bits, bool isFloat);
    void describeAlternate (AlternateInfo& out) const;
    void describe (InterfaceInfo& out) const;
    uint8_t channelCount() const;
    uint8_t bitResolution() const;
    uint8_t clockSourceId() const;

    // Rewrites for devices whose descriptors are missing or wrong.
    QVInterfaceDescriptor* selectAlternate (uint32_t number);
    void makeAudioStreaming();
    void genInit (uint32_t channels, uint32_t bits, bool isFloat);
    void addFrequency (int32_t rate);
    void addFrequencies (SampleRateMask mask);
    bool clearFrequency (int32_t rate);
    void setChannelCount (uint8_t channels);

    UsbPipe* findBulkInPipe() const;
    UsbPipe* findBulkOutPipe (uint8_t endpointNumber) const;
    UsbPipe* findInterruptInPipe() const;
    UsbPipe* findInterruptOutPipe() const;
    UsbPipe* findIsocInPipe() const;
    UsbPipe* findIsocOutPipe() const;
    UsbPipe* findIsocOutPipeInRange (uint32_t minimum, uint32_t maximum) const;
    UsbPipe* findPipeByAddress (uint8_t address) const;
    UsbPipe* pipeAt (int32_t index) const;
    int32_t pipeCount() const { return mPipes.count(); }
    int32_t hidCount() const { return mHidDescriptors.count(); }
    UsbHidDescriptor* hidAt (int32_t index) const;

    const uint8_t* uac1General() const { return mUac1General; }
    const uint8_t* uac1Format() const { return mUac1Format; }
    const uint8_t* uac2General() const { return mUac2General; }
    const uint8_t* uac2Format() const { return mUac2Format; }
    const uint8_t* builtFormat() const { return mBuiltFormat; }

    USBD_INTERFACE_HANDLE mInterfaceHandle = nullptr;
    uint8_t mRequestFlag = 0;

private:
    // The test is a callable applied to pipes, which lets the finders share one walk over mPipes.
    template <typename Test>
    UsbPipe* findPipe (Test test) const;
    void takeClassDescriptor (uint8_t* d, uint32_t length);
    void checkDuplicate (QVInterfaceDescriptor* added);

    QVConfigurationDescriptor* mConfiguration;
    QVInterfaceDescriptor* mParent;
    ObjectList mAlternates;
    ObjectList mPipes;
    ObjectList mHidDescriptors;
    UsbDeviceId mIdentity;
    // Also serves as the cleared flag: null makes the byte getters answer 0 and the class tests
    // false.
    uint8_t* mDescriptor = nullptr;
    uint32_t mBlockLength = 0;
    uint8_t* mUac1General = nullptr;
    uint8_t* mUac1Format = nullptr;
    // Storage inside the object, like mBuiltFormat, so a built descriptor needs no allocation but
    // is valid only while this interface exists. Seven bytes is the length of a UAC1 general
    // streaming descriptor.
    uint8_t mBuiltGeneral[7] = {};
    uint8_t mBuiltFormat[kBuiltFormatSize] = {};
    // Must go back to null when the interface is cleared, or isUac2() would keep answering true.
    uint8_t* mUac2General = nullptr;
    uint8_t* mUac2Format = nullptr;
};

// The 4096-byte buffer is embedded, so an instance is too large to place comfortably on a kernel
// stack.
class QVConfigurationDescriptor : public ListItem
{
public:
    // Bytes past this limit are not kept: of a 5000-byte set, the last 904 are dropped.
    static constexpr uint32_t kMaxLength = 4096;

    QVConfigurationDescriptor() = default;
    // In a copy, mHeader and the interfaces' pointers would still refer to the original's mData.
    QVConfigurationDescriptor (const QVConfigurationDescriptor&) = delete;
    QVConfigurationDescriptor& operator= (const QVConfigurationDescriptor&) = delete;

    // Copies at most 4096 bytes and builds the tree; false when nothing usable is kept.
    bool parse (const void* data, uint32_t length, const UsbDeviceId& identity);
    void clear();

    // Read from the header on each call, whereas the four getters below return stored fields that
    // do not follow a later edit of the bytes.
    uint8_t configurationValue() const { return mHeader ? mHeader[5] : 0; }
    uint8_t numInterfaces() const { return mNumInterfaces; }
    uint8_t iConfiguration() const { return mIConfiguration; }
    uint8_t attributes() const { return mAttributes; }
    uint8_t maxPower() const { return mMaxPower; }
    const uint8_t* header() const { return mHeader; }
    int32_t length() const { return mLength; }
    // Writable access to the bytes that the tree points into: an edit shows at once in getters
    // that decode in place, but not in values already extracted, such as those of a pipe. Moving
    // or resizing descriptors here would leave the tree's pointers wrong.
    uint8_t* data() { return mData; }

    QVInterfaceDescriptor* findInterface (uint32_t number) const;
    QVInterfaceDescriptor* interfaceAt (int32_t index) const;
    // The bound for interfaceAt(); numInterfaces() is stored separately and need not agree with
    // it.
    int32_t interfaceCount() const { return mInterfaces.count(); }
    QVInterfaceDescriptor* findAudioControlInterface() const;
    QVInterfaceDescriptor* findIsocInInterface() const;
    QVInterfaceDescriptor* findIsocOutInterface() const;
    QVInterfaceDescriptor* findHidInterface() const;
    QVInterfaceDescriptor* findMidiStreamingInterface() const;
    QVInterfaceDescriptor* findVendorSpecificInterface() const;

    void describe (ConfigurationInfo& out) const;

    USBD_CONFIGURATION_HANDLE mConfigurationHandle = nullptr;

private:
    template <typename Test>
    QVInterfaceDescriptor* findFirst (Test test) const;

    int32_t mLength = 0;
    uint8_t* mHeader = nullptr;
    ObjectList mInterfaces;
    uint8_t mNumInterfaces = 0;
    uint8_t mIConfiguration = 0;
    uint8_t mAttributes = 0;
    uint8_t mMaxPower = 0;
    // Last, so that a read beyond the copy leaves the object (and a sanitizer sees it).
    uint8_t mData[kMaxLength] = {};
};

namespace USB
{
// Aborts the pipe's transfers and resets it, both synchronously. 0 without a pipe, lower device or
// pipe handle; otherwise the status of the reset.
NTSTATUS resetPipe (UsbPipe* pipe, PDEVICE_OBJECT lowerDevice);
} // namespace USB
