/*
 * Translates between a MIDI byte stream and 4-byte USB MIDI packets. For output, onMidiMsg feeds
 * bytes one at a time to encodeByte, which gathers a message in ZqMidiMsgData and sends it with
 * sendPacket; if a send fails, the state is rolled back so the caller can resume at the reported
 * byte. For capture, readCapturePackets turns packets into events and passes single-byte packets
 * to parseMidiByte, which rebuilds messages in MidiParserState. Both directions keep running
 * status and open SysEx between calls, so a stream needs its own state, set up before use.
 */
#include "midi/UsbMidiCoding.h"

#include "kernel/Wdm.h"

#include <cstring>

namespace
{

// The part of the encoder that a byte may change; restored when its packet fails.
struct EncoderState
{
    uint8_t data[4];
    uint32_t sysExState;
    uint8_t runningStatus;
    uint8_t systemStatus;
    uint32_t channelDataCount;
    uint32_t channelDataLength;
    uint32_t systemDataCount;
    uint32_t systemDataLength;
};

EncoderState save (const ZqMidiMsgData* m)
{
    EncoderState s;
    std::memcpy (s.data, m->data, sizeof (s.data));
    s.sysExState = m->sysExState;
    s.runningStatus = m->runningStatus;
    s.systemStatus = m->systemStatus;
    s.channelDataCount = m->channelDataCount;
    s.channelDataLength = m->channelDataLength;
    s.systemDataCount = m->systemDataCount;
    s.systemDataLength = m->systemDataLength;
    return s;
}

void restore (ZqMidiMsgData* m, const EncoderState& s)
{
    std::memcpy (m->data, s.data, sizeof (s.data));
    m->sysExState = s.sysExState;
    m->runningStatus = s.runningStatus;
    m->systemStatus = s.systemStatus;
    m->channelDataCount = s.channelDataCount;
    m->channelDataLength = s.channelDataLength;
    m->systemDataCount = s.systemDataCount;
    m->systemDataLength = s.systemDataLength;
}

// True means that no SysEx is open any more, either because there was none or because its closing
// packet went out.
bool endSysEx (ZqMidiMsgData* m) { return m->sysExState == kSysExNone || flushSysEx (m); }

enum class Step
{
    done,
    failed,     // nothing of the byte went out: back to the state before it
    failedKept, // a SysEx was closed before the byte's own packet failed: that close stands
};

// One byte (the log line of a failure names the step).
Step encodeByte (ZqMidiMsgData* m, uint8_t b)
{
    const uint8_t c = m->cable;
    // Real-time bytes may fall inside any message, even a SysEx. They go out at once and leave the
    // state alone, so the interrupted message continues afterwards.
    if (b >= 0xF8)
    {
        if (!sendPacket (m, c | 0xF, b, 0, 0))
        {
            DbgPrint ("onMidiMsg(1) failed\n");
            return Step::failed;
        }
        return Step::done;
    }
    if (b >= 0xF0)
    {
        m->runningStatus = 0;
        m->systemStatus = 0;
        switch (b)
        {
            case 0xF0:
                if (!endSysEx (m))
                {
                    DbgPrint ("onMidiMsg(1) failed\n");
                    return Step::failed;
                }
                // The first SysEx packet carries 0xF0 itself and so has room for two data bytes.
                m->systemDataLength = 2;
                m->sysExState = kSysExStarted;
                break;
            case 0xF1:
            case 0xF3:
                if (!endSysEx (m))
                {
                    DbgPrint ("onMidiMsg(2) failed\n");
                    return Step::failed;
                }
                m->systemStatus = b;
                m->systemDataLength = 1;
                break;
            case 0xF2:
                if (!endSysEx (m))
                {
                    DbgPrint ("onMidiMsg(3) failed\n");
                    return Step::failed;
                }
                m->systemStatus = b;
                m->systemDataLength = 2;
                break;
            case 0xF7:
                // The closing packet must go out before the byte counts as consumed.
                if (!endSysEx (m))
                    return Step::failed;
                break;
            default: // 0xF4, 0xF5, 0xF6
                if (!endSysEx (m))
                {
                    DbgPrint ("onMidiMsg(4) failed\n");
                    return Step::failed;
                }
                if (!sendPacket (m, c | 5, b, 0, 0))
                {
                    DbgPrint ("onMidiMsg(5) failed\n");
                    // The SysEx is closed by now, and restoring the old state would reopen it and
                    // send its end twice. When the caller retries the byte, endSysEx finds nothing
                    // open and just this packet is sent.
                    return Step::failedKept;
                }
                break;
        }
        // The count is shared between SysEx and system messages. It may be cleared only after
        // endSysEx, which uses it to see how many SysEx bytes are still waiting.
        m->systemDataCount = 0;
        return Step::done;
    }
    if (b >= 0x80)
    {
        if (!endSysEx (m))
        {
            DbgPrint ("onMidiMsg(6) failed\n");
            return Step::failed;
        }
        m->runningStatus = b;
        m->systemStatus = 0;
        m->channelDataCount = 0;
        // Statuses 0xC0 to 0xDF take one data byte, the other channel messages two.
        m->channelDataLength = (b >= 0xC0 && b <= 0xDF) ? 1 : 2;
        return Step::done;
    }
    if (m->runningStatus)
    {
        const uint8_t s = m->runningStatus;
        m->data[m->channelDataCount++] = b;
        if (m->channelDataCount >= m->channelDataLength)
        {
            // For channel messages the CIN equals the high half of the status. On cable 1, 0xC1
            // 0x05 becomes 0x1C 0xC1 0x05 0x00.
            if (!sendPacket (m, c | (s >> 4), s, m->data[0], m->channelDataLength == 1 ? 0 : m->data[1]))
            {
                DbgPrint ("onMidiMsg(7) failed\n");
                return Step::failed;
            }
            // The status stays in force, so 0x90 0x3C 0x40 0x3E 0x40 gives two packets, both with
            // 0x90.
            m->channelDataCount = 0;
        }
        return Step::done;
    }
    if (m->systemStatus)
    {
        const uint8_t s = m->systemStatus;
        m->data[m->systemDataCount++] = b;
        if (m->systemDataCount >= m->systemDataLength)
        {
            if (m->systemDataLength == 1)
            {
                if (!sendPacket (m, c | 2, s, m->data[0], 0))
                {
                    DbgPrint ("onMidiMsg(8) failed\n");
                    return Step::failed;
                }
            }
            else if (!sendPacket (m, c | 3, s, m->data[0], m->data[1]))
            {
                DbgPrint ("onMidiMsg(9) failed\n");
                return Step::failed;
            }
            // System messages have no running status: further data bytes are dropped until a new
            // status arrives.
            m->systemStatus = 0;
        }
        return Step::done;
    }
    if (m->sysExState == kSysExStarted)
    {
        // The byte is stored without raising the count until it is clear whether the packet is
        // full. Once the first packet is out, the following ones hold three data bytes and no
        // 0xF0.
        m->data[m->systemDataCount] = b;
        if (m->systemDataCount + 1 >= m->systemDataLength)
        {
            if (!sendPacket (m, c | 4, 0xF0, m->data[0], m->data[1]))
            {
                DbgPrint ("onMidiMsg(10) failed\n");
                return Step::failed;
            }
            m->systemDataCount = 0;
            m->sysExState = kSysExContinuing;
        }
        else
        {
            ++m->systemDataCount;
        }
        return Step::done;
    }
    if (m->sysExState == kSysExContinuing)
    {
        m->data[m->systemDataCount] = b;
        if (m->systemDataCount >= 2)
        {
            if (!sendPacket (m, c | 4, m->data[0], m->data[1], m->data[2]))
            {
                DbgPrint ("onMidiMsg(11) failed\n");
                return Step::failed;
            }
            m->systemDataCount = 0;
        }
        else
        {
            ++m->systemDataCount;
        }
        return Step::done;
    }
    return Step::done; // a data byte with no status: dropped
}

} // namespace

