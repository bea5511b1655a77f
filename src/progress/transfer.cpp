// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer.h"

#include "files/regularfile.h"
#include "files/stagedfile.h"
#include "text/text.h"

#include <QFile>
#include <sys/stat.h>

namespace progress {

namespace {
QString countOf(qint64 count, const char* one, const char* many)
{
    return text::counted(count, QString::fromLatin1(one), QString::fromLatin1(many));
}
} // namespace

QStringList mergeReport(const Store::MergeCounts& counts)
{
    return {QStringLiteral("%1 read, %2 new")
                .arg(countOf(counts.answersRead, "answer", "answers"))
                .arg(counts.answersNew),
            QStringLiteral("%1 read, %2 new")
                .arg(countOf(counts.examsRead, "finished exam", "finished exams"))
                .arg(counts.examsNew)};
}

QString damagedLinesReport(qint64 lines)
{
    if (lines == 0)
        return {};
    return QStringLiteral("%1 skipped")
        .arg(countOf(lines, "damaged line was", "damaged lines were"));
}

TransferResult exportProgress(Store& store, const QString& path)
{
    // Replacing the store with its export would lose it.
    if (files::sameFile(path, store.filePath()))
        return QStringLiteral("Your progress cannot be written to \"%1\": it is the progress "
                              "file itself.")
            .arg(path);
    const std::variant<QString, Fault> computer = store.computer();
    if (const auto* fault = std::get_if<Fault>(&computer))
        return fault->message();
    const std::variant<SharedRecords, Fault> read = store.sharedRecords();
    if (const auto* fault = std::get_if<Fault>(&read))
        return fault->message();
    const SharedRecords& records = std::get<SharedRecords>(read);
    QByteArray bytes = progressFileHeader(std::get<QString>(computer));
    appendProgressLines(records, bytes);
    if (const std::optional<QString> failure = files::writeOutputFile(path, bytes))
        return QStringLiteral("Your progress could not be written to \"%1\": %2.")
            .arg(path, *failure);
    return QStringList{
        QStringLiteral("%1 written")
            .arg(countOf(qint64(records.answers.size()), "answer", "answers")),
        QStringLiteral("%1 written")
            .arg(countOf(qint64(records.exams.size()), "finished exam", "finished exams"))};
}

TransferResult importProgress(Store& store, const QString& path)
{
    const std::variant<ProgressFile, QString> file = readProgressFile(path);
    if (const auto* refusal = std::get_if<QString>(&file))
        return QStringLiteral("\"%1\" cannot be imported: %2.").arg(path, *refusal);
    const ProgressLines& lines = std::get<ProgressFile>(file).lines;
    const std::variant<Store::MergeCounts, Fault> merged = store.merge(lines.records, false);
    if (const auto* fault = std::get_if<Fault>(&merged))
        return fault->message();
    QStringList report = mergeReport(std::get<Store::MergeCounts>(merged));
    if (const QString damaged = damagedLinesReport(lines.damagedLines); !damaged.isEmpty())
        report.append(damaged);
    return report;
}

} // namespace progress
