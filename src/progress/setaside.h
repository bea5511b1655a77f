// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store.h"

#include <QDateTime>
#include <vector>

// Progress files moved aside beside the store ("progress-damaged-….sqlite") may still hold
// answers and exams that the store lacks: a damaged file often has readable records, and a
// copy of an older version could judge a file damaged while another copy was still making it.
// Each such file is offered to the learner once, to bring its records back.
namespace progress {

struct SetAsideFile {
    QString path;
    // When it was moved aside, from the time in its name.
    QDateTime movedAt;
    // answersNew and examsNew: what the store lacks.
    Store::MergeCounts counts;
};

// How many files moved aside are read at one start, newest first; the others wait for the
// next start.
inline constexpr int kSetAsideFilesRead = 4;

// The files of `folder` that were moved aside, are not offered yet and hold records the store
// lacks. A file found to hold nothing new is marked as offered, and is not read again.
std::vector<SetAsideFile> setAsideFilesWithNews(Store& store, const QString& folder);

// Adds the file's records that the store lacks, and marks it as offered; what was added, or
// why not.
std::variant<Store::MergeCounts, QString> bringBack(Store& store, const QString& path);

// The file is not offered again.
std::optional<Fault> markOffered(Store& store, const QString& path);

} // namespace progress
