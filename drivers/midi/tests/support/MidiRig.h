// A rig for the link and stream tests: a manual clock, a fake MIDI child with a bound adapter, the
// port's allocator, clock and port, and a miniport stand-in that counts its streams. Its tear-down
// checks that every event, buffer and pool block came back.
#pragma once

#include "kernel/Simulation.h"
#include "midi/DMusStream.h"
#include "midi/USBMidiAdapter.h"
#include "portcls/Objects.h"
#include "support/FakeMidiChild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace midi_test
{

class FakeOwner : public MidiStreamOwner
{
public:
    ULONG AddRef() override { return ULONG (++refs); }
    ULONG Release() override { return ULONG (--refs); }
    void streamEnded (bool capture) override { (capture ? captureEnded : renderEnded)++; }
    std::atomic<int> refs { 0 };
    std::atomic<int> captureEnded { 0 };
    std::atomic<int> renderEnded { 0 };
};

class MidiRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kernel::sim::setClock (&clock);
        kernel::sim::clearDebugLines();
        kernel::sim::clearBugChecks();
        mark = kernel::sim::poolMark();
        child = new FakeMidiChild;
        allocator = new portcls::EventAllocator;
        masterClock = new portcls::MasterClock;
        port = new portcls::DMusPort;
        adapter = USBMidiAdapter::create (child->referencedDevice(), nullptr);
        ASSERT_NE (adapter, nullptr);
    }

    void TearDown() override
    {
        for (DMusStream* s : streams)
            dropStream (s, false);
        streams.clear();
        if (!adapterReleased)
        {
            if (child->bound())
                child->remove();
            else
                adapter->Release();
        }
        EXPECT_EQ (allocator->eventsOut(), 0u);
        EXPECT_EQ (allocator->buffersOut(), 0u);
        EXPECT_EQ (allocator->badReturns(), 0u);
        EXPECT_EQ (owner.refs.load(), 0);
        port->Release();
        masterClock->Release();
        allocator->Release();
        delete child;
        EXPECT_TRUE (kernel::sim::poolLiveBlocks (mark).empty()) << "pool blocks left";
        EXPECT_TRUE (kernel::sim::bugChecks().empty()) << kernel::sim::bugChecks().front();
        kernel::sim::setClock (nullptr);
    }

    // Bind and start; the adapter's binding reference is then released by the child's removal.
    void attach()
    {
        ASSERT_TRUE (USBMidiAdapter::fetchVidPid (adapter));
        ASSERT_TRUE (USBMidiAdapter::start (adapter));
    }

    // The child goes away: notification 1 detaches the adapter and releases the binding's reference.
    void detach()
    {
        child->remove();
        adapterReleased = true;
    }

    // A capture stream `served` by the port is read by the port's DPC whenever data arrives; one that
    // is not keeps its input queue for the test to look at.
    DMusStream* makeStream (ULONG portIndex, bool capture, bool withAdapter = true, bool served = true)
    {
        DMusStream* s = nullptr;
        EXPECT_EQ (DMusStream::create (&owner, withAdapter ? adapter : nullptr, portIndex, capture, allocator, port, masterClock, &s),
                   STATUS_SUCCESS);
        if (!s)
            return nullptr;
        s->AddRef();
        if (capture && served)
            port->addCaptureStream (s);
        streams.push_back (s);
        return s;
    }

    void dropStream (DMusStream* s, bool forget = true)
    {
        if (s->isCapture())
            port->removeCaptureStream (s);
        s->Release();
        if (forget)
            streams.erase (std::find (streams.begin(), streams.end(), s));
    }

    void put (DMusStream* s, std::vector<BYTE> bytes) { s->PutMessage (allocator->makeEvent (bytes.data(), USHORT (bytes.size()))); }

    // Runs queued DPCs until the condition holds, for at most 10 s of real time (other threads of
    // the simulated kernel, not the kernel clock, are what the test waits for).
    static bool pumpUntil (const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (std::chrono::steady_clock::now() < end)
        {
            KeFlushQueuedDpcs();
            if (done())
                return true;
            std::this_thread::yield();
        }
        return done();
    }

    kernel::sim::ManualClock clock;
    uint64_t mark = 0;
    FakeMidiChild* child = nullptr;
    portcls::EventAllocator* allocator = nullptr;
    portcls::MasterClock* masterClock = nullptr;
    portcls::DMusPort* port = nullptr;
    USBMidiAdapter* adapter = nullptr;
    bool adapterReleased = false;
    FakeOwner owner;
    std::vector<DMusStream*> streams;
};

} // namespace midi_test
