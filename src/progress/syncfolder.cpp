// SPDX-License-Identifier: GPL-3.0-or-later
#include "syncfolder.h"

#include "files/regularfile.h"
#include "files/stagedfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace progress {

namespace {

const QString kFilePrefix = QStringLiteral("vorpella-progress-");
const QString kFileSuffix = QStringLiteral(".jsonl");
// The bytes before the point a read reached, whose digest tells whether the file is still the
// one that was read, or was replaced meanwhile (then it is read again from its start).
constexpr qint64 kCheckedBytes = 64;

// The file's descriptor, closed when the object goes.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The bytes of the file from `offset` to `end`, or why they cannot be read.
std::variant<QByteArray, QString> readAt(int fd, qint64 offset, qint64 end)
{
    QByteArray bytes(end - offset, Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, std::size_t(bytes.size() - done),
                                    off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return files::readFailure(errno);
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

// The digest of the bytes before `offset`; empty when they cannot be read.
QByteArray digestBefore(int fd, qint64 offset)
{
    const std::variant<QByteArray, QString> bytes =
        readAt(fd, std::max<qint64>(0, offset - kCheckedBytes), offset);
    if (!std::holds_alternative<QByteArray>(bytes))
        return {};
    return QCryptographicHash::hash(std::get<QByteArray>(bytes), QCryptographicHash::Sha1)
        .toHex()
        .left(16);
}

// Where the last read of a file ended, as the store keeps it: "OFFSET DIGEST", and " long" when
// the read ended inside a line already too long to be taken, whose rest the next read skips.
struct ReadPoint {
    qint64 offset = 0;
    QByteArray digest;
    bool inLongLine = false;
};

ReadPoint readPointOf(const QString& setting)
{
    const QStringList parts = setting.split(u' ');
    bool ok = false;
    const qint64 offset = parts.value(0).toLongLong(&ok);
    if (!ok || offset < 0 || parts.size() < 2 || parts.size() > 3 ||
        (parts.size() == 3 && parts[2] != u"long"))
        return {};
    return {offset, parts[1].toLatin1(), parts.size() == 3};
}

QString readPointText(int fd, qint64 offset, bool inLongLine)
{
    return QStringLiteral("%1 %2%3").arg(offset).arg(QString::fromLatin1(digestBefore(fd, offset)),
                                                     inLongLine ? QStringLiteral(" long")
                                                                : QString());
}

const QString kReadPointPrefix = QStringLiteral("sync.read:");
const QString kSharedSizePrefix = QStringLiteral("sync.shared-size:");

QString folderFailure(const QString& folder, int error)
{
    if (error == ENOENT || !QFileInfo(folder).isDir())
        return QStringLiteral("it is not there");
    return files::openFailure(error);
}

// Why this computer's file cannot be written, when what is at its name is no regular file.
std::optional<QString> ownFileRefusal(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("\"%1\" is a symbolic link, which Vorpella does not follow")
            .arg(path);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("\"%1\": %2").arg(path, files::notRegularReason(info.st_mode));
    return std::nullopt;
}

// Reads the bytes of an open file from `from` to its end in parts of a bounded size, giving each
// part's whole lines to `lines`; a line longer than any record can be is skipped up to its end.
// The point reached, or why the file cannot be read.
std::variant<ReadPoint, QString> readNewLines(int fd, qint64 size, ReadPoint from,
                                              const RecordLimits& limits, ProgressLines& lines)
{
    constexpr qint64 kPartBytes = 8 << 20;
    qint64 at = from.offset;
    bool inLongLine = from.inLongLine;
    while (at < size) {
        const qint64 partEnd = std::min(size, at + kPartBytes);
        const std::variant<QByteArray, QString> part = readAt(fd, at, partEnd);
        if (const auto* failure = std::get_if<QString>(&part))
            return *failure;
        QByteArrayView bytes = std::get<QByteArray>(part);
        if (bytes.isEmpty())
            break;
        qsizetype skipped = 0;
        if (inLongLine) {
            const qsizetype end = bytes.indexOf('\n');
            if (end < 0) {
                at += bytes.size();
                continue;
            }
            inLongLine = false;
            ++lines.damagedLines;
            skipped = end + 1;
        }
        const qsizetype before = lines.wholeBytes;
        readProgressLines(bytes.sliced(skipped), limits, lines);
        const qint64 whole = skipped + (lines.wholeBytes - before);
        at += whole;
        if (whole == bytes.size())
            continue;
        // What follows the last whole line: a line still being written, left for the next
        // read, unless it is longer than any line can be.
        if (lines.unfinishedBytes > kMaxProgressLineBytes) {
            inLongLine = true;
            at += lines.unfinishedBytes;
            continue;
        }
        // A line cut by the part's end is read whole with the next part; one cut by the
        // file's end waits for the next read.
        if (partEnd >= size)
            break;
    }
    return ReadPoint{at, {}, inLongLine};
}

} // namespace

SyncFolder::SyncFolder(QString folder, QString computer)
    : m_folder(std::move(folder))
    , m_computer(std::move(computer))
{
}

QString SyncFolder::ownFileName() const
{
    return kFilePrefix + m_computer + kFileSuffix;
}

bool SyncFolder::isOthersFile(const QString& name) const
{
    return name.startsWith(kFilePrefix) && name.endsWith(kFileSuffix) && name != ownFileName();
}

std::optional<QString> SyncFolder::share(Store& store)
{
    const QString path = QDir(m_folder).filePath(ownFileName());
    if (const std::optional<QString> refusal = ownFileRefusal(path))
        return refusal;
    // Read and write: the last byte is looked at before an append. Not blocking: a named
    // pipe put in the file's place meanwhile would wait for a reader for ever.
    Descriptor file(::open(QFile::encodeName(path).constData(),
                           O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                           0644));
    if (file.get() < 0) {
        if (const std::optional<QString> refusal = ownFileRefusal(path))
            return refusal;
        return folderFailure(m_folder, errno);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return files::openFailure(errno);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("\"%1\": %2").arg(path, files::notRegularReason(info.st_mode));
    // Another copy of the program on this computer appends under the same lock.
    while (::flock(file.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return files::openFailure(errno);
    }
    if (::fstat(file.get(), &info) != 0)
        return files::openFailure(errno);
    // A file made anew (the folder was emptied or made again), or cut back to an older copy by
    // a sync tool, is given everything this computer holds: what it lost comes back, and a
    // computer that joins later finds it all there.
    const QString sizeSetting = kSharedSizePrefix + path;
    const std::variant<QString, Fault> sharedSize = store.setting(sizeSetting);
    if (const auto* fault = std::get_if<Fault>(&sharedSize))
        return fault->message();
    bool sizeKnown = false;
    const qint64 lastSize = std::get<QString>(sharedSize).toLongLong(&sizeKnown);
    if (info.st_size == 0 || (sizeKnown && info.st_size < lastSize)) {
        if (const std::optional<Fault> fault = store.markNothingInSyncFolder())
            return fault->message();
    }
    const std::variant<Store::Unshared, Fault> unshared = store.unsharedRecords();
    if (const auto* fault = std::get_if<Fault>(&unshared))
        return fault->message();
    const Store::Unshared& records = std::get<Store::Unshared>(unshared);
    if (records.records.answers.empty() && records.records.exams.empty())
        return std::nullopt;

    QByteArray bytes;
    if (info.st_size == 0) {
        bytes = progressFileHeader(m_computer);
    } else {
        // A write cut short (a full disk) left a line without its end: end it, so that it
        // spoils no line after it.
        const std::variant<QByteArray, QString> last =
            readAt(file.get(), info.st_size - 1, info.st_size);
        if (const auto* failure = std::get_if<QString>(&last))
            return *failure;
        if (std::get<QByteArray>(last) != "\n")
            bytes = "\n";
    }
    appendProgressLines(records.records, bytes);
    if (const std::optional<QString> failure = files::writeAll(file.get(), bytes))
        return failure;
    // The store marks the records as shared only once the folder has them for certain.
    if (::fdatasync(file.get()) != 0)
        return files::readFailure(errno);
    const qint64 newSize = info.st_size + bytes.size();
    if (const std::optional<Fault> fault =
            store.markInSyncFolder(records.lastAnswerRow, records.lastExamRow))
        return fault->message();
    if (const std::optional<Fault> fault = store.setSetting(sizeSetting, QString::number(newSize)))
        return fault->message();
    // What this computer appended is its own: a read of the file, which looks for records of a
    // store of the same computer name, passes over it.
    const QString pointSetting = kReadPointPrefix + path;
    const std::variant<QString, Fault> point = store.setting(pointSetting);
    if (const auto* fault = std::get_if<Fault>(&point))
        return fault->message();
    const ReadPoint reached = readPointOf(std::get<QString>(point));
    if (reached.offset == info.st_size && !reached.inLongLine &&
        (info.st_size == 0 || digestBefore(file.get(), info.st_size) == reached.digest)) {
        if (const std::optional<Fault> fault =
                store.setSetting(pointSetting, readPointText(file.get(), newSize, false)))
            return fault->message();
    }
    return std::nullopt;
}

std::variant<SyncFolder::Gathered, QString> SyncFolder::gather(Store& store,
                                                               const RecordLimits& limits)
{
    const QDir dir(m_folder);
    if (!QFileInfo(m_folder).isDir())
        return QStringLiteral("it is not there");
    Gathered gathered;
    const std::variant<std::map<QString, QString>, Fault> points =
        store.settingsStartingWith(kReadPointPrefix);
    if (const auto* fault = std::get_if<Fault>(&points))
        return fault->message();
    // What the files hold beyond the points read before goes into the store in one merge, with
    // the points reached; a folder of many files takes as many merges as its records need.
    constexpr std::size_t kRecordsPerMerge = 200000;
    SharedRecords batch;
    Store::MergeOptions options{true};
    const auto mergeBatch = [&]() -> std::optional<QString> {
        if (options.settings.empty())
            return std::nullopt;
        const std::variant<Store::MergeCounts, Fault> merged = store.merge(batch, options);
        if (const auto* fault = std::get_if<Fault>(&merged))
            return fault->message();
        gathered.counts += std::get<Store::MergeCounts>(merged);
        batch = {};
        options.settings.clear();
        return std::nullopt;
    };
    const QStringList names = dir.entryList(QDir::Files | QDir::System, QDir::Name);
    for (const QString& name : names) {
        // This computer's own file is read too: a store of the same computer name (a backup
        // put back beside it) writes there as well. What this store appended itself is passed
        // over (share()).
        if (!isOthersFile(name) && name != ownFileName())
            continue;
        const QString path = dir.filePath(name);
        std::variant<files::RegularFile, QString> opened = files::RegularFile::open(path);
        if (const auto* refusal = std::get_if<QString>(&opened)) {
            gathered.refused.append(QStringLiteral("%1: %2").arg(path, *refusal));
            continue;
        }
        const files::RegularFile& file = std::get<files::RegularFile>(opened);
        const QString settingName = kReadPointPrefix + path;
        const auto kept = std::get<std::map<QString, QString>>(points).find(settingName);
        ReadPoint point = kept == std::get<std::map<QString, QString>>(points).end()
                              ? ReadPoint{}
                              : readPointOf(kept->second);
        // A file shorter than the point, or other bytes before it: another file took its name.
        if (point.offset > file.size() ||
            (point.offset > 0 && digestBefore(file.descriptor(), point.offset) != point.digest))
            point = {};
        if (point.offset == file.size())
            continue;
        if (point.offset == 0) {
            // The header decides whether the rest is read at all.
            const std::variant<QByteArray, QString> head = readAt(
                file.descriptor(), 0, std::min(file.size(), qint64(kMaxProgressLineBytes) + 1));
            if (const auto* failure = std::get_if<QString>(&head)) {
                gathered.refused.append(QStringLiteral("%1: %2").arg(path, *failure));
                continue;
            }
            const QByteArray& headBytes = std::get<QByteArray>(head);
            const qsizetype headerEnd = headBytes.indexOf('\n');
            // The header is still being written: the next read takes it.
            if (headerEnd < 0 && headBytes.size() == file.size())
                continue;
            const std::variant<ProgressFileHeader, QString> header =
                readProgressFileHeader(headerEnd < 0 ? headBytes : headBytes.first(headerEnd));
            if (const auto* refusal = std::get_if<QString>(&header)) {
                gathered.refused.append(QStringLiteral("%1: %2").arg(path, *refusal));
                continue;
            }
            point.offset = headerEnd + 1;
        }
        if (file.size() - point.offset > kMaxProgressFileBytes) {
            gathered.refused.append(
                QStringLiteral("%1: %2").arg(path, files::tooLargeReason(kMaxProgressFileBytes)));
            continue;
        }
        ProgressLines lines;
        lines.records = std::move(batch);
        const std::variant<ReadPoint, QString> reached =
            readNewLines(file.descriptor(), file.size(), point, limits, lines);
        batch = std::move(lines.records);
        if (const auto* failure = std::get_if<QString>(&reached)) {
            gathered.refused.append(QStringLiteral("%1: %2").arg(path, *failure));
            continue;
        }
        gathered.damagedLines += lines.damagedLines;
        const ReadPoint& end = std::get<ReadPoint>(reached);
        options.settings.emplace_back(settingName,
                                      readPointText(file.descriptor(), end.offset, end.inLongLine));
        if (batch.answers.size() + batch.exams.size() >= kRecordsPerMerge) {
            if (const std::optional<QString> failure = mergeBatch())
                return *failure;
        }
    }
    if (const std::optional<QString> failure = mergeBatch())
        return *failure;
    return gathered;
}

} // namespace progress
