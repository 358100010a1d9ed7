#include "desktopentry.h"

namespace {

// The escapes of a string value; any other backslash is left for the Exec quoting to read.
QString unescapeValue(QStringView value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            result += c;
            continue;
        }
        switch (value[i + 1].unicode()) {
        case u's':
            result += u' ';
            break;
        case u'n':
            result += u'\n';
            break;
        case u't':
            result += u'\t';
            break;
        case u'r':
            result += u'\r';
            break;
        case u'\\':
            result += u'\\';
            break;
        default:
            result += c;
            result += value[i + 1];
            break;
        }
        ++i;
    }
    return result;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Removes the field codes of one argument whose quoting is undone. Nothing for a code the
// standard does not know; removedAll tells whether the argument was field codes only.
std::optional<QString> removeFieldCodes(const QString &argument, bool &removedAll)
{
    static constexpr QStringView Codes = u"fFuUick" // current
                                         u"dDnNvm"; // deprecated, expanded to nothing
    QString result;
    bool removed = false;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != u'%') {
            result += argument[i];
            continue;
        }
        if (i + 1 == argument.size())
            return std::nullopt;
        const QChar code = argument[++i];
        if (code == u'%')
            result += code;
        else if (Codes.contains(code))
            removed = true;
        else
            return std::nullopt;
    }
    removedAll = removed && result.isEmpty();
    return result;
}

} // namespace

std::optional<DesktopEntry> parseDesktopEntry(QStringView text)
{
    std::optional<DesktopEntry> entry;
    bool inGroup = false;
    bool haveType = false, haveName = false, haveExec = false;
    for (QStringView line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == u"[Desktop Entry]";
            if (inGroup && !entry)
                entry.emplace();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || equals < 0)
            continue;
        const QStringView key = line.left(equals).trimmed();
        const QStringView value = line.mid(equals + 1).trimmed();
        // A key given twice is a fault of the file; the first one counts.
        if (key == u"Type" && !std::exchange(haveType, true))
            entry->type = unescapeValue(value);
        else if (key == u"Name" && !std::exchange(haveName, true))
            entry->name = unescapeValue(value);
        else if (key == u"Exec" && !std::exchange(haveExec, true))
            entry->exec = unescapeValue(value);
    }
    return entry;
}

std::optional<QStringList> execArguments(QStringView exec)
{
    QStringList arguments;
    QString word;
    bool inWord = false;
    const auto endWord = [&]() -> bool {
        if (!inWord)
            return true;
        inWord = false;
        bool onlyCodes = false;
        const std::optional<QString> expanded =
            removeFieldCodes(std::exchange(word, {}), onlyCodes);
        if (!expanded)
            return false;
        if (!onlyCodes)
            arguments.append(*expanded);
        return true;
    };

    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (isBlank(c)) {
            if (!endWord())
                return std::nullopt;
            continue;
        }
        inWord = true;
        if (c == u'"') {
            // Inside double quotes a backslash escapes ", `, $ and itself.
            for (++i;; ++i) {
                if (i == exec.size())
                    return std::nullopt;
                const QChar q = exec[i];
                if (q == u'"')
                    break;
                if (q == u'\\' && i + 1 < exec.size() &&
                    QStringView(u"\"`$\\").contains(exec[i + 1]))
                    ++i;
                word += exec[i];
            }
        } else if (c == u'\'') {
            // Not the standard's, but common in files that desktops start through a shell's
            // word splitting: single quotes keep everything up to the next one.
            const qsizetype close = exec.indexOf(u'\'', i + 1);
            if (close < 0)
                return std::nullopt;
            word += exec.mid(i + 1, close - i - 1);
            i = close;
        } else if (c == u'\\' && i + 1 < exec.size()) {
            // Likewise a backslash outside quotes, which the standard leaves undefined.
            word += exec[++i];
        } else {
            word += c;
        }
    }
    if (!endWord() || arguments.isEmpty() || arguments.first().isEmpty())
        return std::nullopt;
    return arguments;
}