// Must run before the first onMidiMsg, since it clears all encoder state. The cable is kept
// shifted into the high half, so a CIN can be added with a simple OR: port 1 is stored as 0x10,
// and so is port 17, because only four bits count.
void setupMidiMsgData (ZqMidiMsgData* msg, uint32_t portIndex, USBMidiAdapter* adapter, DMusStream* stream, ZqMidiSendRequest send,
                       ZqMidiFreeRequest getFree)
{
    std::memset (msg, 0, sizeof (*msg));
    msg->cable = uint8_t ((portIndex & 0x0F) << 4);
    msg->header.adapter = adapter;
    msg->header.stream = stream;
    msg->send = send;
    msg->getFree = getFree;
}

// Returns how many bytes were consumed. On a failed send that is the index of the failing byte,
// and the caller must offer that byte again first. If the second packet of 0x90 0x3C 0x40 0x80
// 0x3C 0x00 is refused, the result is 5: the state still holds 0x80 and 0x3C, and a later 0x00
// completes the packet.
uint32_t onMidiMsg (ZqMidiMsgData* msg, const uint8_t* bytes, uint32_t count)
{
    if (!msg || !bytes)
        return 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const EncoderState before = save (msg);
        const Step step = encodeByte (msg, bytes[i]);
        if (step != Step::done)
        {
            if (step == Step::failed)
                restore (msg, before);
            return i;
        }
    }
    return count;
}

