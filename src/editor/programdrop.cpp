#include "programdrop.h"

#include "commandline.h"
#include "desktopprogram.h"

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace {

bool isOneLine(const QString &text)
{
    return !text.contains(u'\n') && !text.contains(u'\r');
}

std::optional<QString> fromDesktopEntry(const QString &path, ProgramDrop::Field field)
{
    const DesktopProgram program = DesktopProgram::fromFile(path);
    if (field == ProgramDrop::Field::Name)
        return program.name.isEmpty() ? std::nullopt : std::optional(program.name);
    if (!program.refusal.isEmpty())
        return std::nullopt;
    return program.launchString;
}

} // namespace

ProgramDrop::ProgramDrop(QWidget *target, std::function<bool(const QString &)> accepts,
                         std::function<void(const QString &)> take)
    : QObject(target)
    , m_accepts(std::move(accepts))
    , m_take(std::move(take))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

ProgramDrop::ProgramDrop(QLineEdit *entry, std::function<Field()> wanted)
    : ProgramDrop(
          entry, [wanted](const QString &path) { return textFor(path, wanted()).has_value(); },
          [entry, wanted](const QString &path) {
              const std::optional<QString> text = textFor(path, wanted());
              if (!text)
                  return;
              // The whole box is replaced as one edit, so that undo brings the old text back.
              entry->selectAll();
              entry->insert(*text);
              entry->setFocus(Qt::OtherFocusReason);
          })
{}

std::optional<QString> ProgramDrop::textFor(const QString &path, Field field)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    if (info.suffix() == u"desktop")
        return fromDesktopEntry(path, field);
    if (!info.isExecutable() || !isOneLine(path))
        return std::nullopt;
    if (field == Field::LaunchString)
        return joinCommandLine({info.absoluteFilePath()});
    // What the file is called, without the ending that only says what kind of file it is.
    const QString name = info.completeBaseName();
    return name.isEmpty() ? info.fileName() : name;
}

std::optional<ProgramChoice> ProgramDrop::programAt(const QString &path)
{
    std::optional<QString> name = textFor(path, Field::Name);
    std::optional<QString> launch = name ? textFor(path, Field::LaunchString) : std::nullopt;
    if (!launch)
        return std::nullopt;
    return ProgramChoice{std::move(*name), std::move(*launch)};
}

std::optional<QString> ProgramDrop::droppedPath(const QDropEvent *event) const
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().first().isLocalFile())
        return std::nullopt;
    // The file is referred to, never taken: a source asked to move it would delete it.
    if (!(event->possibleActions() & (Qt::LinkAction | Qt::CopyAction)))
        return std::nullopt;
    QString path = data->urls().first().toLocalFile();
    if (!m_accepts(path))
        return std::nullopt;
    return path;
}

bool ProgramDrop::eventFilter(QObject *watched, QEvent *event)
{
    const auto accept = [](QDropEvent *drop) {
        drop->setDropAction(drop->possibleActions() & Qt::LinkAction ? Qt::LinkAction
                                                                     : Qt::CopyAction);
        drop->accept();
    };
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        m_dragging = droppedPath(drag).has_value();
        if (!m_dragging)
            return false;
        accept(drag);
        return true;
    }
    case QEvent::DragMove:
        if (!m_dragging)
            return false;
        accept(static_cast<QDragMoveEvent *>(event));
        return true;
    case QEvent::DragLeave:
        m_dragging = false;
        return false;
    case QEvent::Drop: {
        m_dragging = false;
        auto *drop = static_cast<QDropEvent *>(event);
        const std::optional<QString> path = droppedPath(drop);
        if (!path)
            return false;
        accept(drop);
        m_take(*path);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
