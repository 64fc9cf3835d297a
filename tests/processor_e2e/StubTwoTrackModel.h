#pragma once
// A two-track device model for the shared processor layer: two sounds, effects, kit and settings with
// a few automatable parameters in two groups, the refresh on connection as reads of the two track
// sounds, and Zazoz Uzaver through the shared data types. A processor on it runs the shared binders.

#include "plugin_base/SynthAudioProcessor.h"

#include "machine_data/TotalRecallState.h"
#include "machine_data/DeviceModelIfc.h"
#include "machine_data/TlAsyncDataHeader.h"

#include <array>
#include <atomic>
#include <memory>

namespace tltest
{
/** A data object with automatable parameters: name, transmit number and group each. */
class StubObject : public MachineDataObject
{
public:
    struct Param
    {
        const char* id;
        const char* name;
        int transmit;
        int group;
    };

    explicit StubObject (std::initializer_list<Param> params)
    {
        int number = 0;
        for (const auto& p : params)
        {
            DescriptorRow row;
            row.minimum = 0;
            row.maximum = 127;
            row.transmitNumber = p.transmit;
            row.name = p.name;
            addParameter (p.id, row, number++, true, std::nullopt, p.group);
        }
    }
    ~StubObject() override { stopThread (5000); }

    bool transmitToMachine (const juce::Identifier&, int32_t) override { return true; }
};

class StubTwoTrackModel : public DeviceModelIfc, private TlAsyncDataWorker::Listener
{
public:
    StubTwoTrackModel (TlAsyncDataWorker& w, JobExecutor&) : worker (w)
    {
        worker.addListener (this);
        // First in the list, so called after every listener that joins later (the manager).
        totalRecall.addListener (&probe);
    }
    ~StubTwoTrackModel() override
    {
        totalRecall.removeListener (&probe);
        worker.removeListener (this);
        stopDataObjectThreads();
    }

    int getNumTracks() const override { return 2; }
    MachineDataObject& getTrackSound (int track) override { return sounds[(size_t) juce::jlimit (0, 1, track)]; }
    MachineDataObject* getEffects() override { return &fx; }
    MachineDataObject& getKitObject() override { return kit; }
    MachineDataObject& getSettingsObject() override { return settings; }

    void startDataObjectThreads() override
    {
        for (auto* o : objects())
            o->startThread();
    }
    void stopDataObjectThreads() override
    {
        for (auto* o : objects())
            o->stopThread (5000);
    }
    bool threadsRunning()
    {
        for (auto* o : objects())
            if (!o->isThreadRunning())
                return false;
        return true;
    }

    void updateAllFromMachineAsync() override
    {
        ++refreshes;
        for (int t = 0; t < 2; ++t)
            read (TlAsync::dtTrackSound, t, [this] (const uint8_t* data, int) { soundsRead += data != nullptr ? 1 : 0; });
    }

    TotalRecallState& getTotalRecallState() override { return totalRecall; }
    bool transmitTotalRecallRequest (const TotalRecallRequest& request) override
    {
        auto& io = worker.getIoProcessor();
        const uint8_t bytes[5] = { request.code, (uint8_t) (request.value >> 24), (uint8_t) (request.value >> 16),
                                   (uint8_t) (request.value >> 8), (uint8_t) request.value };
        return io.getChannel1().getTransmitter().doTransactionOfBytes (io.nextSeqNr(), TlAsync::cmdTotalRecallRequest, 0, 0, bytes, 5);
    }
    void updateProjectFromMachineAsync (std::weak_ptr<juce::WaitableEvent> done) override
    {
        read (TlAsync::dtTotalRecallImage, 0,
              [this, done] (const uint8_t* data, int length)
              {
                  if (data == nullptr || length <= 0)
                  {
                      totalRecall.projectTransferFailed();
                      return;
                  }
                  totalRecall.setProjectData (juce::MemoryBlock (data, (size_t) length));
                  if (auto event = done.lock())
                      event->signal();
              });
    }

