#pragma once

// Catches a thread that stops for good, which no timer on that thread can see.

#include <QByteArray>
#include <QFile>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

/// Ends the test process with a message when it is not destroyed within seconds: for a step
/// that must not hang the event loop, such as a paint.
class Watchdog {
public:
    Watchdog(int seconds, const char *what)
        : m_thread([this, seconds, what] {
            std::unique_lock<std::mutex> locked(m_lock);
            if (!m_done.wait_for(locked, std::chrono::seconds(seconds),
                                 [this] { return m_over; })) {
                std::fprintf(stderr, "FAIL: still not done after %d s: %s\n", seconds, what);
                std::fflush(stderr);
                std::_Exit(1);
            }
        })
    {}
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> locked(m_lock);
            m_over = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_over = false;
    std::thread m_thread;
};

namespace PeakMemory {

/// Starts the count of the process's peak resident memory afresh; false where it cannot be.
inline bool reset()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

/// The process's peak resident memory since the last reset, in MiB; -1 where it is not told.
inline qint64 mib()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}

} // namespace PeakMemory
