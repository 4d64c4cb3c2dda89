#include "platform/os/threads.h"

#include <cstdio>
#include <exception>
#include <map>
#include <system_error>

#include "platform/os/clock.h"
#include "platform/os/race_point.h"
#include "platform/os/runtime_internal.h"
#include "platform/os/time_units.h"
#include "platform/seams/seams.h"

namespace plat {
namespace detail {
namespace {

// The runtime's shared objects are never destroyed: threads left to process exit, and the
// destructors of the program's static objects, may still use them.
std::mutex& RegistryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::map<std::uint32_t, std::weak_ptr<ThreadState>>& Registry() {
    static auto* registry = new std::map<std::uint32_t, std::weak_ptr<ThreadState>>;
    return *registry;
}
std::atomic<std::uint32_t> nextThreadId{0x100};
std::atomic<int> liveRuntimeThreads{0};

// The calling thread's state lives in a plain pointer (valid at any time of the thread's
// life, its end included) and is released by a marker destroyed with the thread's locals.
struct CurrentSlot {
    std::shared_ptr<ThreadState> state;
};
thread_local CurrentSlot* currentSlot = nullptr;

// Threads that have ended, so that a wait for any end can tell one that came while it
// waited. Guarded by EndMutex().
std::uint64_t endedThreads = 0;

// Wakes every wait on `cv`. Taking its mutex first puts the wake after any waiter's look at
// its condition, so none of them misses it.
void NotifyAllUnder(std::mutex& mutex, std::condition_variable& cv) {
    { std::lock_guard lock(mutex); }
    cv.notify_all();
}

void MarkFinished(ThreadState& state) {
    {
        std::lock_guard lock(state.mutex);
        state.finished = true;
    }
    state.cv.notify_all();
    // Posters waiting for a message to be handled give up when it has ended.
    NotifyAllUnder(state.queue.mutex, state.queue.handledCv);
    {
        std::lock_guard lock(EndMutex());
        ++endedThreads;
    }
    EndCv().notify_all();
    // Senders waiting on this thread give up when it has ended.
    NotifyAllUnder(SendMutex(), SendCv());
}

struct ExitMarker {
    bool armed = false;
    ~ExitMarker() {
        if (!currentSlot) return;
        MarkFinished(*currentSlot->state);
        // Code that runs after this (static destructors on the main thread) adopts anew.
        delete currentSlot;
        currentSlot = nullptr;
    }
};
thread_local ExitMarker exitMarker;

void SetCurrent(std::shared_ptr<ThreadState> state) {
    currentSlot = new CurrentSlot{std::move(state)};
    exitMarker.armed = true;  // constructs the marker for this thread
}

// How long CloseHandle waits for a thread that has not ended before leaving it to
// process exit.
constexpr auto kJoinLimit = std::chrono::milliseconds(2000);

}  // namespace

void RegisterThread(const std::shared_ptr<ThreadState>& state) {
    std::lock_guard lock(RegistryMutex());
    auto& registry = Registry();
    for (auto it = registry.begin(); it != registry.end();) {
        it = it->second.expired() ? registry.erase(it) : std::next(it);
    }
    registry[state->id] = state;
}

const std::shared_ptr<ThreadState>& CurrentThread() {
    if (!currentSlot) {
        auto state = std::make_shared<ThreadState>();
        state->id = nextThreadId++;
        RegisterThread(state);
        SetCurrent(std::move(state));
    }
    return currentSlot->state;
}

int LiveRuntimeThreads() {
    return liveRuntimeThreads;
}

std::shared_ptr<ThreadState> FindThread(std::uint32_t id) {
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second.lock();
}

std::mutex& EndMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::condition_variable& EndCv() {
    static auto* cv = new std::condition_variable;
    return *cv;
}

void WakeThread(ThreadState& state) {
    NotifyAllUnder(state.queue.mutex, state.queue.cv);
    NotifyAllUnder(state.mutex, state.cv);
    NotifyAllUnder(SendMutex(), SendCv());
    NotifyAllUnder(EndMutex(), EndCv());
}

void WaitForQueueActivity(std::uint32_t ms) {
    ThreadState& self = *CurrentThread();
    std::unique_lock lock(self.queue.mutex);
    self.queue.cv.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        return !self.queue.posted.empty() || !self.queue.sent.empty() || self.forcedExit;
    });
}

void SleepInterruptible(std::uint32_t ms) {
    ThreadState& self = *CurrentThread();
    std::unique_lock lock(self.mutex);
    self.cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return self.forcedExit.load(); });
}

void SleepUntilAThreadEnds(std::uint32_t ms) {
    ThreadState& self = *CurrentThread();
    std::unique_lock lock(EndMutex());
    const std::uint64_t seen = endedThreads;
    EndCv().wait_for(lock, std::chrono::milliseconds(ms),
                     [&] { return endedThreads != seen || self.forcedExit.load(); });
}

