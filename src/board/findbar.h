#pragma once

#include <QFrame>
#include <QPointer>

class BoardKeys;
class LaunchBoard;
class LaunchIcons;
class QLabel;
class QLineEdit;
class QListWidget;
class SlotFinder;
class SlotList;

/// The find field over the launch grid: each keystroke filters every slot of every page, marks
/// the current page's matches and dims its other buttons, and lists the best matches with their
/// page and button. Enter or a click starts the chosen match as a click on its button does;
/// Escape gives the grid back as it was.
class FindBar : public QFrame {
    Q_OBJECT

public:
    /// icons may be nullptr: the results are then listed without icons.
    FindBar(LaunchBoard *board, SlotFinder *finder, const SlotList *names, const SlotList *launches,
            LaunchIcons *icons);

    /// Opens a find bar over board for typing on the grid (keys), Ctrl+F and '/'; the bar is
    /// made when it is first asked for, so that nothing of it is built before.
    static void installOn(LaunchBoard *board, BoardKeys *keys, SlotFinder *finder,
                          const SlotList *names, const SlotList *launches, LaunchIcons *icons);

    /// Opens the field with text in it, the cursor at its end.
    void open(const QString &text);
    /// Closes the field; the grid shows no marks, and the focus goes back where it was.
    void close();
    QLineEdit *field() const { return m_field; }
    QListWidget *results() const { return m_results; }
    /// The slots found by the text in the field, best first.
    QList<int> found() const { return m_found; }

    /// How many matches the result list shows at most.
    static constexpr int ShownResults = 8;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void mark();
    void showIcons();
    void startChosen();
    void place();

    LaunchBoard *m_board;
    SlotFinder *m_finder;
    const SlotList *m_names;
    const SlotList *m_launches;
    LaunchIcons *m_icons;
    QLineEdit *m_field;
    QLabel *m_count;
    QListWidget *m_results;
    QList<int> m_found;
    QPointer<QWidget> m_focusBefore;
};
