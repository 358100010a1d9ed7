#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QByteArray;

/// The text form of a list file: one entry a line, CR LF after every line. Readers take
/// comma- or line-delimited fields, so entries that would not survive that are written quoted.
namespace ListFileFormat {

struct Field {
    QString text;
    bool quoted = false;

    /// Unquoted fields that are empty are no entries; a quoted field always is one.
    bool accepted() const { return quoted || !text.isEmpty(); }
};

/// Reads the fields of a list file's bytes one at a time. The file is taken to be in the
/// system's 8-bit encoding; one that is not valid there (a file from an old Windows machine) is
/// read as Windows-1252 instead, so no byte is ever replaced.
class FieldReader {
public:
    explicit FieldReader(QByteArrayView bytes);

    bool atEnd() const { return m_position >= m_bytes.size(); }
    /// The next field; consumes at least one byte unless atEnd().
    Field next();

private:
    QString decode(QByteArrayView bytes) const;

    QByteArrayView m_bytes;
    qsizetype m_position = 0;
    bool m_local = true;
};

/// The text of one line for entry, quoted when reading it back bare would change it.
QString field(const QString &entry);

/// The bytes of a whole list file holding entries.
QByteArray encode(const QStringList &entries);

/// Every accepted field of a list file's bytes, in order.
QStringList parse(QByteArrayView bytes);

} // namespace ListFileFormat
