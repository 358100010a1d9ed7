/*
 * Has the kernel queue open events through inotify, for watched files or for a folder's entries,
 * and tallies them when asked. The total runs on from call to call, so one step's opens are the
 * difference between two readings.
 */
#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <QFile>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

// Counts the opens of files from its making on, whoever opens them.
class OpenCounter {
public:
    explicit OpenCounter(const QStringList &paths)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Each watch holds to the file found now, not to its path: a later replacement goes
        // unseen.
        for (const QString &path : paths)
            inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
    }
    // The opens of the files of these names in folder, whichever file has the name by then.
    OpenCounter(const QString &folder, const QStringList &names)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , m_names(names)
    {
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenCounter() { ::close(m_fd); }
    OpenCounter(const OpenCounter &) = delete;
    OpenCounter &operator=(const OpenCounter &) = delete;

    bool isValid() const { return m_fd >= 0; }
    int opens()
    {
        alignas(inotify_event) char buffer[4096];
        // Non-blocking, so an emptied queue gives -1 and ends the loop instead of waiting.
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (char *p = buffer; p < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                // Opening the folder itself brings no name (len 0).
                const bool named =
                    m_names.isEmpty() ||
                    (event->len > 0 && m_names.contains(QFile::decodeName(event->name)));
                m_opens += (event->mask & IN_OPEN) && named ? 1 : 0;
                // Events vary in size: 16 bytes plus a 16-byte padded name moves p by 32.
                p += sizeof(inotify_event) + event->len;
            }
        return m_opens;
    }

private:
    int m_fd;
    QStringList m_names;
    int m_opens = 0;
};
#endif
