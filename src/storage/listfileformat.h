#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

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

/// Reads the fields of a list file's text one at a time.
class FieldReader {
public:
    explicit FieldReader(QStringView text)
        : m_text(text) {}

    bool atEnd() const { return m_position >= m_text.size(); }
    /// The next field; consumes at least one character unless atEnd().
    Field next();

private:
    void skipToDelimiter();
    void consumeDelimiter();

    QStringView m_text;
    qsizetype m_position = 0;
};

/// Decodes a list file in the system's 8-bit encoding; bytes that are not valid there (a file
/// from an old Windows machine) are taken as Windows-1252 instead of being replaced.
QString decode(const QByteArray &bytes);

/// The text of one line for entry, quoted when reading it back bare would change it.
QString field(const QString &entry);

/// The bytes of a whole list file holding entries.
QByteArray encode(const QStringList &entries);

/// Every accepted field of text, in order.
QStringList parse(QStringView text);

} // namespace ListFileFormat
