#pragma once

// Small helpers that several tests share.

#include "programstarter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QDateTime>
#include <QDropEvent>
#include <QFile>
#include <QHash>
#include <QMessageBox>
#include <QMimeData>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

/// The bytes of the file at path, or "<missing>".
inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

/// Writes bytes as the file at path.
inline void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

/// Dates the file at path back by seconds (forward when negative): a file that nobody has
/// written to for that long, or one dated by another machine's clock.
inline void dateBack(const QString &path, int seconds = 3600)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                             QFileDevice::FileModificationTime));
}

/// Records what would be started instead of starting it; the command lines in failures fail
/// with the reason given there.
class RecordingStarter : public ProgramStarter {
public:
    using ProgramStarter::start;
    StartResult start(const QString &commandLine, const Options &how) override
    {
        started.append(commandLine);
        options.append(how);
        const auto failure = failures.constFind(commandLine);
        return failure == failures.cend() ? StartResult::ok() : StartResult::failed(*failure);
    }
    QStringList started;
    /// How each of started was to start.
    QList<Options> options;
    QHash<QString, QString> failures;
};

/// Runs action once, at the first turn of the event loop at which ready() holds. Work that lets
/// the event loop run as it goes, as a list read does at each yield, meets it at the first of
/// those turns where ready() holds, whenever that comes on a slow or a fast machine.
class OnceReady : public QObject {
public:
    OnceReady(std::function<bool()> ready, std::function<void()> action)
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this,
                [this, ready = std::move(ready), action = std::move(action)] {
                    if (!ready())
                        return;
                    m_timer.stop();
                    ran = true;
                    action();
                });
        m_timer.start();
    }

    bool ran = false;

private:
    QTimer m_timer;
};

/// What a modal message box showed.
struct ModalBox {
    bool seen = false;
    QString title;
    QString text;
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::Information;
    QStringList buttons;
    bool applicationModal = false;
};

/// Runs step, which opens modal dialogs of type T, and hands each new one to answer until answer
/// returns false; tells whether any opened. Whatever is still open after ten seconds is closed,
/// so no test can hang on it.
template <typename T>
bool answerModals(const std::function<void()> &step, const std::function<bool(T *)> &answer)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("answered").toBool())
            return;
        dialog->setProperty("answered", true);
        seen = true;
        if (!answer(dialog))
            poll.stop();
    });
    poll.start();
    QTimer::singleShot(10000, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    step();
    return seen;
}

/// Runs step, which opens a modal dialog of type T, and hands that dialog to answer; tells
/// whether one opened.
template <typename T>
bool answerModal(const std::function<void()> &step, const std::function<void(T *)> &answer)
{
    return answerModals<T>(step, [&](T *dialog) {
        answer(dialog);
        return false;
    });
}

/// What box shows.
inline ModalBox readModalBox(const QMessageBox *box)
{
    ModalBox seen;
    seen.seen = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.informativeText = box->informativeText();
    seen.icon = box->icon();
    seen.applicationModal = box->windowModality() == Qt::ApplicationModal;
    for (QAbstractButton *button : box->buttons())
        seen.buttons.append(button->text().remove(u'&'));
    return seen;
}

/// Runs step, reads the modal message box it opens and closes it with answer (OK unless told);
/// seen stays false when no box opened.
inline ModalBox modalBoxAfter(const std::function<void()> &step,
                              QMessageBox::StandardButton answer = QMessageBox::Ok)
{
    ModalBox seen;
    answerModal<QMessageBox>(step, [&](QMessageBox *box) {
        seen = readModalBox(box);
        box->button(answer)->click();
    });
    return seen;
}

/// Drops the file at path on the middle of target as a file manager does (copy or link); true
/// when the drop was taken.
inline bool dropFileOn(QWidget *target, const QString &path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = target->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}
