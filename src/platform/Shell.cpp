#include "platform/Shell.h"

#include "platform/PathText.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

bool pathExists(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool pathIsGone(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT;
}

// Qt 6.4 falls back to "files" and "info" in the current directory when it cannot set
// up the home trash, and still reports success. So the home trash is made here first,
// as the freedesktop.org spec asks ($XDG_DATA_HOME created 0700 if missing), and the
// move is refused when it cannot be.
bool ensureHomeTrash()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        return false;
    const QByteArray folder = QFile::encodeName(dataHome);
    std::error_code ec;
    if (std::filesystem::create_directories(folder.toStdString(), ec))
        ::chmod(folder.constData(), 0700);
    const QByteArray trash = folder + "/Trash";
    ::mkdir(trash.constData(), 0700);
    struct stat info { };
    return ::stat(trash.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "<trash>/files/<name>" goes with "<trash>/info/<name>.trashinfo"; empty when the path
// does not have that form.
QString trashInfoPath(const QString& pathInTrash)
{
    const QFileInfo trashed(pathInTrash);
    const QDir filesDir = trashed.absoluteDir();
    if (filesDir.dirName() != QStringLiteral("files"))
        return {};
    return QFileInfo(filesDir.absolutePath()).absolutePath() + QStringLiteral("/info/") + trashed.fileName()
        + QStringLiteral(".trashinfo");
}

// Puts a file that went somewhere unexpected back where it was, never over another file.
void putBack(const QString& pathInTrash, const QString& source)
{
    const QByteArray from = QFile::encodeName(pathInTrash);
    if (::link(from.constData(), QFile::encodeName(source).constData()) != 0)
        return;
    ::unlink(from.constData());
    if (const QString info = trashInfoPath(pathInTrash); !info.isEmpty())
        QFile::remove(info);
}

// Qt 6.4 writes Path= as it stands; the trash spec asks for it URL-escaped, and a file
// manager restoring "a%20b" would otherwise put it back as "a b".
void escapeInfoPath(const QString& info, const QString& source)
{
    QFile in(info);
    if (!in.open(QIODevice::ReadOnly))
        return;
    QByteArray text = in.readAll();
    in.close();
    const QByteArray plain = "\nPath=" + QFile::encodeName(source) + "\n";
    const QByteArray escaped = "\nPath=" + QUrl::toPercentEncoding(source, "/") + "\n";
    if (plain == escaped || !text.contains(plain))
        return;
    text.replace(plain, escaped);
    QSaveFile out(info);
    if (out.open(QIODevice::WriteOnly) && out.write(text) == text.size())
        out.commit();
}

} // namespace

void deleteTree(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

bool moveToTrash(const std::string& path)
{
    const QString source = QFileInfo(toQtPath(path)).absoluteFilePath();
    if (!pathExists(source) || !ensureHomeTrash())
        return false;
    QString pathInTrash;
    if (!QFile::moveToTrash(source, &pathInTrash))
        return false;
    // Either trash (home, or $topdir/.Trash-$uid on another volume) is reached by a rename,
    // so a true result means the file now lies at pathInTrash; check that rather than trust it.
    const QString info = trashInfoPath(pathInTrash);
    const bool arrived = QDir::isAbsolutePath(pathInTrash) && pathExists(pathInTrash) && pathIsGone(source)
        && !info.isEmpty() && QFileInfo(info).isFile();
    if (!arrived && !pathInTrash.isEmpty() && pathIsGone(source) && pathExists(pathInTrash))
        putBack(pathInTrash, source);
    if (arrived)
        escapeInfoPath(info, source);
    return arrived;
}

bool openUrl(const std::string& url)
{
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

} // namespace tarnwick
