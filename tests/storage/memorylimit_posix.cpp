#include "memorylimit.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/resource.h>

namespace {

// The address space the process holds now, from the kernel's own account.
qint64 addressSpace()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression size(QStringLiteral("VmSize:\\s+(\\d+) kB"));
    const QRegularExpressionMatch match = size.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

} // namespace

MemoryLimit::MemoryLimit(qint64 bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory is reserved as it goes: no bound on address space fits it.
    Q_UNUSED(bytes);
    return;
#endif
    rlimit limit{};
    const qint64 held = addressSpace();
    if (held < 0 || getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    m_previous = limit.rlim_cur;
    limit.rlim_cur = rlim_t(held + bytes);
    m_active = setrlimit(RLIMIT_AS, &limit) == 0;
}

MemoryLimit::~MemoryLimit()
{
    if (!m_active)
        return;
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = rlim_t(m_previous);
    setrlimit(RLIMIT_AS, &limit);
}
