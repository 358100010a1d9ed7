#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>

/// A fingerprint of one list of entries, in order: two chains of Qt's string hash with
/// different seeds, 128 bits together, each entry's hash seeded by everything before it, and the
/// count at the end. Several times faster than a cryptographic hash, and nobody forges list
/// entries to fool it. Lists with equal prints hold the same entries.
class ListPrint {
public:
    void add(const QString &entry);
    qint64 count() const { return m_count; }
    QByteArray result() const;

    /// The print of entries.
    static QByteArray of(const QStringList &entries);

private:
    size_t m_first = 0x5ca1ab1e;
    size_t m_second = 0x0ddba11;
    qint64 m_count = 0;
};
