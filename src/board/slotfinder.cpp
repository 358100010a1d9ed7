/*
 * Ranks slots against a typed query by searching folded copies of names, launch strings and
 * program words. Changes in either list cut the copies back to the first changed row and forget
 * the last query; find() then has build() fold what is missing before it ranks. A query that
 * extends the last one is tested against the last matches alone, which holds only because those
 * changes clear m_lastQuery.
 */
#include "slotfinder.h"

#include "rowchanges.h"
#include "slotlist.h"

#include <QHash>

#include <algorithm>

namespace {

// A name or launch string is found by its beginning: the rest of a long one costs memory and
// time on every keystroke, and is never what is typed.
constexpr qsizetype FoldedChars = 512;

// The order is the sort order: a lower value is a better match.
enum Rank { ExactName, NameWord, OtherWord, NameInside, OtherInside, NoMatch };

// 2 where query begins a word of text, 1 where it stands inside one, 0 where it is missing.
int findIn(const QString &text, const QString &query)
{
    qsizetype at = text.indexOf(query);
    if (at < 0)
        return 0;
    // Goes on past hits inside a word, as a later one may begin a word: in "report port" the query
    // "port" stands at 2 after a letter, then at 7 after a space, which gives 2.
    while (at >= 0) {
        if (at == 0 || !text.at(at - 1).isLetterOrNumber())
            return 2;
        at = text.indexOf(query, at + 1);
    }
    return 1;
}

} // namespace

SlotFinder::SlotFinder(const SlotList *names, const SlotList *launches, QObject *parent)
    : QObject(parent)
    , m_names(names)
    , m_launches(launches)
{
    followRowChanges(names->model(), this, [this](int first) { changedNames(first); });
    followRowChanges(launches->model(), this, [this](int first) { changedLaunches(first); });
}

void SlotFinder::setProgramTerms(ProgramTerms terms)
{
    m_programTerms = std::move(terms);
    // Counting from 0 drops the old words along with the folded launch strings.
    changedLaunches(0);
}

QString SlotFinder::fold(QStringView text)
{
    text = text.left(FoldedChars);
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return text.toString().toLower();
    // Splits accented letters so that the marks can be dropped: É becomes E and a combining
    // accent, then e.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    }
    return bare.toCaseFolded();
}

void SlotFinder::changedNames(int first)
{
    // Entries from first on that are not folded yet need nothing: resizing upwards would add empty
    // texts that build() takes for finished ones.
    if (size_t(first) < m_foldedNames.size())
        m_foldedNames.resize(first);
    m_lastQuery.clear();
}

void SlotFinder::changedLaunches(int first)
{
    if (size_t(first) < m_foldedLaunches.size()) {
        // Both vectors are indexed by position and must stay equally long.
        m_foldedLaunches.resize(first);
        m_termOf.resize(first);
    }
    // After a smaller cut, the entries kept still point into m_terms by index, so it stays.
    if (first == 0)
        m_terms.clear();
    m_lastQuery.clear();
}

void SlotFinder::build()
{
    const int names = m_names->count();
    m_foldedNames.reserve(names);
    for (int position = int(m_foldedNames.size()); position < names; ++position)
        m_foldedNames.push_back(fold(m_names->entry(position)));

    const int launches = m_launches->count();
    m_foldedLaunches.reserve(launches);
    m_termOf.reserve(launches);
    // The same words serve every launch string of the same program.
    QHash<QString, int> termIndex;
    for (qsizetype i = 0; i < m_terms.size(); ++i)
        termIndex.insert(m_terms.at(i), int(i));
    for (int position = int(m_foldedLaunches.size()); position < launches; ++position) {
        const QString launch = m_launches->entry(position);
        m_foldedLaunches.push_back(fold(launch));
        const QString terms =
            m_programTerms && !launch.trimmed().isEmpty() ? m_programTerms(launch) : QString();
        int index = -1;
        if (!terms.isEmpty()) {
            const QString folded = fold(terms);
            index = termIndex.value(folded, -1);
            if (index < 0) {
                index = int(m_terms.size());
                m_terms.append(folded);
                termIndex.insert(folded, index);
            }
        }
        m_termOf.push_back(index);
    }
}

QList<SlotFinder::Match> SlotFinder::find(const QString &query)
{
    const QString folded = fold(query);
    if (folded.isEmpty())
        return {};
    build();

    const auto rankOf = [this, &folded](int position) {
        int rank = NoMatch;
        if (size_t(position) < m_foldedNames.size()) {
            const QString &name = m_foldedNames[position];
            if (name == folded)
                return int(ExactName);
            const int found = findIn(name, folded);
            if (found == 2)
                return int(NameWord);
            if (found == 1)
                rank = NameInside;
        }
        if (size_t(position) < m_foldedLaunches.size()) {
            int found = findIn(m_foldedLaunches[position], folded);
            const int terms = m_termOf[position];
            // The program's words can only raise the result, so they are searched where the launch
            // string gave less than 2.
            if (found < 2 && terms >= 0)
                found = std::max(found, findIn(m_terms.at(terms), folded));
            if (found == 2)
                return int(OtherWord);
            // A hit inside the name, 3, outranks one inside these texts, 4.
            if (found == 1)
                rank = std::min(rank, int(OtherInside));
        }
        return rank;
    };

    QList<Match> matches;
    // After "ed", the query "edi" needs only the last matches, since a text with "edi" also holds
    // "ed". Ranks are worked out anew: a word start may have become a hit inside a word.
    const bool narrower = !m_lastQuery.isEmpty() && folded.startsWith(m_lastQuery);
    if (narrower) {
        for (const Match &last : std::as_const(m_lastMatches)) {
            const int rank = rankOf(last.slot - 1);
            if (rank != NoMatch)
                matches.append({last.slot, rank});
        }
    } else {
        const int entries = int(std::max(m_foldedNames.size(), m_foldedLaunches.size()));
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
