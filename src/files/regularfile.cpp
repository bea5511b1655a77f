// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace files {

QString openFailure(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("the file does not exist");
    case ELOOP:
        return QStringLiteral("its symbolic links lead round in a circle");
    case EACCES:
    case EPERM:
        return QStringLiteral("you have no permission to read it (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    case ENOTDIR:
        return QStringLiteral("a part of its path is not a folder");
    case ENAMETOOLONG:
        return QStringLiteral("its name is too long");
    default:
        return QStringLiteral("it cannot be opened (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString readFailure(int error)
{
    return QStringLiteral("it cannot be read (%1)")
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

QString notRegularReason(unsigned mode)
{
    const char* what = nullptr;
    switch (mode & S_IFMT) {
    case S_IFREG:
        return {};
    case S_IFDIR:
        what = "a folder";
        break;
    case S_IFIFO:
        what = "a named pipe";
        break;
    case S_IFCHR:
    case S_IFBLK:
        what = "a device";
        break;
    case S_IFSOCK:
        what = "a socket";
        break;
    default:
        what = "something else";
        break;
    }
    return QStringLiteral("it is not a regular file but %1").arg(QLatin1String(what));
}

QString tooLargeReason(qint64 maxBytes)
{
    return QStringLiteral("it is larger than %1 MiB, far more than such a file holds")
        .arg(maxBytes >> 20);
}

namespace {
// A dangling link fails with ENOENT like a missing file, but the user sees a name in the
// folder; say what it is.
QString missingReason(const QByteArray& path)
{
    struct stat link {};
    if (::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode))
        return QStringLiteral("it is a symbolic link to a file that does not exist");
    return openFailure(ENOENT);
}
} // namespace

RegularFile::RegularFile(int fd, qint64 size)
    : m_fd(fd)
    , m_size(size)
{
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_size(other.m_size)
{
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

RegularFile::OpenResult RegularFile::open(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return openFailure(ENOENT);
    // Looking first keeps devices from being opened at all; O_NONBLOCK keeps a pipe put in
    // place meanwhile from blocking the open, and fstat() then sees it.
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return errno == ENOENT ? missingReason(name) : openFailure(errno);
    if (const QString reason = notRegularReason(info.st_mode); !reason.isEmpty())
        return reason;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? missingReason(name) : openFailure(errno);
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return readFailure(error);
    }
    if (const QString reason = notRegularReason(info.st_mode); !reason.isEmpty()) {
        ::close(fd);
        return reason;
    }
    return RegularFile(fd, qint64(info.st_size));
}

bool RegularFile::isAt(const QString& path) const
{
    struct stat named {};
    struct stat open {};
    return ::stat(QFile::encodeName(path).constData(), &named) == 0 && ::fstat(m_fd, &open) == 0 &&
           sameFile(named, open);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && sameFile(first, second);
}

std::variant<QByteArray, QString> RegularFile::read(qint64 maxBytes)
{
    QByteArray bytes;
    qint64 wanted = std::min(maxBytes, m_size);
    bytes.resize(qsizetype(wanted));
    qint64 done = 0;
    // The file may grow or shrink while it is read; the limit holds either way.
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() >= maxBytes)
                break;
            bytes.resize(qsizetype(std::min(maxBytes, qint64(bytes.size()) + 65536)));
        }
        const ssize_t got = ::read(m_fd, bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return readFailure(errno);
        }
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}

std::unique_ptr<QFile> RegularFile::release()
{
    auto device = std::make_unique<QFile>();
    const int fd = std::exchange(m_fd, -1);
    if (!device->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return device;
}

std::variant<QByteArray, QString> readRegularFile(const QString& path, qint64 maxBytes)
{
    RegularFile::OpenResult opened = RegularFile::open(path);
    if (auto* reason = std::get_if<QString>(&opened))
        return *reason;
    RegularFile& file = std::get<RegularFile>(opened);
    if (file.size() > maxBytes)
        return tooLargeReason(maxBytes);
    auto read = file.read(maxBytes + 1);
    if (auto* bytes = std::get_if<QByteArray>(&read); bytes && bytes->size() > maxBytes)
        return tooLargeReason(maxBytes);
    return read;
}

} // namespace files
