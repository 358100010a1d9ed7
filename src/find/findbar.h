#pragma once

#include <QFrame>
#include <QPoint>
#include <QPointer>

class BoardKeys;
class FoundList;
class LaunchBoard;
class LaunchIcons;
class QLabel;
class QLineEdit;
class QListView;
class QTimer;
class SlotFinder;
class SlotList;

/// The find field over the launch grid: each keystroke filters every slot of every page, marks
/// the current page's matches and dims its other buttons, and lists every match with its page and
/// button, those of the page shown first. The bar stands over the grid where it hides the fewest
/// marked buttons. Enter or a click starts the chosen match as a click on its button does; Escape
/// gives the grid back as it was. When the lists change, it searches them again.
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
    QListView *results() const { return m_results; }
    /// The slots found by the text in the field, best first.
    QList<int> found() const { return m_found; }
    /// The slots in the order the result list shows them: the page shown first.
    QList<int> listed() const;

    /// How many matches the result list shows at once; the others are scrolled to.
    static constexpr int ShownResults = 8;
    /// How long after a change of the lists they are searched again, at most; a read of long
    /// lists changes them many times. Enter waits for nothing: it searches first.
    static constexpr int SearchAgainMs = 50;
    /// The fewest it shows at once when that hides fewer marked buttons.
    static constexpr int FewestShown = 3;
    /// How many of the grid's columns the bar is wide.
    static constexpr int Columns = 5;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void searchAgain();
    void list(int chosenSlot);
    int chosenSlot() const;
    void mark();
    void startChosen();
    void place();

    LaunchBoard *m_board;
    SlotFinder *m_finder;
    const SlotList *m_names;
    const SlotList *m_launches;
    QLineEdit *m_field;
    QLabel *m_count;
    QListView *m_results;
    FoundList *m_list;
    // Runs from a change of the lists until they are searched again.
    QTimer *m_again;
    QList<int> m_found;
    // The grid's row and column where the bar stands; kept while no other place hides fewer.
    QPoint m_place;
    QPointer<QWidget> m_focusBefore;
};
