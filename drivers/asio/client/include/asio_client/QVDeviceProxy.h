// The reference-counted description of one device of the USB audio driver: identity, strings, device
// data, instance number, stream format and the capability table derived from the device data.
#pragma once

#include "asio_client/ClientRecords.h"

#include "usbdriver/DeviceData.h"
#include "usbdriver/UsbDeviceId.h"
#include "zqcore/qvcollection.h"
#include "zqcore/qvstring.h"

#include <cstdint>

namespace asio_client
{

class QVDeviceProxy : public QVObject
{
public:
    explicit QVDeviceProxy (uint32_t instance);
    ~QVDeviceProxy() override;

    virtual bool getDeviceControls (uint8_t* record) = 0;
    virtual bool setDeviceControls (uint8_t* record) = 0;
    virtual bool initialize() { return true; }
#if TL_ASIO_CLIENT_ENGINE
    // Controls the driver does not serve; kept for their slots.
    virtual int32_t control31() = 0;
    virtual int32_t control32() = 0;
    virtual bool control33() = 0;
    virtual bool control34() = 0;
    virtual bool control35() = 0;
    virtual bool control36() = 0;
    virtual void control42 (uint32_t out[2]) = 0;
    virtual void control43() = 0;
#endif
    virtual win32::HANDLE getDriverHandle() = 0;
    virtual int countOtherClients() = 0;
    virtual int countClients() = 0;
    virtual int readHidReport (uint8_t* value) = 0;
    virtual bool readStreamState (uint8_t* record) = 0;

    bool isDevice (uint16_t vendor, uint16_t product) const;
    UsbDeviceId getUsbId() const;
    uint32_t getInstance() const { return mInstance; }
    uint32_t getDriverVersion() const { return mDriverVersion; }
    QVString& getSerialNumber() { return mSerialNumber; }
    QVString& getVendorName();
    QVString& getProductName();
    bool isUsb2() const { return mIsUsb2; }
    const StreamFormat& getStreamFormat() const { return mStreamFormat; }
    const DeviceDataRecord& deviceData() const { return mDeviceData; }
    // The configurations the device data names, at most the four the record holds.
    uint32_t configurationCount() const;

    void copyDeviceDescription (DeviceDescription& out);
    void setStreamFormat (const StreamFormat& format) { mStreamFormat = format; }
    void buildFormatTable (FormatTable& table, bool floatFormat) const;
    bool canSampleRate (int rate);
    bool canInputMonitor();
    void setInputMonitor (int channel, bool on);
    bool isDeviceType (int type) const;
    static uint32_t libraryVersion() { return 0x02096002; }
    static int reverseText (char* text, int length);
    bool usb2QuirkFlag() const;

protected:
    virtual bool floatFormatFlag() const { return false; }

    QVString mVendorName, mProductName, mSerialNumber;
    union
    {
        DeviceDataRecord mDeviceData;
        uint8_t mDeviceDataBytes[kDeviceDataBytes];
    };
    uint32_t mInstance;
    StreamFormat mStreamFormat {};
    bool mIsUsb2 = false;
    uint32_t mDriverVersion = 0;
};

} // namespace asio_client
