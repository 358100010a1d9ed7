#include "programdrop.h"

#include "commandline.h"
#include "desktopprogram.h"
#include "launchfeedback.h"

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

bool isDesktopEntry(const QFileInfo &info)
{
    return info.isFile() && info.suffix() == u"desktop";
}

// What a desktop entry gives for field, or why it gives nothing.
std::pair<QString, QString> fromDesktopEntry(const QString &path, ProgramDrop::Field field)
{
    const DesktopProgram program = DesktopProgram::fromFile(path);
    if (field == ProgramDrop::Field::Name) {
        if (program.name.isEmpty())
            return {{},
                    program.refusal.isEmpty() ? ProgramDrop::tr("The desktop entry has no name.")
                                              : program.refusal};
        return {program.name, {}};
    }
    return {program.launchString, program.refusal};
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
    if (isDesktopEntry(info)) {
        const QString text = fromDesktopEntry(path, field).first;
        return text.isEmpty() ? std::nullopt : std::optional(text);
    }
    if (!info.isExecutable() || !isOneLine(path))
        return std::nullopt;
    if (field == Field::LaunchString)
        return joinCommandLine({info.absoluteFilePath()});
    // What the file is called, without the ending that only says what kind of file it is.
    const QString name = info.completeBaseName();
    return name.isEmpty() ? info.fileName() : name;
}

QString ProgramDrop::refusalFor(const QString &path, Field field)
{
    return isDesktopEntry(QFileInfo(path)) ? fromDesktopEntry(path, field).second : QString();
}

QString ProgramDrop::droppedFile(const QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().first().isLocalFile())
        return {};
    // The file is referred to, never taken: a source asked to move it would delete it.
    if (!(event->possibleActions() & (Qt::LinkAction | Qt::CopyAction)))
        return {};
    return data->urls().first().toLocalFile();
}

std::optional<QString> ProgramDrop::textFor(const QDropEvent *event) const
{
    const QString path = droppedFile(event);
    return path.isEmpty() ? std::nullopt : textFor(path, m_wanted());
}

QString ProgramDrop::refusalFor(const QDropEvent *event) const
{
    const QString path = droppedFile(event);
    return path.isEmpty() ? QString() : refusalFor(path, m_wanted());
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
        // A program that cannot be taken is still let in, so that its drop can say why.
        m_dragging = textFor(drag).has_value() || !refusalFor(drag).isEmpty();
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
        if (!text) {
            const QString refusal = refusalFor(drop);
            if (refusal.isEmpty())
                return false;
            // Nothing was taken: the source is told so, the box keeps its text.
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
            if (!m_feedback)
                m_feedback = new LaunchFeedback(m_entry->window());
            m_feedback->showAt(m_entry, refusal);
            return true;
        }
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
