/*
 * Repairs line breaks in place instead of refusing them, and moves the cursor to the matching spot
 * in the rewritten text.
 */
#include "onelinevalidator.h"

namespace {

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

QValidator::State OneLineValidator::validate(QString &input, int &position) const
{
    if (std::none_of(input.cbegin(), input.cend(), isLineEnd))
        return Acceptable;
    qsizetype end = input.size();
    while (end > 0 && isLineEnd(input[end - 1]))
        --end;
    QString text;
    text.reserve(end);
    int newPosition = -1;
    for (qsizetype i = 0; i < end; ++i) {
        if (i == position)
            newPosition = int(text.size());
        if (!isLineEnd(input[i])) {
            text += input[i];
            continue;
        }
        // CR LF counts as one break, and a cursor between the two lands after their blank: in
        // "a\r\nb" both positions 2 and 3 become 2.
        if (input[i] == u'\r' && i + 1 < end && input[i + 1] == u'\n') {
            ++i;
            if (i == position)
                newPosition = int(text.size()) + 1;
        }
        text += u' ';
    }
    // The loop never meets a cursor at the end or among the dropped breaks, so that one goes to
    // the new end.
    position = newPosition >= 0 ? newPosition : int(text.size());
    input = text;
    // Never Intermediate: the box would then withhold Enter, which adds the entry.
    return Acceptable;
}
