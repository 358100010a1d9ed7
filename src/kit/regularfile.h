#pragma once

#include <QtGlobal>

class QByteArray;
class QFile;
class QIODevice;
class QString;

/// Opens path for reading only when it is, or links to, a regular file. A FIFO, a device, a
/// socket or a folder is refused at once: opening it could block the window or never end.
bool openRegularFile(QFile &file, const QString &path);

/// What tells one version of a file from another: which file it is, its size and when it was
/// last written. Two identities that differ mean the file was changed, or another file now
/// stands at its path.
struct FileIdentity {
    quint64 device = 0;
    quint64 file = 0;
    qint64 size = -1;
    /// Nanoseconds since the epoch.
    qint64 modified = 0;

    bool operator==(const FileIdentity &) const = default;
};

/// The identity of the open file; a default (invalid) identity when it cannot be told.
FileIdentity identityOf(const QFile &file);
/// The identity of the file at path now, links followed.
FileIdentity identityOf(const QString &path);

/// Reads at most max bytes from file, holding no more memory than the bytes it reads: a read of
/// the bound itself would set all of it aside first.
QByteArray readAtMost(QIODevice &file, qint64 max);
