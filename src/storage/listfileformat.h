#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class EntryStore;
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

/// Reads the fields of whole lines of a list file one at a time. Each field that is valid UTF-8 is
/// read as UTF-8, any other in the legacy 8-bit code page, so that a file that mixes the two (an
/// old list with new entries added) loses nothing and no byte is ever replaced.
class FieldReader {
public:
    explicit FieldReader(QByteArrayView bytes);

    bool atEnd() const { return m_position >= m_bytes.size(); }
    /// The next field; consumes at least one byte unless atEnd().
    Field next();
    /// Passes over every field left and returns how many of them are entries.
    qsizetype countRest();
    /// How many bytes have been read.
    qsizetype position() const { return m_position; }

private:
    template <typename Take> void scan(Take take);

    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

/// The bytes of a file without the UTF-8 byte-order mark that some editors put in front.
QByteArrayView withoutByteOrderMark(QByteArrayView bytes);

/// The text of a field's bytes: UTF-8 where they are valid UTF-8, else the legacy code page.
QString decode(QByteArrayView bytes);

/// The text of one line for entry, quoted when reading it back bare would change it. A line
/// break inside the entry, which would split it in two on reading, is written as a blank.
QString field(const QString &entry);

/// The bytes of a whole list file holding entries.
QByteArray encode(const QStringList &entries);
/// The same for the entries a list keeps, decoded one at a time.
QByteArray encodeStore(const EntryStore &entries);

/// Every accepted field of a list file's bytes, in order.
QStringList parse(QByteArrayView bytes);

} // namespace ListFileFormat
