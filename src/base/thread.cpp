#include "base/thread.h"

#include <new>

#include "base/log.h"
#include "base/message_box.h"
#include "platform/os/clock.h"
#include "platform/os/messages.h"

cThread thGame;
cThread thPause;
cThread thRanking;
cThread thStageLoad;

namespace {

// A worker that has not ended after this many 1-ms polls is terminated. The real-time
// floor keeps polls that end early from turning an ordinary shutdown into a forced one: on
// the virtual clock, the window thread's sleeps end whenever any thread ends.
constexpr int kPollsBeforeTerminate = 200;
constexpr std::uint64_t kRealMsBeforeTerminate = 200;
// A terminated thread unwinds at its next wait. One that spends this much CPU time after
// the terminate without reaching one (a busy loop) is given up on; so is one that spends
// none for the longer real time (a blocking call). CPU time for the first: on a loaded
// machine a thread on its way to its end waits for a core far longer than it runs.
constexpr std::int64_t kCpuMsAfterTerminate = 1000;
constexpr std::uint64_t kRealMsAfterTerminate = 10000;

}  // namespace

cThread::~cThread() {
    Exit();
}

int cThread::Create(plat::ThreadProc start, void* argument) {
    std::lock_guard lock(m_mutex);
    if (m_hThread) {
        ReportLog("cThread::Create Err (thread %u still runs)", m_dwThreadId.load());
        return 0;
    }
    std::uint32_t id = 0;
    m_pStart = start;
    m_pArgument = argument;
    m_hThread = plat::BeginThread(Entry, this, &id);
    if (!m_hThread) {
        ReportLog("cThread::Create Err");
        return 0;
    }
    m_dwThreadId = id;
    return 1;
}

unsigned cThread::Entry(void* self) {
    cThread& thread = *static_cast<cThread*>(self);
    // Known from the body's first step, not only once Create is back: the body, and whoever
    // it hands work to, may already ask for it or post to it.
    thread.m_dwThreadId = plat::GetCurrentThreadId();
    // The last resort: every allocation that a record can make fail is caught where it is
    // made; one that is not would otherwise end the process without its close.
    try {
        return thread.m_pStart(thread.m_pArgument);
    } catch (const std::bad_alloc&) {
        MemoryErrorAndClose();
        return 0;
    }
}

void cThread::Wait() {
    plat::HANDLE thread;
    {
        std::lock_guard lock(m_mutex);
        thread = m_hThread;
    }
    if (!thread) return;
    // Woken by the thread's end, not by polling: a poll's every turn would wait for the
    // scheduler. The lock is not held meanwhile, so a close sequence can still exit the
    // thread; the wait is a cancellation point, so this thread's own termination ends it.
    plat::WaitForSingleObject(thread, plat::INFINITE);
    std::lock_guard lock(m_mutex);
    if (m_hThread == thread) {
        plat::CloseHandle(m_hThread);
        m_dwThreadId = 0;
    }
}

bool cThread::Suspend() {
    std::lock_guard lock(m_mutex);
    return !m_hThread || plat::SuspendThread(m_hThread) != -1;
}

bool cThread::Resume() {
    std::lock_guard lock(m_mutex);
    return !m_hThread || plat::ResumeThread(m_hThread) != -1;
}

bool cThread::Running() const {
    std::lock_guard lock(m_mutex);
    return m_hThread != nullptr;
}

bool cThread::Ended() const {
    std::lock_guard lock(m_mutex);
    return m_hThread != nullptr && plat::WaitForSingleObject(m_hThread, 0) == plat::WAIT_OBJECT_0;
}

bool cThread::PostStart(std::uint32_t message) {
    while (!Ended()) {
        const std::uint32_t id = ThreadId();
        if (id == 0) return false;
        if (plat::PostThreadMessage(id, message, 0, 0)) return true;
        plat::Sleep(0);
    }
    return false;
}

void cThread::Exit() {
    // Two threads may exit the same object at once (the close sequence and a destructor):
    // the second waits for the first and then finds the object empty.
    std::lock_guard lock(m_mutex);
    if (!m_hThread) return;

    // One resume undoes one suspension; a close must end a thread suspended several times.
    while (plat::ResumeThread(m_hThread) > 1) {
    }

    ErrorLog("Exit A");
    plat::PostThreadMessage(m_dwThreadId, plat::WM_QUIT, 0, 0);
    ErrorLog("Exit B");
    ErrorLog("Exit C");

    // The repeated WM_QUIT matters: the worker loops look at their queue only between frames.
    const std::uint64_t start = plat::RealMilliseconds();
    std::uint64_t terminatedAt = 0;
    std::int64_t cpuAtTerminate = -1;
    int polls = 0;
    while (plat::WaitForSingleObject(m_hThread, 0) == plat::WAIT_TIMEOUT) {
        plat::Sleep(1);
        plat::PostThreadMessage(m_dwThreadId, plat::WM_QUIT, 0, 0);
        ++polls;
        const std::uint64_t now = plat::RealMilliseconds();
        // Strictly more whole milliseconds: both readings are truncated.
        if (polls < kPollsBeforeTerminate || now - start <= kRealMsBeforeTerminate) continue;
        if (!terminatedAt) {
            plat::TerminateThread(m_hThread, 0);
            terminatedAt = now;
            cpuAtTerminate = plat::ThreadCpuMs(m_hThread);
            continue;
        }
        const std::int64_t cpu = plat::ThreadCpuMs(m_hThread);
        const bool spun = cpuAtTerminate >= 0 && cpu - cpuAtTerminate >= kCpuMsAfterTerminate;
        if (spun || now - terminatedAt >= kRealMsAfterTerminate) {
            ReportLog("cThread::Exit : thread %u did not end", m_dwThreadId.load());
            terminatedAt = 0;
            break;
        }
    }
    // The thread was in the middle of long work (a frame of a huge crowd, say) when it was
    // told to end: the report says that it was stopped there rather than at its end.
    if (terminatedAt) {
        ReportLog(
            "cThread::Exit : thread %u did not take WM_QUIT in time: ended at its next "
            "cancellation point",
            m_dwThreadId.load());
    }

    ErrorLog("Exit D");
    plat::CloseHandle(m_hThread);
    m_dwThreadId = 0;
    ErrorLog("Exit E");
}

void SuspendWorkerThreads() {
    thGame.Suspend();
    thPause.Suspend();
    thRanking.Suspend();
    thStageLoad.Suspend();
}

void ResumeWorkerThreads() {
    thGame.Resume();
    thPause.Resume();
    thRanking.Resume();
    thStageLoad.Resume();
}
