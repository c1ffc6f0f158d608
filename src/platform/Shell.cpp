#include "platform/Shell.h"

#include "base/Error.h"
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

// Names `origin` in the info file's Path= line, URL-escaped as the freedesktop.org Trash standard asks (Qt
// 6.4 writes the path as it stands, and a file manager restoring "a%20b" would put it
// back as "a b"). The info file is replaced whole.
void recordOrigin(const QString& info, const QString& origin)
{
    QFile in(info);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = in.readAll();
    in.close();
    QList<QByteArray> lines = text.split('\n');
    const QByteArray path = "Path=" + QUrl::toPercentEncoding(origin, "/");
    bool changed = false;
    for (QByteArray& line : lines) {
        if (line.startsWith("Path=") && line != path) {
            line = path;
            changed = true;
        }
    }
    if (!changed)
        return;
    QSaveFile out(info);
    const QByteArray written = lines.join('\n');
    if (out.open(QIODevice::WriteOnly) && out.write(written) == written.size())
        out.commit();
}

// Without a home folder Qt takes "/" for it and would make a trash at /.local/share/Trash.
bool hasHomeTrashFolder()
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray home = qgetenv("HOME");
    return dataHome.startsWith('/') || home.startsWith('/');
}

} // namespace

void deleteTree(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::optional<std::string> moveToTrash(const std::string& path, const std::string& origin)
{
    const QString source = QFileInfo(toQtPath(path)).absoluteFilePath();
    if (!hasHomeTrashFolder())
        throw Error("Cannot move file \"" + (origin.empty() ? path : origin)
            + "\" to the trash. There is no home folder (HOME is not set)");
    if (!pathExists(source) || !ensureHomeTrash())
        return std::nullopt;
    QString pathInTrash;
    if (!QFile::moveToTrash(source, &pathInTrash))
        return std::nullopt;
    // Either trash (home, or $topdir/.Trash-$uid on another volume) is reached by a rename,
    // so a true result means the file now lies at pathInTrash; check that rather than trust it.
    const QString info = trashInfoPath(pathInTrash);
    const bool arrived = QDir::isAbsolutePath(pathInTrash) && pathExists(pathInTrash) && pathIsGone(source)
        && !info.isEmpty() && QFileInfo(info).isFile();
    if (!arrived) {
        if (!pathInTrash.isEmpty() && pathIsGone(source) && pathExists(pathInTrash))
            putBack(pathInTrash, source);
        return std::nullopt;
    }
    recordOrigin(info, origin.empty() ? source : QFileInfo(toQtPath(origin)).absoluteFilePath());
    return fromQtPath(pathInTrash);
}

bool removeFromTrash(const std::string& pathInTrash)
{
    const QString trashed = toQtPath(pathInTrash);
    const QString info = trashInfoPath(trashed);
    if (info.isEmpty())
        return false;
    // The file first: an info file without its file is what the freedesktop.org Trash standard calls stale.
    const bool fileGone = ::unlink(QFile::encodeName(trashed).constData()) == 0 || errno == ENOENT;
    const bool infoGone = fileGone && (::unlink(QFile::encodeName(info).constData()) == 0 || errno == ENOENT);
    return fileGone && infoGone;
}

bool openUrl(const std::string& url)
{
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

} // namespace tarnwick
