// SPDX-License-Identifier: GPL-3.0-or-later
#include "stagedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace files {

namespace {
// The temporary files of this process, each with the journal SQLite may put beside it, as
// C strings for the signal handler. Changed only while SIGINT and SIGTERM are blocked.
std::vector<char*>& pendingFiles()
{
    static auto* pending = new std::vector<char*>; // never destroyed: a signal may come late
    return *pending;
}

class SignalsBlocked {
public:
    SignalsBlocked()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set, &m_previous);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

private:
    sigset_t m_previous;
};

// The handlers that were there before, which a program with an end of its own (the window
// program ends its event loop) set up.
struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};

extern "C" void removePendingAndExit(int signal)
{
    for (char* path : pendingFiles())
        ::unlink(path);
    const struct sigaction& previous = signal == SIGINT ? previousInterrupt : previousTerminate;
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
        !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
        return;
    }
    // Ends the process by the signal itself, so that its parent sees the usual status.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void watchSignals()
{
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = removePendingAndExit;
        sigemptyset(&action.sa_mask);
        sigaddset(&action.sa_mask, SIGINT);
        sigaddset(&action.sa_mask, SIGTERM);
        sigaction(SIGINT, &action, &previousInterrupt);
        sigaction(SIGTERM, &action, &previousTerminate);
        return true;
    }();
    Q_UNUSED(installed);
}

void addPending(const QString& path)
{
    watchSignals();
    const QByteArray name = QFile::encodeName(path);
    const SignalsBlocked blocked;
    for (const QByteArray& file : {name, name + "-journal"})
        pendingFiles().push_back(::strdup(file.constData()));
}

void removePending(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const SignalsBlocked blocked;
    auto& files = pendingFiles();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](char* file) {
                                   const QByteArrayView view(file);
                                   const bool ours = view == name || view == name + "-journal";
                                   if (ours)
                                       std::free(file);
                                   return ours;
                               }),
                files.end());
}

const QString kTempMarker = QStringLiteral(".vorpella-");
} // namespace

StagedFile::CreateResult StagedFile::create(QString target)
{
    const QFileInfo info(target);
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + kTempMarker +
                        QString::number(::getpid()) + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open())
        return QStringLiteral("cannot create a file in %1 (%2)")
            .arg(info.absolutePath(), temp.errorString());
    // Temporary files are private to their owner; the finished file gets the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(temp.fileName()).constData(), 0666 & ~mask);
    addPending(temp.fileName());
    return StagedFile(std::move(target), temp.fileName());
}

StagedFile::StagedFile(QString target, QString tempPath)
    : m_target(std::move(target))
    , m_tempPath(std::move(tempPath))
{
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : m_target(std::move(other.m_target))
    , m_tempPath(std::exchange(other.m_tempPath, QString()))
    , m_committed(other.m_committed)
{
}

StagedFile::~StagedFile()
{
    if (m_tempPath.isEmpty())
        return;
    if (!m_committed) {
        QFile::remove(m_tempPath);
        QFile::remove(m_tempPath + QStringLiteral("-journal"));
    }
    removePending(m_tempPath);
}

std::optional<QString> StagedFile::commit(bool replace)
{
    const QByteArray from = QFile::encodeName(m_tempPath);
    const QByteArray to = QFile::encodeName(m_target);
    if (replace) {
        std::error_code error;
        std::filesystem::rename(from.constData(), to.constData(), error);
        if (error)
            return QString::fromStdString(error.message());
    } else {
        // link() fails when the target exists, so a file that appeared meanwhile is kept.
        // File systems without hard links get a check and a rename instead.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
        } else if (errno == EEXIST || QFileInfo::exists(m_target)) {
            return QStringLiteral("the file exists");
        } else if (::rename(from.constData(), to.constData()) != 0) {
            return QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    m_committed = true;
    return std::nullopt;
}

QStringList removeStaleTemporaryFiles(const QString& folder)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(\..+\.vorpella-(\d+)\.\w{6}(-journal)?)")));
    QStringList removed;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qlonglong pid = match.captured(1).toLongLong(&ok);
        // A process of that number that still runs may be writing it.
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() ||
            ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink() && QFile::remove(path))
            removed << name;
    }
    return removed;
}

std::optional<QString> writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return QString::fromLocal8Bit(std::strerror(errno));
        }
        done += written;
    }
    return std::nullopt;
}

namespace {
std::optional<QString> closeChecked(int fd, std::optional<QString> failure)
{
    if (::close(fd) != 0 && !failure)
        failure = QString::fromLocal8Bit(std::strerror(errno));
    return failure;
}
} // namespace

std::optional<QString> writeOutputFile(const QString& target, QByteArrayView bytes)
{
    const QByteArray name = QFile::encodeName(target);
    struct stat info {};
    QString file = target;
    if (::stat(name.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return QStringLiteral("it is a folder");
        if (!S_ISREG(info.st_mode)) {
            // A device or pipe is written as it is, never replaced by a file.
            const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0)
                return QString::fromLocal8Bit(std::strerror(errno));
            return closeChecked(fd, writeAll(fd, bytes));
        }
        // Through a symbolic link, the file it points to is replaced.
        file = QFileInfo(target).canonicalFilePath();
    } else if (errno == ELOOP) {
        return QStringLiteral("its symbolic links lead round in a circle");
    } else if (QFileInfo(target).isSymLink()) {
        // A link to a file yet to be made: make that file.
        file = QFileInfo(target).symLinkTarget();
    }

    auto staged = StagedFile::create(file);
    if (auto* reason = std::get_if<QString>(&staged))
        return *reason;
    StagedFile& output = std::get<StagedFile>(staged);
    const int fd =
        ::open(QFile::encodeName(output.tempPath()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    std::optional<QString> failure = writeAll(fd, bytes);
    if (!failure && ::fsync(fd) != 0)
        failure = QString::fromLocal8Bit(std::strerror(errno));
    if (auto closed = closeChecked(fd, failure))
        return closed;
    return output.commit(true);
}

} // namespace files
