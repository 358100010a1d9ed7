#pragma once

#include <QString>

/// A list file deleted so that an undo can bring it back: it is moved, whole and unread, into a
/// private folder beside the list files, and moved back on undo. Destroyed while it holds a
/// file, it deletes the file for good: no step of the history can bring it back any more.
class AsideFile {
public:
    AsideFile() = default;
    ~AsideFile();
    AsideFile(AsideFile &&other) noexcept;
    AsideFile &operator=(AsideFile &&other) noexcept;
    AsideFile(const AsideFile &) = delete;
    AsideFile &operator=(const AsideFile &) = delete;

    /// Moves the regular file at path aside, deleting for good any file held before. False,
    /// changing nothing at path, for a read-only file or when it cannot be moved.
    bool take(const QString &path);
    /// Whether a file is held aside.
    bool isHeld() const { return !m_aside.isEmpty(); }
    /// The path the file held came from.
    QString path() const { return m_path; }
    /// Moves the file held back to its path. False, with the reason in errorString, when
    /// anything stands at the path again or the move fails; the file is then still held.
    bool putBack(QString *errorString);

    /// The folder that holds the files set aside from the list files of listFolder.
    static QString folderFor(const QString &listFolder);
    /// Deletes what an earlier run left aside beside the list files of listFolder, when it
    /// ended without its history, killed or crashed.
    static void removeLeftovers(const QString &listFolder);

private:
    void release();

    QString m_path;
    QString m_aside;
};
