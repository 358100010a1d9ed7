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

    const auto stop = [this] { return m_stopRequested; };
    readListFile(namesPath, *m_names, stop);
    if (!m_stopRequested)
        readListFile(launchesPath, *m_launches, stop);
}

QStringList ListStore::write(const QString &namesPath, const QString &launchesPath) const
{
    QStringList failures;
    const auto writeOne = [&failures](const QString &path, const SlotList &list) {
        QString reason;
        if (!writeListFile(path, list.entries(), &reason))
            failures.append(tr("%1: %2").arg(QDir::toNativeSeparators(path), reason));
    };
    writeOne(namesPath, *m_names);
    writeOne(launchesPath, *m_launches);
    return failures;
}

void ListStore::clear()
{
    m_names->removeAll();
    m_launches->removeAll();
    for (const QString &path :
         {m_files.names(), m_files.launches(), m_files.spare3(), m_files.spare4()})
        QFile::remove(path);
}

void ListStore::stopReading()
{
    if (m_reading)
        m_stopRequested = true;
}
