/*
 * Reads desktop entry text into a DesktopEntry and splits its Exec value into the words that start
 * a program. Decoding has two layers whose order matters: parseDesktopEntry() undoes the string
 * escapes of each value, then execArguments() undoes the quoting of the result and hands each
 * finished word to expandFieldCodes(). execQuoted() reverses only the second layer, so text bound
 * for an entry file still needs its string escapes. The localized lookups share one search order,
 * and no state is kept between calls.
 */
#include "desktopentry.h"

#include <QSet>
#include <QUtf8StringView>

#include <algorithm>

namespace {

// The escapes of a string value; any other backslash is left for the Exec quoting to read.
QString unescapeValue(QStringView value)
{
    // Each escape's letter, and at the same place the character it stands for.
    static constexpr QStringView Letters = u"sntr\\";
    // An index found in Letters is used here unchecked, so both must keep the same length and
    // order: n is found at 1, and Meanings[1] is the line feed.
    static constexpr QStringView Meanings = u" \n\t\r\\";
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash that ends the value or stands before an unknown letter gives -1 and is
        // copied. A file's \\$ thus becomes \$, which the Exec quoting then reads as a plain $.
        const qsizetype escape =
            value[i] == u'\\' && i + 1 < value.size() ? Letters.indexOf(value[i + 1]) : -1;
        if (escape < 0) {
            result += value[i];
        } else {
            result += Meanings[escape];
            // The letter is used up with its backslash; otherwise the second backslash of \\n
            // would start an escape of its own and give a line feed.
            ++i;
        }
    }
    return result;
}

bool isBlank(QChar c)
{
    // A line feed is no separator: one that came from an \n escape stays part of its word.
    return c == u' ' || c == u'\t';
}

// Expands the field codes of one argument whose quoting is undone, into the arguments it stands
// for: %i alone gives two, a code inside an argument stands for its value within it. Nothing for
// a code the standard does not know.
std::optional<QStringList> expandFieldCodes(const QString &argument, const ExecFields &fields)
{
    static constexpr QStringView Dropped = u"fFuU"    // files and URLs, of which there are none
                                           u"dDnNvm"; // deprecated, expanded to nothing
    // Only a whole argument can become two. Inside a longer one, as in a%i, the code adds nothing
    // and leaves a.
    if (argument == u"%i")
        return fields.icon.isEmpty() ? QStringList()
                                     : QStringList{QStringLiteral("--icon"), fields.icon};
    QString result;
    bool expanded = false;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != u'%') {
            result += argument[i];
            continue;
        }
        // A single % at the end has no code letter, so the whole value is refused.
        if (i + 1 == argument.size())
            return std::nullopt;
        const QChar code = argument[++i];
        if (code == u'%') {
            result += code;
            continue;
        }
        // Not reached for %%, which is a literal character and no expansion.
        expanded = true;
        // The values go in as they are: what they hold is never read as codes or quoting.
        if (code == u'c')
            result += fields.name;
        else if (code == u'k')
            result += fields.file;
        else if (code != u'i' && !Dropped.contains(code))
            return std::nullopt;
    }
    // An argument that is just %f vanishes, while one written as "" never set expanded and is kept
    // as an empty argument.
    if (expanded && result.isEmpty())
        return QStringList();
    return QStringList{result};
}

} // namespace

namespace {

QString localized(const QHash<QString, QString> &values, const QString &fallback,
                  const QString &locale)
{
    // ll_CC.ENCODING@MODIFIER: the encoding never counts.
    QString lang = locale;
    // The modifier stands behind the encoding, so it is cut off first; cutting at the dot first
    // would lose it. sr_RS.UTF-8@latin gives the modifier @latin and lang sr_RS, and the keys
    // tried are sr_RS@latin, sr_RS, sr@latin and sr.
    QString modifier;
    if (const qsizetype at = lang.indexOf(u'@'); at >= 0) {
        modifier = lang.mid(at);
        lang.truncate(at);
    }
    if (const qsizetype dot = lang.indexOf(u'.'); dot >= 0)
        lang.truncate(dot);
    const QString language = lang.section(u'_', 0, 0);
    QStringList tries;
    if (!modifier.isEmpty())
        tries << lang + modifier;
    tries << lang;
    if (!modifier.isEmpty())
        tries << language + modifier;
    // For a locale without a country this equals lang and merely repeats a lookup.
    tries << language;
    for (const QString &key : std::as_const(tries)) {
        const auto found = values.constFind(key);
        // An empty translation counts as none, so a less specific one or the fallback can still
        // serve.
        if (found != values.cend() && !found->isEmpty())
            return *found;
    }
    return fallback;
}

} // namespace

