/*
 * Turns launch strings into words and back, each in a single pass.
 */
#include "commandline.h"

QStringList splitCommandLine(QStringView commandLine)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine[i];
        if (c == u'"') {
            // Inside quotes a doubled quote is one character: a "b ""c""" gives the words a and b
            // "c".
            if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == u'"') {
                word += c;
                ++i;
            } else {
                quoted = !quoted;
            }
            // A quote alone begins a word, so that "" yields an empty argument.
            inWord = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (inWord)
                words.append(std::exchange(word, {}));
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // A quote left open is no error: the rest of the string, blanks included, is the last word.
    if (inWord)
        words.append(word);
    return words;
}

QString joinCommandLine(const QStringList &words)
{
    QStringList quoted;
    quoted.reserve(words.size());
    for (const QString &word : words) {
        // An empty word needs quotes too, or it would vanish when split.
        const bool plain = !word.isEmpty() && !word.contains(u' ') && !word.contains(u'\t') &&
                           !word.contains(u'"');
        if (plain)
            quoted.append(word);
        else
            quoted.append(u'"' + QString(word).replace(u'"', QStringLiteral("\"\"")) + u'"');
    }
    return quoted.join(u' ');
}
