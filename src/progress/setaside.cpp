// SPDX-License-Identifier: GPL-3.0-or-later
#include "setaside.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace progress {

namespace {

QString offeredSetting(const QString& path)
{
    // Keyed by the file name alone, without its folder.
    return QStringLiteral("aside.offered:") + QFileInfo(path).fileName();
}

QDateTime movedAtOf(const QFileInfo& file)
{
    // progress-damaged-20261213-143005.sqlite, perhaps with "-2" after the time.
    const QString stamp = file.completeBaseName().section(u'-', 2, 3);
    const QDateTime named = QDateTime::fromString(stamp, QStringLiteral("yyyyMMdd-HHmmss"));
    // A name that does not parse falls back to the file's modification time.
    return named.isValid() ? named : file.lastModified();
}

} // namespace

std::vector<SetAsideFile> setAsideFilesWithNews(Store& store, const QString& folder)
{
    std::vector<SetAsideFile> found;
    // QDir::Time sorts newest first, so the newest files are the ones read.
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral("progress-damaged-*.sqlite")}, QDir::Files | QDir::NoSymLinks, QDir::Time);
    int read = 0;
    for (const QFileInfo& file : files) {
        // Only files actually read count towards the limit; files already offered do not use it
        // up.
        if (read == kSetAsideFilesRead)
            break;
        const std::variant<QString, Fault> offered = store.setting(offeredSetting(file.filePath()));
        // A marked file is skipped, and so is one whose setting cannot be read, which is tried
        // again at a later start.
        if (!std::holds_alternative<QString>(offered) || !std::get<QString>(offered).isEmpty())
            continue;
        ++read;
        const std::variant<SharedRecords, QString> records = readStoreFile(file.filePath());
        // Starts as a fault, so an unreadable file yields no news.
        std::variant<Store::MergeCounts, Fault> counts = Fault{};
        if (const auto* held = std::get_if<SharedRecords>(&records))
            counts = store.countNew(*held);
        const auto* news = std::get_if<Store::MergeCounts>(&counts);
        if (news && (news->answersNew > 0 || news->examsNew > 0)) {
            found.push_back({file.filePath(), movedAtOf(file), *news});
        } else if (news || std::holds_alternative<QString>(records)) {
            // Nothing to bring back, or nothing readable: not read again.
            markOffered(store, file.filePath());
        }
    }
    return found;
}

std::variant<Store::MergeCounts, QString> bringBack(Store& store, const QString& path)
{
    const std::variant<SharedRecords, QString> records = readStoreFile(path);
    if (const auto* failure = std::get_if<QString>(&records))
        return *failure;
    const std::variant<Store::MergeCounts, Fault> merged =
        store.merge(std::get<SharedRecords>(records), {});
    if (const auto* fault = std::get_if<Fault>(&merged))
        return fault->message();
    // Marked only once the merge is committed; a failed mark is reported although the records were
    // added.
    if (const std::optional<Fault> fault = markOffered(store, path))
        return fault->message();
    return std::get<Store::MergeCounts>(merged);
}

std::optional<Fault> markOffered(Store& store, const QString& path)
{
    // Any non-empty value counts as offered when the files are looked at again.
    return store.setSetting(offeredSetting(path), QStringLiteral("yes"));
}

} // namespace progress
