#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class QDeadlineTimer;
class EntryListModel;
class EntryStore;

/// Finds slots by a typed text, over every entry of both lists: the name, the launch string and
/// the words of the desktop entry the launch string starts. Case and accents never count; names
/// equal to the text come first, then names with a word starting with it, then launch strings
/// and desktop entries with such a word, then the same three where the text stands inside a
/// word. The folded texts are kept up to date from the first entry that changed on; they are
/// made in slices of idle time once asked to, or else by the first search.
class SlotFinder : public QObject {
    Q_OBJECT

public:
    /// What a desktop entry says of the program a launch string starts; empty when nothing.
    using ProgramTerms = std::function<QString(const QString &launchString)>;

    SlotFinder(const EntryListModel *names, const EntryListModel *launches,
               QObject *parent = nullptr);

    /// Where the desktop's words come from; the launch strings are looked up again.
    void setProgramTerms(ProgramTerms terms);

    /// From now on, folds what is not folded yet whenever the event loop is idle, a few
    /// milliseconds at a time, so that no keystroke waits for it; and again after each change.
    void prepareWhenIdle();
    /// While the lists are being read, nothing is folded in idle time: they are folded once,
    /// when whole.
    void setListsReading(bool reading);
    /// Whether every entry is folded as it stands.
    bool isPrepared() const;

    struct Match {
        int slot;
        int rank;
    };
    /// Every slot that query finds, best first, slots in order within a rank. An empty query
    /// finds nothing.
    QList<Match> find(const QString &query);

    /// text as it is compared, in UTF-8: without accents, case folded, made of at most its first
    /// 512 characters and at most 512 characters long.
    static QByteArray fold(QStringView text);

signals:
    /// Every entry is folded; raised once after each change has been caught up with.
    void prepared();
    /// An entry or a program's words changed: the same query may find otherwise now.
    void entriesChanged();

private:
    /// The folded texts of one list. An entry of ASCII alone is compared as it stands, case
    /// aside, and takes no room here; the others are folded, end to end in one string.
    struct Column {
        QByteArray text;
        // By entry: whether it is folded here.
        std::vector<bool> folded;
        // The folded entries, by position: each one's position and where its text ends.
        struct End {
            int position;
            quint32 end;
        };
        std::vector<End> ends;
        int count() const { return int(folded.size()); }
        bool isPlain(int position) const { return !folded[position]; }
        QByteArrayView at(int position) const;
        void truncate(int count);
        /// Adds the entry at position of entries, the next one of the column.
        void append(const EntryStore &entries, int position);
    };

    void changedNames(int first);
    void changedLaunches(int first);
    void changed();
    /// Folds what is missing until deadline; returns whether all is folded.
    bool build(const QDeadlineTimer &deadline);
    void buildSlice();

    const EntryListModel *m_names;
    const EntryListModel *m_launches;
    ProgramTerms m_programTerms;
    Column m_foldedNames;
    Column m_foldedLaunches;
    // By launch position: the index of its desktop entry's words in m_terms, or -1. There are
    // never more words than launch strings.
    std::vector<qint16> m_termOf;
    QList<QByteArray> m_terms;
    QHash<QByteArray, int> m_termIndex;
    QTimer m_idle;
    bool m_whenIdle = false;
    bool m_listsReading = false;
    // The last search: a longer query that begins with it can only find among its matches.
    QByteArray m_lastQuery;
    QList<Match> m_lastMatches;
};