namespace {

// Runs the body with its own queue already registered; a terminated body unwinds here.
void ThreadEntry(std::shared_ptr<ThreadState> state) {
    SetCurrent(state);
    unsigned code = 0;
    bool unwound = false;
    try {
        code = state->proc(state->arg);
    } catch (const ThreadUnwind&) {
        unwound = true;
    }
    {
        std::lock_guard lock(state->mutex);
        if (!unwound) state->exitCode = code;
    }
    --liveRuntimeThreads;
    MarkFinished(*state);
}

}  // namespace
}  // namespace detail

HANDLE BeginThread(ThreadProc proc, void* arg, std::uint32_t* threadId) {
    if (FailStep("thread_create")) return nullptr;
    auto state = std::make_shared<ThreadState>();
    state->id = detail::nextThreadId++;
    state->proc = proc;
    state->arg = arg;
    state->startedByRuntime = true;
    // The queue exists and is registered, and the caller knows the id, before the body runs.
    detail::RegisterThread(state);
    if (threadId) *threadId = state->id;
    ++detail::liveRuntimeThreads;
    try {
        state->thread = std::thread(detail::ThreadEntry, state);
    } catch (const std::system_error& e) {
        --detail::liveRuntimeThreads;
        state->finished = true;
        std::fprintf(stderr, "thread creation failed: %s\n", e.what());
        return nullptr;
    }
    AtRacePoint(RacePoint::kThreadBegun, -1, nullptr);
    return state;
}

std::uint32_t GetCurrentThreadId() {
    return detail::CurrentThread()->id;
}

std::uint32_t WaitForSingleObject(const HANDLE& thread, std::uint32_t ms) {
    if (!thread) return WAIT_OBJECT_0;
    CancellationPoint();
    if (!thread->finished && ms != 0) {
        // The end of the thread wakes the wait, and so does a termination of the waiting
        // thread (the cancellation point below then unwinds it). A suspension of the waiting
        // thread takes effect there too, once the wait is over.
        const ThreadState& self = *detail::CurrentThread();
        auto over = [&] {
            return thread->finished.load() || (self.forcedExit.load() && self.startedByRuntime);
        };
        std::unique_lock lock(detail::EndMutex());
        if (ms == INFINITE) {
            detail::EndCv().wait(lock, over);
        } else {
            detail::EndCv().wait_for(lock, std::chrono::milliseconds(ms), over);
        }
    }
    CancellationPoint();
    return thread->finished ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

int SuspendThread(const HANDLE& thread) {
    if (!thread) return -1;
    return thread->suspendCount++;
}

int ResumeThread(const HANDLE& thread) {
    if (!thread) return -1;
    int previous = thread->suspendCount.load();
    while (previous > 0 && !thread->suspendCount.compare_exchange_weak(previous, previous - 1)) {
    }
    if (previous <= 1) detail::WakeThread(*thread);
    return previous;
}

bool TerminateThread(const HANDLE& thread, unsigned exitCode) {
    if (!thread) return false;
    {
        std::lock_guard lock(thread->mutex);
        if (!thread->forcedExit) thread->exitCode = exitCode;
        thread->forcedExit = true;
    }
    detail::WakeThread(*thread);
    return true;
}

std::int64_t ThreadCpuMs(const HANDLE& thread) {
    if (!thread || !thread->thread.joinable() || thread->finished) return -1;
    clockid_t clock{};
    timespec ts{};
    if (pthread_getcpuclockid(thread->thread.native_handle(), &clock) != 0 ||
        clock_gettime(clock, &ts) != 0)
        return -1;
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void CloseHandle(HANDLE& thread) {
    if (!thread) return;
    HANDLE state = std::move(thread);
    thread = nullptr;
    if (!state->thread.joinable()) return;
    if (state->thread.get_id() == std::this_thread::get_id()) {
        state->thread.detach();
        return;
    }
    bool ended;
    {
        std::unique_lock lock(state->mutex);
        ended =
            state->cv.wait_for(lock, detail::kJoinLimit, [&] { return state->finished.load(); });
    }
    if (ended) {
        state->thread.join();
    } else {
        std::fprintf(stderr, "thread %u did not end; left to process exit\n", state->id);
        state->thread.detach();
    }
}

void CancellationPoint() {
    ThreadState& self = *detail::CurrentThread();
    if (self.suspendCount > 0 && !self.forcedExit) {
        std::unique_lock lock(self.mutex);
        self.cv.wait(lock, [&] { return self.suspendCount <= 0 || self.forcedExit; });
    }
    ExitPoint();
}

void ExitPoint() {
    ThreadState& self = *detail::CurrentThread();
    // Never while an exception is already unwinding the thread: a destructor that reaches
    // a cancellation point must not throw a second one.
    // Relaxed: the flag is all that is read here, and it only ever rises; a thread that misses
    // it by a moment meets it at its next exit point.
    if (self.forcedExit.load(std::memory_order_relaxed) && self.startedByRuntime &&
        std::uncaught_exceptions() == 0) {
        throw ThreadUnwind{};
    }
}

}  // namespace plat
