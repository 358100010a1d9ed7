#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QDropEvent;
class QLineEdit;
class QWidget;

/// A program as a slot holds it: the name for its button and its launch string.
struct ProgramChoice {
    QString name;
    QString launchString;
};

/// Lets a program be dropped onto a widget: a desktop entry file or an executable file, one at
/// a time, referred to and never moved. Any other drop is left to the widget.
class ProgramDrop : public QObject {
    Q_OBJECT

public:
    enum class Field { Name, LaunchString };

    /// Watches target's drops of one local file: accepts tells at each drag whether the file at
    /// a path is wanted, take receives its path when it is dropped. The object belongs to target.
    ProgramDrop(QWidget *target, std::function<bool(const QString &path)> accepts,
                std::function<void(const QString &path)> take);

    /// The entry box's drop: a desktop entry file gives its name or its launch string, an
    /// executable file its own name or its path, whichever wanted tells at each drop that the
    /// box is being filled with. The box's text is replaced as one edit.
    ProgramDrop(QLineEdit *entry, std::function<Field()> wanted);

    /// The text that dropping the file at path gives for field, or nothing when the file is no
    /// program that can be written as a launch string.
    static std::optional<QString> textFor(const QString &path, Field field);
    /// Both texts of the file at path, or nothing when either is refused.
    static std::optional<ProgramChoice> programAt(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<QString> droppedPath(const QDropEvent *event) const;

    std::function<bool(const QString &)> m_accepts;
    std::function<void(const QString &)> m_take;
    bool m_dragging = false;
};