// Closes an open SysEx by sending the waiting bytes together with 0xF7. The CIN tells how many
// bytes count: 5 for one, 6 for two, 7 for three. After 0xF0 and the data 1 to 10, the bytes 9 and
// 10 are waiting and go out as 0x07 9 10 0xF7.
bool flushSysEx (ZqMidiMsgData* msg)
{
    const uint8_t c = msg->cable;
    bool sent = true;
    if (msg->sysExState == kSysExStarted)
    {
        if (msg->systemDataCount == 0)
            sent = sendPacket (msg, c | 6, 0xF0, 0xF7, 0);
        else
            sent = sendPacket (msg, c | 7, 0xF0, msg->data[0], 0xF7);
    }
    else if (msg->sysExState == kSysExContinuing)
    {
        if (msg->systemDataCount == 0)
            sent = sendPacket (msg, c | 5, 0xF7, 0, 0);
        else if (msg->systemDataCount == 1)
            sent = sendPacket (msg, c | 6, msg->data[0], 0xF7, 0);
        else
            sent = sendPacket (msg, c | 7, msg->data[0], msg->data[1], 0xF7);
    }
    if (!sent)
        return false;
    // The state changes only after the packet has gone, so a failed flush can be repeated.
    msg->sysExState = kSysExNone;
    return true;
}

bool sendPacket (ZqMidiMsgData* msg, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    msg->header.packet[0] = b0;
    msg->header.packet[1] = b1;
    msg->header.packet[2] = b2;
    msg->header.packet[3] = b3;
    msg->header.length = 4;
    // Without a send callback the packet is dropped and counts as sent.
    return msg->send ? msg->send (msg) : true;
}

uint32_t midiFreeSpace (ZqMidiMsgData* msg) { return msg->getFree ? msg->getFree (msg) : kMidiDefaultFree; }

// Capture ------------------------------------------------------------------------------------------

void resetMidiParser (MidiParserState* state) { std::memset (state, 0, sizeof (*state)); }

// Reads packets until fewer than four bytes come back or an event can't be delivered. In the
// second case the packet just read is lost, and the rest stay in the input for the next call.
void readCapturePackets (MidiCaptureTarget* target)
{
    if (!target)
        return;
    MidiParserState& st = target->parserState();
    uint8_t p[4];
    while (target->readInput (p, 4) == 4)
    {
        const uint8_t cin = p[0] & 0x0F;
        const uint16_t ch = p[1] & 0x0F;
        bool ok = true;
        switch (cin)
        {
            case 0x0:
            case 0x1: break;
            case 0x2: ok = target->sendEvent (2, ch, p[1], p[2], 0); break;
            case 0x3: ok = target->sendEvent (3, ch, p[1], p[2], p[3]); break;
            case 0x4:
                // The flag tells parseMidiByte that a following single-byte packet belongs to this
                // SysEx. After 0x04 0xF0 1 2, the packet 0x05 0xF7 is then reported as an event
                // holding 0xF7 alone.
                st.sysExFlag = 1;
                ok = target->sendEvent (3, ch, p[1], p[2], p[3]);
                break;
            case 0x6:
                st.sysExFlag = 0;
                ok = target->sendEvent (2, ch, p[1], p[2], 0);
                break;
            case 0x7:
                st.sysExFlag = 0;
                ok = target->sendEvent (3, 0, p[1], p[2], p[3]);
                break;
            case 0xC:
            case 0xD: ok = target->sendEvent (2, ch, p[1], p[2], 0); break;
            case 0x5:
            // These packets carry one byte that may be a whole message or part of one, so the byte
            // parser has to decide.
            case 0xF: ok = parseMidiByte (target, p[1]); break;
            default: ok = target->sendEvent (3, ch, p[1], p[2], p[3]); break; // 8 to 11, 14
        }
        if (!ok)
            return;
    }
}

