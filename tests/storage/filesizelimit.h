#pragma once

#include <QtGlobal>

/// Makes every file this process writes fail once it grows past bytes, as on a full disk; the
/// old limit comes back when the object goes. active() is false where that is not possible.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return m_active; }

private:
    bool m_active = false;
    quint64 m_previous = 0;
};
