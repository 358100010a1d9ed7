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

ProgramDrop::ProgramDrop(QLineEdit *entry, std::function<Field()> wanted)
    : QObject(entry)
    , m_entry(entry)
    , m_wanted(std::move(wanted))
{
    entry->installEventFilter(this);
}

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

std::optional<QString> ProgramDrop::textFor(const QDropEvent *event) const
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().first().isLocalFile())
        return std::nullopt;
    // The file is referred to, never taken: a source asked to move it would delete it.
    if (!(event->possibleActions() & (Qt::LinkAction | Qt::CopyAction)))
        return std::nullopt;
    return textFor(data->urls().first().toLocalFile(), m_wanted());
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
        m_dragging = textFor(drag).has_value();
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
        const std::optional<QString> text = textFor(drop);
        if (!text)
            return false;
        accept(drop);
        // The whole box is replaced as one edit, so that undo brings the old text back.
        m_entry->selectAll();
        m_entry->insert(*text);
        m_entry->setFocus(Qt::OtherFocusReason);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