QString DesktopEntry::nameFor(const QString &locale) const
{
    return localized(localizedNames, name, locale);
}

QString DesktopEntry::genericNameFor(const QString &locale) const
{
    return localized(localizedGenericNames, genericName, locale);
}

QString DesktopEntry::keywordsFor(const QString &locale) const
{
    return localized(localizedKeywords, keywords, locale);
}

bool DesktopEntry::shownIn(const QString &desktops) const
{
    // The desktop may go by several names, as in ubuntu:GNOME, and one match is enough. With no
    // names at all, an entry that has OnlyShowIn is not shown and one without it is.
    const QStringList current = desktops.split(u':', Qt::SkipEmptyParts);
    const auto any = [&](const QStringList &listed) {
        for (const QString &desktop : current) {
            if (listed.contains(desktop, Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    if (!onlyShowIn.isEmpty() && !any(onlyShowIn))
        return false;
    // NotShowIn has the last word, even over a match in OnlyShowIn.
    return !any(notShowIn);
}

std::optional<DesktopEntry> parseDesktopEntry(QStringView text)
{
    // The temporary bytes live until the call returns, and the entry holds strings of its own.
    // Text encoded here is valid UTF-8, so execIsText stays true.
    return parseDesktopEntry(QByteArrayView(text.toUtf8()));
}

std::optional<DesktopEntry> parseDesktopEntry(QByteArrayView bytes)
{
    std::optional<DesktopEntry> entry;
    // Becomes true only together with an existing entry, which is why the branches below use
    // entry-> without a check.
    bool inGroup = false;
    // Kept for the whole text, not for one group: a second [Desktop Entry] group can add keys but
    // not replace them.
    QSet<QString> seen;
    // Exactly this spelling counts; True or 1 reads as false.
    const auto isTrue = [](const QString &value) { return value == u"true"; };
    const auto list = [](const QString &value) { return value.split(u';', Qt::SkipEmptyParts); };
    qsizetype start = 0;
    // Allowing start to equal the size gives one last empty line after a final line feed, which is
    // skipped. Without a final line feed, start ends up one past the size and stops the loop.
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // Trimming also takes the carriage return off lines that end in CR LF.
        const QByteArrayView raw = bytes.sliced(start, end - start).trimmed();
        start = end + 1;
        if (raw.isEmpty() || raw.startsWith('#'))
            continue;
        // Asked of the raw bytes, because decoding puts replacement characters in place of bad
        // ones and the text can no longer tell.
        const bool isUtf8 = QUtf8StringView(raw.data(), raw.size()).isValidUtf8();
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(u'[')) {
            // Any other header closes the group, so the Name or Exec of an action group is not
            // taken for the entry's own.
            inGroup = line == u"[Desktop Entry]";
            if (inGroup && !entry)
                entry.emplace();
            continue;
        }
        // The first = divides the line, so a value such as env A=b prog keeps its own.
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // A key given twice is a fault of the file; the first one counts.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // Trimmed before the escapes are undone: a blank written as \s at either end of the value
        // survives.
        const QString value = unescapeValue(QStringView(line).mid(equals + 1).trimmed());
        if (key == u"Type") {
            entry->type = value;
        } else if (key == u"Name") {
            entry->name = value;
        } else if (key.startsWith(u"Name[") && key.endsWith(u']')) {
            // Five characters lead and one closes: Name[de] has 8, so 8 - 6 = 2 are taken from
            // place 5. The other localized keys count the same way with their longer prefixes.
            entry->localizedNames.insert(key.mid(5, key.size() - 6), value);
        } else if (key == u"GenericName") {
            entry->genericName = value;
        } else if (key.startsWith(u"GenericName[") && key.endsWith(u']')) {
            entry->localizedGenericNames.insert(key.mid(12, key.size() - 13), value);
        } else if (key == u"Keywords") {
            entry->keywords = value;
        } else if (key.startsWith(u"Keywords[") && key.endsWith(u']')) {
            entry->localizedKeywords.insert(key.mid(9, key.size() - 10), value);
        } else if (key == u"Exec") {
            entry->exec = value;
            entry->execIsText = isUtf8;
        } else if (key == u"TryExec") {
            entry->tryExec = value;
        } else if (key == u"Icon") {
            entry->icon = value;
        } else if (key == u"Path") {
            entry->path = value;
        } else if (key == u"Terminal") {
            entry->terminal = isTrue(value);
        } else if (key == u"NoDisplay") {
            entry->noDisplay = isTrue(value);
        } else if (key == u"Hidden") {
            entry->hidden = isTrue(value);
        } else if (key == u"OnlyShowIn") {
            entry->onlyShowIn = list(value);
        } else if (key == u"NotShowIn") {
            entry->notShowIn = list(value);
        } else if (key == u"X-Pellumo-Maximized") {
            // Unlike the flags above, this one is on unless the value is exactly false.
            entry->maximized = value != u"false";
        }
    }
    return entry;
}

std::optional<QStringList> execArguments(QStringView exec, const ExecFields &fields)
{
    QStringList arguments;
    QString word;
    // Kept apart from word being empty, because "" is an argument although it adds no characters.
    bool inWord = false;
    const auto endWord = [&]() -> bool {
        if (!inWord)
            return true;
        inWord = false;
        // Codes are expanded only once the word is complete, so a name with blanks put in for %c
        // stays within one argument. The exchange leaves word empty for the next one.
        const std::optional<QStringList> expanded =
            expandFieldCodes(std::exchange(word, {}), fields);
        if (!expanded)
            return false;
        arguments += *expanded;
        return true;
    };

    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (isBlank(c)) {
            if (!endWord())
                return std::nullopt;
            continue;
        }
        // Quoted and plain parts that touch form one word: a"b c"d gives the single argument ab
        // cd.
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
            // The loop's own step then moves past the closing quote.
            i = close;
        } else if (c == u'\\' && i + 1 < exec.size()) {
            // Likewise a backslash outside quotes, which the standard leaves undefined.
            word += exec[++i];
        } else {
            // A backslash that ends the value lands here too and is kept.
            word += c;
        }
    }
    // The last word has no blank behind it, so it is ended here, before arguments is looked at. A
    // value such as "" x is refused because its program would be empty.
    if (!endWord() || arguments.isEmpty() || arguments.first().isEmpty())
        return std::nullopt;
    return arguments;
}

QString execQuoted(const QString &argument)
{
    static constexpr QStringView Reserved = u" \t\n\"'\\><~|&;$*?#()`";
    QString text = argument;
    // Doubling alone calls for no quotes: 50% becomes 50%% and is returned bare.
    text.replace(u'%', QStringLiteral("%%"));
    const bool quote = text.isEmpty() || std::any_of(text.cbegin(), text.cend(),
                                                     [](QChar c) { return Reserved.contains(c); });
    if (!quote)
        return text;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : std::as_const(text)) {
        // The same four characters execArguments() unescapes inside double quotes; a backslash
        // before any other would be read back as part of the argument. The argument a $b becomes
        // "a \$b".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

QString programOf(const QStringList &words)
{
    qsizetype i = 0;
    if (!words.isEmpty() && (words.first() == u"env" || words.first() == u"/usr/bin/env")) {
        // For env A=1 -i prog x=2 the search stops at prog, so a later argument with = in it does
        // no harm.
        for (i = 1; i < words.size(); ++i) {
            const QString &word = words[i];
            if (!word.contains(u'=') && !word.startsWith(u'-'))
                break;
        }
    }
    // Covers an empty list as well as an env with nothing but assignments and options behind it.
    return i < words.size() ? words[i] : QString();
}