namespace
{

// msgLength includes the status byte, which is why the count starts at 1.
void startMessage (MidiParserState& st, uint8_t status)
{
    st.msgLength = (status >= 0xC0 && status <= 0xDF) ? 2 : 3;
    st.msgBuffer[0] = status;
    st.msgCount = 1;
    st.channel = status & 0x0F;
}

} // namespace

// Rebuilds messages from single bytes. Returns false if the target is null or refuses an event; a
// byte that is merely stored or dropped returns true.
bool parseMidiByte (MidiCaptureTarget* target, uint8_t b)
{
    if (!target)
        return false;
    MidiParserState& st = target->parserState();
    if (b == 0xF9 || b == 0xFD)
        return true;
    // Handled before the SysEx test, so that a real-time byte does not end an open SysEx or
    // disturb a half-built message.
    if (b >= 0xF8)
        return target->sendEvent (1, 0, b, 0, 0);
    if (st.sysExFlag)
    {
        if (b >= 0x80)
        {
            // The interrupting status byte is dropped; the SysEx is closed.
            st.sysExBuffer[st.sysExCount++] = 0xF7;
            const uint32_t n = st.sysExCount;
            st.sysExCount = 0;
            st.sysExFlag = 0;
            return target->sendEvent (n, 0, st.sysExBuffer[0], n > 1 ? st.sysExBuffer[1] : 0, n > 2 ? st.sysExBuffer[2] : 0);
        }
        st.sysExBuffer[st.sysExCount++] = b;
        // SysEx data is passed on in pieces of three bytes. The buffer therefore holds at most two
        // when a closing 0xF7 is added above.
        if (st.sysExCount >= 3)
        {
            st.sysExCount = 0;
            return target->sendEvent (3, 0, st.sysExBuffer[0], st.sysExBuffer[1], st.sysExBuffer[2]);
        }
        return true;
    }
    if (b >= 0x80 && b <= 0xEF)
    {
        startMessage (st, b);
        st.runningStatus = b;
        return true;
    }
    switch (b)
    {
        case 0xF0:
            st.runningStatus = 0;
            st.sysExFlag = 1;
            st.sysExBuffer[0] = 0xF0;
            st.sysExCount = 1;
            st.channel = 0;
            return true;
        case 0xF1:
        case 0xF3:
        case 0xF2:
            st.runningStatus = 0;
            st.msgLength = b == 0xF2 ? 3 : 2;
            st.msgBuffer[0] = b;
            st.msgCount = 1;
            st.channel = 0;
            return true;
        case 0xF4:
        case 0xF5:
        case 0xF7: st.runningStatus = 0; return true;
        case 0xF6: st.runningStatus = 0; return target->sendEvent (1, 0, 0xF6, 0, 0);
        default: break;
    }
    // A data byte.
    if (st.msgCount >= st.msgLength)
        return true; // beyond the message, or none started
    st.msgBuffer[st.msgCount++] = b;
    if (st.msgCount < st.msgLength)
        return true;
    // The message is copied out and the state made ready for the next one before the event is
    // sent, so a refused event does not leave a full buffer behind.
    const uint32_t n = st.msgCount;
    const uint16_t group = st.channel;
    const uint8_t b0 = st.msgBuffer[0], b1 = n > 1 ? st.msgBuffer[1] : 0, b2 = n > 2 ? st.msgBuffer[2] : 0;
    st.msgCount = 0;
    st.msgLength = 0;
    // Running status: the buffer is primed with the same status again, so that two more bytes (or
    // one for 0xC0 to 0xDF) form the next message.
    if (st.runningStatus)
        startMessage (st, st.runningStatus);
    return target->sendEvent (n, group, b0, b1, b2);
}