    std::atomic<int> refreshes { 0 }, soundsRead { 0 };
    /** Reads queued and not yet answered or ended (the worker counts a read pending only once its
        cycle has taken it). */
    std::atomic<int> readsOutstanding { 0 };
    /** Called when a project image could not be read, after the other listeners had it. */
    std::function<void()> afterProjectFailure;
    std::array<StubObject, 2> sounds { StubObject { { "Sound_Level", "Level", 40, 0 }, { "Sound_Tune", "Tune", 41, 1 } },
                                       StubObject { { "Sound_Level", "Level", 40, 0 }, { "Sound_Tune", "Tune", 41, 1 } } };
    StubObject fx { { "Fx_Mix", "Mix", 50, 0 } };
    StubObject kit { { "Kit_Tempo", "Tempo", 60, 0 }, { "Kit_Swing", "Swing", 61, 1 } };
    StubObject settings { { "Settings_Volume", "Volume", 70, 0 } };

private:
    struct Probe : TotalRecallState::Listener
    {
        explicit Probe (StubTwoTrackModel& m) : model (m) {}
        void onTotalRecallActiveChanged() override {}
        void onTotalRecallSessionIdChanged() override {}
        void onTotalRecallProjectDataChanged() override {}
        void onTotalRecallProjectTransferFailed() override
        {
            if (model.afterProjectFailure)
                model.afterProjectFailure();
        }
        StubTwoTrackModel& model;
    };

    /** A read whose answer (or, when it ends unanswered, null) goes to done. */
    class Read : public TlAsyncDataWorker::AbstractReadRequest
    {
    public:
        using Done = std::function<void (const uint8_t*, int)>;
        Read (uint8_t dataType, int32_t argument, Done d) : AbstractReadRequest (dataType, argument), done (std::move (d)) {}
        ~Read() override
        {
            if (!answered)
                done (nullptr, 0);
        }
        bool decode (const uint8_t* data, int length) override
        {
            answered = true;
            done (length > 0 ? data : nullptr, length);
            return true;
        }

    private:
        Done done;
        bool answered = false;
    };

    void read (uint8_t dataType, int argument, Read::Done done)
    {
        ++readsOutstanding;
        worker.queueReadRequest (std::make_shared<Read> (dataType, argument,
                                                         [this, d = std::move (done)] (const uint8_t* data, int length)
                                                         {
                                                             d (data, length);
                                                             --readsOutstanding;
                                                         }));
    }

    void onTlAsyncNotification (uint8_t type, uint16_t, std::shared_ptr<TlAsyncParamData> data) override
    {
        if (data == nullptr)
            return;
        if (type == TlAsync::dtTotalRecallState)
            totalRecall.setState ((uint8_t) (data->value % 256));
        else if (type == TlAsync::dtTotalRecallSessionId)
            read (TlAsync::dtTotalRecallSessionId, 0,
                  [this] (const uint8_t* d, int n)
                  {
                      if (d != nullptr && n >= 4)
                          totalRecall.setSessionId ((uint32_t) d[0] << 24 | (uint32_t) d[1] << 16 | (uint32_t) d[2] << 8 | d[3]);
                  });
    }

    std::array<MachineDataObject*, 5> objects() { return { &sounds[0], &sounds[1], &fx, &kit, &settings }; }

    TlAsyncDataWorker& worker;
    TotalRecallState totalRecall;
    Probe probe { *this };
};

/** The shared processor layer on the stub model: two mono track buses beside the main pair. */
class StubTwoTrackProcessor : public SynthAudioProcessor
{
public:
    StubTwoTrackProcessor (std::shared_ptr<SynthPluginState> state, std::shared_ptr<GlobalPreferencesIfc> preferences,
                           std::unique_ptr<RemoteDeviceClient> client, HostContext host)
        : SynthAudioProcessor ("Stub", { "Main", "T1", "T2" }, { 0 }, std::move (state), std::move (preferences), std::move (client), host,
                               [] (TlAsyncDataWorker& worker, JobExecutor& executor)
                               { return std::make_unique<StubTwoTrackModel> (worker, executor); })
    {
        bindHostParameters();
        startDeviceLink();
    }
    ~StubTwoTrackProcessor() override
    {
        masterReference.clear();
        shutdownDeviceLink();
    }

    StubTwoTrackModel& model() { return static_cast<StubTwoTrackModel&> (getDeviceModel()); }

    void handleMidiMessage (const juce::MidiMessage&) override {}
    juce::StringArray getInputChannelNames() const override { return { "Main L", "Main R", "T1", "T2" }; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    JUCE_DECLARE_WEAK_REFERENCEABLE (StubTwoTrackProcessor)
};
} // namespace tltest
