#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class SlotList;

/// Finds slots by a typed text, over every entry of both lists: the name, the launch string and
/// the words of the desktop entry the launch string starts. Case and accents never count; names
/// equal to the text come first, then names with a word starting with it, then launch strings
/// and desktop entries with such a word, then the same three where the text stands inside a
/// word. The folded texts are made on the first search and kept up to date from there on, only
/// from the first entry that changed.
class SlotFinder : public QObject {
    Q_OBJECT

public:
    /// What a desktop entry says of the program a launch string starts; empty when nothing.
    using ProgramTerms = std::function<QString(const QString &launchString)>;

    SlotFinder(const SlotList *names, const SlotList *launches, QObject *parent = nullptr);

    /// Where the desktop's words come from; the launch strings are looked up again.
    void setProgramTerms(ProgramTerms terms);

    struct Match {
        int slot;
        int rank;
    };
    /// Every slot that query finds, best first, slots in order within a rank. An empty query
    /// finds nothing.
    QList<Match> find(const QString &query);

    /// text as it is compared: without accents, case folded, at most its first 512 characters.
    static QString fold(QStringView text);

private:
    void changedNames(int first);
    void changedLaunches(int first);
    void build();

    const SlotList *m_names;
    const SlotList *m_launches;
    ProgramTerms m_programTerms;
    std::vector<QString> m_foldedNames;
    std::vector<QString> m_foldedLaunches;
    // By launch position: the index of its desktop entry's words in m_terms, or -1.
    std::vector<int> m_termOf;
    QStringList m_terms;
    bool m_used = false;
    // The last search: a longer query that begins with it can only find among its matches.
    QString m_lastQuery;
    QList<Match> m_lastMatches;
};
