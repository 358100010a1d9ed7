/*
 * Keeps two on/off choices in a small text file. The constructor reads the file once, and a
 * missing file silently leaves the defaults. Each setter stores its value, rewrites the whole file
 * and then emits changed(). Trouble with the file ends up in m_problem and on stderr but never
 * stops the program.
 */
#include "settings.h"

#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <optional>

namespace {

// A few lines; anything longer is not ours.
constexpr qint64 LongestFile = 4096;
constexpr QByteArrayView Section = "[settings]";
constexpr QByteArrayView KeepRunningKey = "keep-running";
constexpr QByteArrayView TrayIconKey = "tray-icon";

std::optional<bool> boolOf(QByteArrayView value)
{
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    return std::nullopt;
}

} // namespace

Settings::Settings(QString file, QObject *parent)
    : QObject(parent)
    , m_file(std::move(file))
{
    read();
    if (!m_problem.isEmpty())
        std::fprintf(stderr, "pellumo: %s; the default settings are used\n", qPrintable(m_problem));
}

void Settings::read()
{
    // A dangling link fails exists() but goes on to the open below, so it is not passed over like
    // a missing file.
    if (!QFileInfo::exists(m_file) && !QFileInfo(m_file).isSymLink())
        return;
    // Opened as the other kept files are: a FIFO or a device there must not hold the window up.
    QFile file;
    if (!openRegularFile(file, m_file)) {
        m_problem = tr("cannot read the settings in %1: %2").arg(m_file, file.errorString());
        return;
    }
    // One byte over the limit is asked for, so that a file of exactly 4096 bytes can be told from
    // a longer one.
    const QByteArray text = readAtMost(file, LongestFile + 1);
    const auto garbage = [this] {
        m_problem = tr("the settings file %1 is not one that Pellumo wrote").arg(m_file);
    };
    if (text.size() > LongestFile)
        return garbage();
    // Values are gathered in locals and taken over only after the last line: a bad line further
    // down leaves both members untouched.
    bool keepRunning = m_keepRunning;
    bool trayIcon = m_trayIcon;
    bool inSection = false;
    for (QByteArrayView line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith('[')) {
            inSection = line == Section;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // An unknown section header is accepted by itself, but a filled line beneath it, or one
        // before any header, rejects the whole file.
        if (!inSection || equals < 0)
            return garbage();
        const QByteArrayView key = line.first(equals).trimmed();
        // The value is judged only after the key is known: theme=dark is skipped, while
        // tray-icon=yes rejects the file.
        const std::optional<bool> value = boolOf(line.sliced(equals + 1).trimmed());
        // Keys of a later version are left to it.
        if (key != KeepRunningKey && key != TrayIconKey)
            continue;
        if (!value)
            return garbage();
        (key == KeepRunningKey ? keepRunning : trayIcon) = *value;
    }
    m_keepRunning = keepRunning;
    m_trayIcon = trayIcon;
}

void Settings::setKeepRunning(bool keep)
{
    if (keep == m_keepRunning)
        return;
    // Must be set before write(), which takes both values from the members. changed() follows even
    // when writing fails, as the new value is in force.
    m_keepRunning = keep;
    write();
    emit changed();
}

void Settings::setTrayIcon(bool shown)
{
    if (shown == m_trayIcon)
        return;
    m_trayIcon = shown;
    write();
    emit changed();
}

void Settings::write()
{
    const auto text = [](bool value) { return QByteArray(value ? "true" : "false"); };
    // The result is not checked here; a folder that could not be made shows up as a failed open
    // below.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile file(m_file);
    const QByteArray content = Section.toByteArray() + '\n' + KeepRunningKey.toByteArray() + '=' +
                               text(m_keepRunning) + '\n' + TrayIconKey.toByteArray() + '=' +
                               text(m_trayIcon) + '\n';
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit()) {
        // A successful write also clears a problem left by read() or by an earlier write.
        m_problem.clear();
        return;
    }
    m_problem = tr("cannot keep the settings in %1: %2").arg(m_file, file.errorString());
    // The choice holds for this run all the same.
    std::fprintf(stderr, "pellumo: %s\n", qPrintable(m_problem));
}
