#include "asidefile.h"

#include "filemove.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// Hidden, so that the list folder looks as it always did; in the list folder itself, so that a
// file goes aside by a rename on the same file system, however large it is.
const QString FolderName = QStringLiteral(".deleted");

bool isReadOnly(const QFileInfo &info)
{
    // Kept as Save keeps them, and as Windows itself refuses to delete them.
    return !(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}

// The folder for the files of listFolder, made private to the user when missing.
QString privateFolder(const QString &listFolder)
{
    const QString folder = AsideFile::folderFor(listFolder);
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A link to a folder elsewhere could lead onto another file system, or another user's.
    const QFileInfo made(folder);
    return made.isDir() && !made.isSymLink() ? folder : QString();
}

} // namespace

AsideFile::~AsideFile()
{
    release();
}

AsideFile::AsideFile(AsideFile &&other) noexcept
    : m_path(std::exchange(other.m_path, {}))
    , m_aside(std::exchange(other.m_aside, {}))
{}

AsideFile &AsideFile::operator=(AsideFile &&other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::exchange(other.m_path, {});
        m_aside = std::exchange(other.m_aside, {});
    }
    return *this;
}

bool AsideFile::take(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || isReadOnly(info))
        return false;
    const QString folder = privateFolder(info.absolutePath());
    if (folder.isEmpty())
        return false;
    // Named apart from any other file set aside, the same list file's earlier versions included.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QString aside =
            QStringLiteral("%1/%2.%3")
                .arg(folder, info.fileName(),
                     QString::number(QRandomGenerator::system()->generate64(), 16));
        if (moveFileNoReplace(info.absoluteFilePath(), aside)) {
            release();
            m_path = path;
            m_aside = aside;
            return true;
        }
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            continue;
        break;
    }
    // Nothing is lost: the file stays where it was.
    QDir().rmdir(folder);
    return false;
}

bool AsideFile::putBack(QString *errorString)
{
    if (!isHeld())
        return true;
    const QFileInfo info(m_path);
    if (info.exists() || info.isSymLink()) {
        *errorString = QCoreApplication::translate(
            "AsideFile", "Another file was put there since it was deleted; it "
                         "was left as it is, and the lists are not saved");
        return false;
    }
    QString reason;
    if (!moveFileNoReplace(m_aside, m_path, &reason)) {
        *errorString =
            QCoreApplication::translate("AsideFile", "%1; the lists are not saved").arg(reason);
        return false;
    }
    QDir().rmdir(QFileInfo(m_aside).absolutePath());
    m_aside.clear();
    return true;
}

QString AsideFile::folderFor(const QString &listFolder)
{
    return QDir(listFolder).filePath(FolderName);
}

void AsideFile::removeLeftovers(const QString &listFolder)
{
    const QString folder = folderFor(listFolder);
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        return;
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
    QDir().rmdir(folder);
}

void AsideFile::release()
{
    if (m_aside.isEmpty())
        return;
    QFile::remove(m_aside);
    // The last one out leaves the list folder as it was.
    QDir().rmdir(QFileInfo(m_aside).absolutePath());
    m_aside.clear();
}
