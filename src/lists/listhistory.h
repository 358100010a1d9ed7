#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CaptionKeeper;
class ListStep;
class QUndoCommand;
class SlotList;
struct ListEdit;

/// The undo history of the two lists. Every change of their entries is recorded as it happens,
/// holding only the entries it touched, and grouped into steps: a command names its step with
/// Step; an edit outside any step becomes a step of its own that ends when the event loop next
/// runs. A step also brings back both selections and the captions of the launch buttons as they
/// stood before it (undo) or after it (redo). The history keeps at most MaxSteps steps and about
/// MaxBytes of entries; the oldest steps go first.
class ListHistory : public QObject {
    Q_OBJECT

public:
    static constexpr int MaxSteps = 1000;
    static constexpr qint64 MaxBytes = qint64(64) << 20;

    /// Records the edits of names and launches; the captions are restored with each step.
    ListHistory(SlotList *names, SlotList *launches, CaptionKeeper *captions,
                QObject *parent = nullptr);
    ~ListHistory() override;

    /// Names the step that the edits made while it lives belong to. Steps nest: the outermost
    /// one names the step. Without a history attached to list, it does nothing.
    class Step {
    public:
        Step(SlotList *list, const QString &text);
        Step(ListHistory *history, const QString &text);
        ~Step();
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

    private:
        ListHistory *m_history;
    };

    /// A read that appends while the event loop runs: its edits form one step named text, or no
    /// step when text is empty. A named step begun meanwhile ends the read's step so far, and
    /// the read's later edits form a step of their own. Undo and redo wait for the read's end.
    void beginBackground(const QString &text);
    void endBackground();
    /// Whether undo and redo must wait: a step is being recorded or applied.
    bool isBusy() const;

    /// Adds an action to the step being recorded, in order with its list edits: undone in reverse
    /// order with them, redone in order. bytes is what it keeps in memory. Dropped outside a step.
    void addAction(std::unique_ptr<QUndoCommand> action, qint64 bytes);

    bool canUndo() const;
    bool canRedo() const;
    QString undoText() const;
    QString redoText() const;
    /// Identifies the step that undo() would take back; 0 when there is none.
    quint64 undoId() const;
    void undo();
    void redo();
    void clear();
    int count() const { return int(m_steps.size()); }
    /// What the steps held keep in memory, by estimate.
    qint64 bytes() const { return m_bytes; }
    /// Calls visit with each entry that an undo or redo could put back in a list, including
    /// those of the step being recorded.
    void forEachEntry(const std::function<void(const QString &entry)> &visit) const;

    /// The selections and captions around a step.
    struct State;

signals:
    /// What undo and redo would do has changed.
    void changed();
    /// A step was undone (false) or redone (true).
    void applied(bool forward);

private:
    void record(SlotList *list, const ListEdit &edit);
    void begin(const QString &text);
    void end();
    void open(const QString &text, bool kept);
    void close();
    void closeImplicit();
    void trim();
    // The selections, and the captions of the page whose first slot is first (the shown page
    // for 0).
    void takeState(State &state, int first = 0) const;

    QPointer<SlotList> m_names;
    QPointer<SlotList> m_launches;
    CaptionKeeper *m_captions;
    std::vector<std::unique_ptr<ListStep>> m_steps;
    size_t m_done = 0;
    qint64 m_bytes = 0;
    quint64 m_nextId = 1;
    std::unique_ptr<ListStep> m_open;
    int m_depth = 0;
    bool m_implicit = false;
    bool m_background = false;
    QString m_backgroundText;
    bool m_applying = false;
};
