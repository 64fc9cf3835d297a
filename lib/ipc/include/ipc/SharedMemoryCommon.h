#pragma once
// Named shared memory with its input-area ("_IA") and output-area ("_OA") semaphores on
// Boost.Interprocess. The engine's slave creates them (SharedMemoryOwner); editors open them
// (SharedMemoryUser).

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <boost/interprocess/sync/named_semaphore.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <memory>
#include <stdexcept>
#include <string>

/** Object rights: the audio block and its semaphores are private to the user who runs the system. */
inline boost::interprocess::permissions sharedMemoryPermissions()
{
    boost::interprocess::permissions p;
    p.set_permissions (0600);
    return p;
}

/** Removes a block and its two semaphores by name: what a process that was killed leaves behind.
    Names that do not exist are skipped. */
inline void removeSharedMemoryObjects (const std::string& name, const std::string& inputSuffix = "_IA",
                                       const std::string& outputSuffix = "_OA")
{
    namespace bip = boost::interprocess;
    bip::shared_memory_object::remove (name.c_str());
    bip::named_semaphore::remove ((name + inputSuffix).c_str());
    bip::named_semaphore::remove ((name + outputSuffix).c_str());
}

template <typename T>
class SharedMemoryCommon
{
public:
    /** One named semaphore with a real timed wait (the wait itself times out; nothing posts on its
        behalf, so an expired wait never leaves a stray count behind). */
    class SemaphoreWrapper
    {
    public:
        /** Opens the named semaphore, creating it with a count of 0 when it does not exist. */
        explicit SemaphoreWrapper (const std::string& semaphoreName)
            : name_ (semaphoreName),
              sem_ (std::make_unique<boost::interprocess::named_semaphore> (boost::interprocess::open_or_create, name_.c_str(), 0u,
                                                                            sharedMemoryPermissions()))
        {
        }
        /** Opens the named semaphore only; throws when it does not exist. A named semaphore outlives
            its last handle here, so one made by a process that does not remove it stays for good. */
        SemaphoreWrapper (boost::interprocess::open_only_t, const std::string& semaphoreName)
            : name_ (semaphoreName),
              sem_ (std::make_unique<boost::interprocess::named_semaphore> (boost::interprocess::open_only, name_.c_str()))
        {
        }
        SemaphoreWrapper (const SemaphoreWrapper&) = delete;
        SemaphoreWrapper& operator= (const SemaphoreWrapper&) = delete;

        /** Waits at most timeoutMs; 0 or less only tries once. True when a count was taken. */
        bool wait (int timeoutMs)
        {
            if (timeoutMs <= 0)
                return sem_->try_wait();
            const auto deadline = boost::posix_time::microsec_clock::universal_time() + boost::posix_time::milliseconds (timeoutMs);
            return sem_->timed_wait (deadline);
        }

        bool post()
        {
            sem_->post();
            return true;
        }

        const std::string& getName() const { return name_; }

    private:
        std::string name_;
        std::unique_ptr<boost::interprocess::named_semaphore> sem_;
    };

    SharedMemoryCommon (std::string inputSuffix = "_IA", std::string outputSuffix = "_OA")
        : inputSuffix_ (std::move (inputSuffix)), outputSuffix_ (std::move (outputSuffix))
    {
    }
    SharedMemoryCommon (const SharedMemoryCommon&) = delete;
    SharedMemoryCommon& operator= (const SharedMemoryCommon&) = delete;

    virtual ~SharedMemoryCommon()
    {
        inputSemaphore_.reset();
        outputSemaphore_.reset();
        region_.reset();
        sharedMemory_.reset();
    }

    const std::string& getName() const { return name_; }
    std::string inputSemaphoreName() const { return name_ + inputSuffix_; }
    std::string outputSemaphoreName() const { return name_ + outputSuffix_; }

protected:
    std::string inputSuffix_;
    std::string outputSuffix_;
    std::string name_;
    std::unique_ptr<boost::interprocess::shared_memory_object> sharedMemory_;
    std::unique_ptr<boost::interprocess::mapped_region> region_;
    T* data_ = nullptr;
    std::unique_ptr<SemaphoreWrapper> inputSemaphore_;
    std::unique_ptr<SemaphoreWrapper> outputSemaphore_;
};

template <typename T>
class SharedMemoryUserIfc
{
public:
    virtual ~SharedMemoryUserIfc() = default;
    /** Opens and maps the block by name, then the two semaphores; throws on failure. */
    virtual void connect (const std::string& name) = 0;
    virtual bool waitForInput (int timeoutMs) = 0;
    virtual T* getData() = 0;
    virtual void signalOutput() = 0;
    virtual bool waitForOutput (int timeoutMs) = 0;
    virtual void disconnect() = 0;
};

/** The editor's side: opens what the engine created; never creates the block or its semaphores. */
template <typename T>
class SharedMemoryUser : public SharedMemoryUserIfc<T>, public SharedMemoryCommon<T>
{
public:
    using SharedMemoryCommon<T>::SharedMemoryCommon;

