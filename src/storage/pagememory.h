#pragma once

#include <QString>

/// The page the window was closed on, kept in a small file of its own beside the user's
/// settings, never in the list files.
class PageMemory {
public:
    /// path is the file; an empty path remembers nothing.
    explicit PageMemory(QString path = {});

    /// The page stored, or 1 when none is.
    int page() const;
    /// Stores page; returns the write's error, empty on success.
    QString store(int page) const;

private:
    QString m_path;
};
