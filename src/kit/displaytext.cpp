/*
 * Shortens long text for display, counting in UTF-16 units.
 */
#include "displaytext.h"

namespace DisplayText {

QString bounded(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    qsizetype length = maxChars;
    // With maxChars 0, at(-1) would be out of range.
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.first(length) + QChar(0x2026);
}

} // namespace DisplayText
