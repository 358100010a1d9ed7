#pragma once

#include <QtGlobal>

/// Lets this process take at most bytes more address space than it holds now, so that a test of
/// a bounded read fails with an allocation failure, not by filling the machine; the old limit
/// comes back when the object goes. active() is false where that is not possible.
class MemoryLimit {
public:
    explicit MemoryLimit(qint64 bytes);
    ~MemoryLimit();
    MemoryLimit(const MemoryLimit &) = delete;
    MemoryLimit &operator=(const MemoryLimit &) = delete;

    bool active() const { return m_active; }

private:
    bool m_active = false;
    quint64 m_previous = 0;
};
