#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class LaunchFeedback;
class QDropEvent;
class QLineEdit;
class QWidget;

/// A program as a slot holds it: the name for its button and its launch string.
struct ProgramChoice {
    QString name;
    QString launchString;
};

/// Lets a program be dropped onto a widget: a desktop entry file or an executable file, one at
/// a time, referred to and never moved. A program that cannot be taken is let in all the same,
/// and its drop says why at the widget. Any other drop is left to the widget.
class ProgramDrop : public QObject {
    Q_OBJECT

public:
    enum class Field { Name, LaunchString };

    /// Watches target's drops of one local file: accepts tells whether the file at a path is
    /// taken, refusal why a program is not (empty for a file that is no program at all), and
    /// take receives the path of a file taken. The object belongs to target.
    ProgramDrop(QWidget *target, std::function<bool(const QString &path)> accepts,
                std::function<QString(const QString &path)> refusal,
                std::function<void(const QString &path)> take);

    /// The entry box's drop: a desktop entry file gives its name or its launch string, an
    /// executable file its own name or its path, whichever wanted tells at each drop that the
    /// box is being filled with. The box's text is replaced as one edit.
    ProgramDrop(QLineEdit *entry, std::function<Field()> wanted);

    /// A drop that fills both texts of a slot with programAt, calling take with them.
    static ProgramDrop *forSlot(QWidget *target, std::function<void(const ProgramChoice &)> take);

    /// The text that dropping the file at path gives for field, or nothing when the file is no
    /// program that can be written as a launch string.
    static std::optional<QString> textFor(const QString &path, Field field);
    /// Both texts of the file at path, or nothing when either is refused. A desktop entry that
    /// runs in a terminal or in a folder of its own gives its desktop id, or its path outside
    /// the applications folders, as the launch string.
    static std::optional<ProgramChoice> programAt(const QString &path);

    /// Why dropping the file at path for field gives nothing, in words for the user; empty when
    /// it gives a text, or when the file is no program at all.
    static QString refusalFor(const QString &path, Field field);
    /// Why programAt gives nothing for path, in the same words.
    static QString programRefusal(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QString droppedFile(const QDropEvent *event);

    QWidget *m_target;
    std::function<bool(const QString &)> m_accepts;
    std::function<QString(const QString &)> m_refusal;
    std::function<void(const QString &)> m_take;
    bool m_dragging = false;
    QPointer<LaunchFeedback> m_feedback;
};
