#include "slotfinder.h"

#include "entrylistmodel.h"
#include "rowchanges.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace {

// A name or launch string is found by its beginning: the rest of a long one costs memory and
// time on every keystroke, and is never what is typed.
constexpr qsizetype FoldedChars = 512;

// A slice of the event loop's time spent folding: short enough that input waiting behind it
// is not felt.
constexpr int SliceMs = 4;

enum Rank { ExactName, NameWord, OtherWord, NameInside, OtherInside, NoMatch };

// All that folding does to ASCII.
constexpr char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Whether the character that ends just before at in the UTF-8 text is a letter or a digit.
bool letterOrNumberBefore(QByteArrayView text, qsizetype at)
{
    const uchar last = uchar(text.at(at - 1));
    if (last < 0x80)
        return QChar::isLetterOrNumber(last);
    qsizetype lead = at - 1;
    while (lead > 0 && (uchar(text.at(lead)) & 0xC0) == 0x80)
        --lead;
    const QString character = QString::fromUtf8(text.sliced(lead, at - lead));
    const char32_t code = character.size() == 2
                              ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                              : character.at(0).unicode();
    return QChar::isLetterOrNumber(code);
}

// 2 where query begins a word of text, 1 where it stands inside one, 0 where it is missing.
int findIn(QByteArrayView text, QByteArrayView query)
{
    qsizetype at = text.indexOf(query);
    if (at < 0)
        return 0;
    while (at >= 0) {
        if (at == 0 || !letterOrNumberBefore(text, at))
            return 2;
        at = text.indexOf(query, at + 1);
    }
    return 1;
}

// The same for an ASCII query (folded) in ASCII text compared as it stands: the text's capitals
// are taken as small letters, which is all that folding does to ASCII.
int findIn(QLatin1String text, QByteArrayView query)
{
    text = text.left(FoldedChars);
    const qsizetype length = query.size();
    int found = 0;
    for (qsizetype at = 0; at + length <= text.size(); ++at) {
        qsizetype matched = 0;
        while (matched < length &&
               asciiLower(uchar(text.data()[at + matched])) == char16_t(query[matched]))
            ++matched;
        if (matched < length)
            continue;
        if (at == 0 || !QChar::isLetterOrNumber(uchar(text.data()[at - 1])))
            return 2;
        found = 1;
    }
    return found;
}

// Whether the ASCII text, capitals taken as small letters, is the folded ASCII query.
bool isSameAscii(QLatin1String text, QByteArrayView query)
{
    text = text.left(FoldedChars);
    if (text.size() != query.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (asciiLower(uchar(text.data()[i])) != char16_t(query[i]))
            return false;
    }
    return true;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Appends text as it is compared, in UTF-8: one byte for most characters of names and command
// lines, half what the lists themselves take. Folding can make many characters of one (a
// ligature, a phrase written as a single sign): the text is folded a piece at a time, and no more
// than FoldedChars characters of what it gives are kept.
void foldInto(QStringView text, QByteArray &out)
{
    text = text.left(FoldedChars);
    if (isAscii(text)) {
        const qsizetype at = out.size();
        out.resize(at + text.size());
        char *to = out.data() + at;
        for (const QChar c : text)
            *to++ = char(asciiLower(c.unicode()));
        return;
    }
    // Short enough that a piece of such signs gives little more than is kept.
    constexpr qsizetype Piece = 32;
    QString folded;
    QString bare;
    while (!text.isEmpty() && folded.size() < FoldedChars) {
        qsizetype length = std::min(Piece, text.size());
        // A character's marks and the second half of a surrogate pair go with it.
        while (length < text.size() && (text[length].isLowSurrogate() || text[length].isMark()))
            ++length;
        const QString decomposed =
            text.first(length).toString().normalized(QString::NormalizationForm_KD);
        bare.clear();
        for (const QChar c : decomposed) {
            if (c.category() != QChar::Mark_NonSpacing)
                bare.append(c);
        }
        folded += bare.toCaseFolded();
        text = text.sliced(length);
    }
    if (folded.size() > FoldedChars)
        folded.truncate(folded.at(FoldedChars - 1).isHighSurrogate() ? FoldedChars - 1
                                                                     : FoldedChars);
    out.append(folded.toUtf8());
}

} // namespace

SlotFinder::SlotFinder(const EntryListModel *names, const EntryListModel *launches, QObject *parent)
    : QObject(parent)
    , m_names(names)
    , m_launches(launches)
{
    followRowChanges(names, this, [this](int first) { changedNames(first); });
    followRowChanges(launches, this, [this](int first) { changedLaunches(first); });
    m_idle.setSingleShot(true);
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &SlotFinder::buildSlice);
}

void SlotFinder::setProgramTerms(ProgramTerms terms)
{
    m_programTerms = std::move(terms);
    // The folded launch strings stay; only their words are looked up again.
    m_termOf.clear();
    m_terms.clear();
    m_termIndex.clear();
    changed();
    emit entriesChanged();
}

void SlotFinder::prepareWhenIdle()
{
    m_whenIdle = true;
    changed();
}

void SlotFinder::setListsReading(bool reading)
{
    m_listsReading = reading;
    changed();
}

bool SlotFinder::isPrepared() const
{
    const int launches = m_launches->count();
    return m_foldedNames.count() == m_names->count() && m_foldedLaunches.count() == launches &&
           int(m_termOf.size()) == launches;
}

QByteArray SlotFinder::fold(QStringView text)
{
    QByteArray folded;
    foldInto(text, folded);
    return folded;
}

