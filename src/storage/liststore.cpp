#include "liststore.h"

#include "slotlist.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

ListStore::ListStore(const ListFiles &files, SlotList *names, SlotList *launches, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_names(names)
    , m_launches(launches)
{}

void ListStore::read(const QString &namesPath, const QString &launchesPath)
{
    if (m_reading)
        return;
    m_reading = true;
    m_stopRequested = false;
    emit readingChanged(true);
    const auto done = qScopeGuard([this] {
        m_reading = false;
        emit readingChanged(false);
    });

    QStringList leftOut;
    const auto readOne = [&](const QString &path, SlotList &list) {
        const ListFileRead read = readListFile(path, list, [this] { return m_stopRequested; });
        if (read.leftOut > 0)
            leftOut.append(
                tr("%1: %n entries left out", nullptr, int(qMin<qint64>(read.leftOut, INT_MAX)))
                    .arg(QDir::toNativeSeparators(path)));
    };
    readOne(namesPath, *m_names);
    if (!m_stopRequested)
        readOne(launchesPath, *m_launches);
    if (!leftOut.isEmpty() && !m_stopRequested)
        emit entriesLeftOut(leftOut);
}

QStringList ListStore::write(const QString &namesPath, const QString &launchesPath) const
{
    const auto failure = [](const QString &path, const PendingListFile &file) {
        return tr("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    };
    // Names and launch strings pair up by line alone: a new names file beside an old launch
    // file would start the wrong programs, so either both are replaced or neither.
    PendingListFile names(namesPath);
    PendingListFile launches(launchesPath);
    QStringList failures;
    if (!names.prepare(m_names->entries()))
        failures.append(failure(namesPath, names));
    if (!launches.prepare(m_launches->entries()))
        failures.append(failure(launchesPath, launches));
    if (failures.isEmpty() && !names.commit())
        failures.append(failure(namesPath, names));
    if (!failures.isEmpty()) {
        failures.append(tr("Neither file was changed."));
        return failures;
    }
    if (!launches.commit())
        return {failure(launchesPath, launches),
                tr("%1 was saved without it: the two files no longer belong together.")
                    .arg(QDir::toNativeSeparators(namesPath))};
    return {};
}

void ListStore::clear()
{
    m_names->removeAll();
    m_launches->removeAll();
    for (const QString &path :
         {m_files.names(), m_files.launches(), m_files.spare3(), m_files.spare4()})
        removeListFile(path);
}

void ListStore::stopReading()
{
    if (m_reading)
        m_stopRequested = true;
}
