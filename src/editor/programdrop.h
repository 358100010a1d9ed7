#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class LaunchFeedback;
class QDropEvent;
class QLineEdit;

/// Lets a program be dropped onto the entry box: a desktop entry file gives its name or its
/// launch string, an executable file its own name or its path, whichever the list being edited
/// wants. Any other drop is left to the box.
class ProgramDrop : public QObject {
    Q_OBJECT

public:
    enum class Field { Name, LaunchString };

    /// Watches entry's drops; wanted tells at each drop which field the box is being filled
    /// with. The object belongs to entry.
    ProgramDrop(QLineEdit *entry, std::function<Field()> wanted);

    /// The text that dropping the file at path gives for field, or nothing when the file is no
    /// program that can be written as a launch string.
    static std::optional<QString> textFor(const QString &path, Field field);

    /// Why dropping the file at path for field gives nothing, in words for the user; empty when
    /// it gives a text, or when the file is no program at all.
    static QString refusalFor(const QString &path, Field field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QString droppedFile(const QDropEvent *event);
    std::optional<QString> textFor(const QDropEvent *event) const;
    QString refusalFor(const QDropEvent *event) const;

    QLineEdit *m_entry;
    std::function<Field()> m_wanted;
    bool m_dragging = false;
    QPointer<LaunchFeedback> m_feedback;
};