QByteArrayView SlotFinder::Column::at(int position) const
{
    const auto entry = std::lower_bound(ends.begin(), ends.end(), position,
                                        [](const End &end, int p) { return end.position < p; });
    const quint32 begin = entry == ends.begin() ? 0 : std::prev(entry)->end;
    return QByteArrayView(text).sliced(begin, entry->end - begin);
}

void SlotFinder::Column::truncate(int count)
{
    if (count >= this->count())
        return;
    folded.resize(count);
    while (!ends.empty() && ends.back().position >= count)
        ends.pop_back();
    text.truncate(ends.empty() ? 0 : ends.back().end);
}

void SlotFinder::Column::append(const EntryStore &entries, int position)
{
    // An entry kept a byte a character is compared where it is kept, when that is ASCII alone.
    if (entries.isLatin1(position)) {
        const QLatin1String kept = entries.latin1(position).left(FoldedChars);
        if (std::all_of(kept.begin(), kept.end(), [](char c) { return uchar(c) < 0x80; })) {
            folded.push_back(false);
            return;
        }
    }
    foldInto(entries.head(position, FoldedChars), text);
    ends.push_back({count(), quint32(text.size())});
    folded.push_back(true);
}

void SlotFinder::changedNames(int first)
{
    m_foldedNames.truncate(first);
    changed();
    emit entriesChanged();
}

void SlotFinder::changedLaunches(int first)
{
    m_foldedLaunches.truncate(first);
    if (size_t(first) < m_termOf.size())
        m_termOf.resize(first);
    if (first == 0) {
        m_terms.clear();
        m_termIndex.clear();
    }
    changed();
    emit entriesChanged();
}

void SlotFinder::changed()
{
    m_lastQuery.clear();
    if (m_whenIdle && !m_listsReading && !isPrepared())
        m_idle.start();
    else if (m_listsReading)
        m_idle.stop();
}

void SlotFinder::buildSlice()
{
    if (build(QDeadlineTimer(SliceMs)))
        emit prepared();
    else
        m_idle.start();
}

bool SlotFinder::build(const QDeadlineTimer &deadline)
{
    // The clock is read every few entries only: reading it costs more than folding one.
    constexpr int Step = 64;
    const int names = m_names->count();
    for (int position = m_foldedNames.count(); position < names; ++position) {
        if (position % Step == 0 && deadline.hasExpired())
            return false;
        m_foldedNames.append(m_names->store(), position);
    }

    const int launches = m_launches->count();
    for (int position = m_foldedLaunches.count(); position < launches; ++position) {
        if (position % Step == 0 && deadline.hasExpired())
            return false;
        m_foldedLaunches.append(m_launches->store(), position);
    }
    for (int position = int(m_termOf.size()); position < launches; ++position) {
        if (position % Step == 0 && deadline.hasExpired())
            return false;
        const QString launch = m_launches->text(position);
        // The same words serve every launch string of the same program.
        const QString terms =
            m_programTerms && !launch.trimmed().isEmpty() ? m_programTerms(launch) : QString();
        qint16 index = -1;
        if (!terms.isEmpty()) {
            const QByteArray folded = fold(terms);
            index = qint16(m_termIndex.value(folded, -1));
            if (index < 0) {
                index = qint16(m_terms.size());
                m_terms.append(folded);
                m_termIndex.insert(folded, index);
            }
        }
        m_termOf.push_back(index);
    }
    return true;
}

QList<SlotFinder::Match> SlotFinder::find(const QString &query)
{
    const QByteArray folded = fold(query);
    if (folded.isEmpty())
        return {};
    build(QDeadlineTimer::Forever);

    // Plain entries hold ASCII alone: a query with more is never found in them.
    const bool asciiQuery =
        std::all_of(folded.begin(), folded.end(), [](char c) { return uchar(c) < 0x80; });
    const auto findInEntry = [&](const Column &column, const EntryListModel *list, int position) {
        if (!column.isPlain(position))
            return findIn(column.at(position), folded);
        return asciiQuery ? findIn(list->store().latin1(position), QByteArrayView(folded)) : 0;
    };
    const auto rankOf = [&](int position) {
        int rank = NoMatch;
        if (position < m_foldedNames.count()) {
            const bool exact =
                m_foldedNames.isPlain(position)
                    ? asciiQuery && isSameAscii(m_names->store().latin1(position), folded)
                    : m_foldedNames.at(position) == folded;
            if (exact)
                return int(ExactName);
            const int found = findInEntry(m_foldedNames, m_names, position);
            if (found == 2)
                return int(NameWord);
            if (found == 1)
                rank = NameInside;
        }
        if (position < m_foldedLaunches.count()) {
            int found = findInEntry(m_foldedLaunches, m_launches, position);
            const int terms = m_termOf[position];
            if (found < 2 && terms >= 0)
                found = std::max(found, findIn(m_terms.at(terms), folded));
            if (found == 2)
                return int(OtherWord);
            if (found == 1)
                rank = std::min(rank, int(OtherInside));
        }
        return rank;
    };

    QList<Match> matches;
    const bool narrower = !m_lastQuery.isEmpty() && folded.startsWith(m_lastQuery);
    if (narrower) {
        for (const Match &last : std::as_const(m_lastMatches)) {
            const int rank = rankOf(last.slot - 1);
            if (rank != NoMatch)
                matches.append({last.slot, rank});
        }
    } else {
        const int entries = std::max(m_foldedNames.count(), m_foldedLaunches.count());
        for (int position = 0; position < entries; ++position) {
            const int rank = rankOf(position);
            if (rank != NoMatch)
                matches.append({position + 1, rank});
        }
    }
    std::stable_sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) {
        return a.rank != b.rank ? a.rank < b.rank : a.slot < b.slot;
    });
    m_lastQuery = folded;
    m_lastMatches = matches;
    return matches;
}
