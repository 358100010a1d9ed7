#pragma once

#include <QObject>
#include <QPointer>

class EntryLooks;
class ProgramStarter;
class SlotList;

/// Starts the program of a slot: selects the slot in both lists, then starts the launch list's
/// selected entry, passing over each step that fails.
class Launcher : public QObject {
    Q_OBJECT

public:
    Launcher(SlotList *names, SlotList *launches, ProgramStarter *starter,
             QObject *parent = nullptr);

    SlotList *names() const { return m_names; }
    SlotList *launches() const { return m_launches; }
    /// Where describe() finds the names of desktop entries, none of which it then reads itself.
    /// Without it, describe() reads each entry file it names.
    void setEntryLooks(EntryLooks *looks);

    /// Launches slot (from 1, on any page). Returns why nothing was started, in words for the user,
    /// or the empty text when the program was started or its start is under way; a start under way
    /// that fails is told through launchFailed later.
    QString launchSlot(int slot);

    /// What a launch says when there is no launch string to start.
    static QString nothingToStart();

    /// What a click on slot (from 1, on any page) would do now: its name entry and the launch
    /// string that would start, or that nothing would. Long entries are cut short.
    QString describe(int slot) const;

signals:
    /// A launch of slot started nothing; problem says why, in words for the user.
    void launchFailed(int slot, const QString &problem);
    /// What describe() says may have changed, though the lists did not.
    void descriptionsChanged();

private:
    // The message for a start of commandLine, which runs words, that failed for reason; name is
    // the desktop entry's, if it names one.
    QString explain(const QString &commandLine, const QStringList &words, const QString &name,
                    const QString &reason) const;
    // The message for a start of words whose program ended at once as how says.
    QString endedAtOnce(const QStringList &words, const QString &name, const QString &how) const;

    SlotList *m_names;
    SlotList *m_launches;
    ProgramStarter *m_starter;
    // Owned by whoever shares it, which may go first.
    QPointer<EntryLooks> m_looks;
};