    void connect (const std::string& name) override
    {
        namespace bip = boost::interprocess;
        this->name_ = name;
        this->data_ = nullptr;
        this->region_.reset();
        this->sharedMemory_ = std::make_unique<bip::shared_memory_object> (bip::open_only, name.c_str(), bip::read_write);
        bip::offset_t size = 0;
        if (!this->sharedMemory_->get_size (size) || size < (bip::offset_t) sizeof (T))
            throw std::runtime_error ("shared memory '" + name + "' is smaller than the audio block (" + std::to_string (size) + " bytes)");
        this->region_ = std::make_unique<bip::mapped_region> (*this->sharedMemory_, bip::read_write, 0, sizeof (T));
        // The engine made both with the block and removes them as it ends: an editor opening the
        // block then finds them gone and fails like one that finds no block.
        using Semaphore = typename SharedMemoryCommon<T>::SemaphoreWrapper;
        this->inputSemaphore_ = std::make_unique<Semaphore> (bip::open_only, this->inputSemaphoreName());
        this->outputSemaphore_ = std::make_unique<Semaphore> (bip::open_only, this->outputSemaphoreName());
        if (this->inputSemaphore_ == nullptr || this->outputSemaphore_ == nullptr)
            throw std::runtime_error ("shared memory semaphores missing");
        this->data_ = static_cast<T*> (this->region_->get_address());
    }

    bool waitForInput (int timeoutMs) override { return this->inputSemaphore_ != nullptr && this->inputSemaphore_->wait (timeoutMs); }
    T* getData() override { return this->data_; }
    void signalOutput() override
    {
        if (this->outputSemaphore_ != nullptr)
            this->outputSemaphore_->post();
    }
    bool waitForOutput (int timeoutMs) override { return this->outputSemaphore_ != nullptr && this->outputSemaphore_->wait (timeoutMs); }
    void disconnect() override {}
};

template <typename T>
class SharedMemoryOwnerIfc
{
public:
    virtual ~SharedMemoryOwnerIfc() = default;
    virtual void create (const std::string& name) = 0;
    virtual T* getData() = 0;
    virtual bool postInputSemaphore() = 0;
    virtual bool waitInputSemaphore (int timeoutMs) = 0;
    virtual bool postOutputSemaphore() = 0;
    virtual bool waitOutputSemaphore (int timeoutMs) = 0;
};

/** The engine's side: creates the block (zero-filled, attached byte 0) and fresh semaphores at count
    0, and removes all three when destroyed. */
template <typename T>
class SharedMemoryOwner : public SharedMemoryOwnerIfc<T>, public SharedMemoryCommon<T>
{
public:
    using SharedMemoryCommon<T>::SharedMemoryCommon;

    ~SharedMemoryOwner() override { release(); }

    void create (const std::string& name) override
    {
        namespace bip = boost::interprocess;
        release();
        this->name_ = name;
        bip::shared_memory_object::remove (name.c_str());
        this->sharedMemory_ =
            std::make_unique<bip::shared_memory_object> (bip::create_only, name.c_str(), bip::read_write, sharedMemoryPermissions());
        this->sharedMemory_->truncate ((bip::offset_t) sizeof (T)); // a new object reads as zeros
        this->region_ = std::make_unique<bip::mapped_region> (*this->sharedMemory_, bip::read_write, 0, sizeof (T));
        this->data_ = static_cast<T*> (this->region_->get_address());
        bip::named_semaphore::remove (this->inputSemaphoreName().c_str());
        bip::named_semaphore::remove (this->outputSemaphoreName().c_str());
        this->inputSemaphore_ = std::make_unique<typename SharedMemoryCommon<T>::SemaphoreWrapper> (this->inputSemaphoreName());
        this->outputSemaphore_ = std::make_unique<typename SharedMemoryCommon<T>::SemaphoreWrapper> (this->outputSemaphoreName());
    }

    T* getData() override { return this->data_; }
    bool postInputSemaphore() override { return this->inputSemaphore_ != nullptr && this->inputSemaphore_->post(); }
    bool waitInputSemaphore (int timeoutMs) override { return this->inputSemaphore_ != nullptr && this->inputSemaphore_->wait (timeoutMs); }
    bool postOutputSemaphore() override { return this->outputSemaphore_ != nullptr && this->outputSemaphore_->post(); }
    bool waitOutputSemaphore (int timeoutMs) override
    {
        return this->outputSemaphore_ != nullptr && this->outputSemaphore_->wait (timeoutMs);
    }

private:
    void release()
    {
        namespace bip = boost::interprocess;
        if (this->name_.empty())
            return;
        this->data_ = nullptr;
        this->region_.reset();
        this->sharedMemory_.reset();
        bip::shared_memory_object::remove (this->name_.c_str());
        this->inputSemaphore_.reset();
        this->outputSemaphore_.reset();
        bip::named_semaphore::remove (this->inputSemaphoreName().c_str());
        bip::named_semaphore::remove (this->outputSemaphoreName().c_str());
        this->name_.clear();
    }
};
