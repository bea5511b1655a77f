// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store.h"

#include <QStringList>
#include <variant>

// Export and import of progress: a progress file (progressfile.h) with everything a store
// holds, and the merge of such a file into a store. Used by the Progress window and by
// vorpella-pool; neither the file nor the store shows a dialog.
namespace progress {

// The report of an export or import, a line each, or why it failed, as a whole sentence.
using TransferResult = std::variant<QStringList, QString>;

// Writes every answer and exam of the store to `path`, which is replaced whole or not at all.
// The report: "1204 answers written", "3 finished exams written". The store itself, its logs
// beside it and what is no regular file (a named pipe would wait for a reader for ever) are
// refused.
TransferResult exportProgress(Store& store, const QString& path);

struct ImportControl {
    // The limits on the records' times, from the clock of the import.
    RecordLimits limits;
    // Told the share of the import done (0 to 1) now and then; false stops it, and nothing is
    // added.
    std::function<bool(double share)> goOn = {};
};

// Adds to the store the answers and exams of the progress file at `path` that it does not hold
// yet. The report: "1204 answers read, 212 new", "3 finished exams read, 1 new", and how many
// damaged lines were skipped; "The import was stopped; nothing was added." when stopped. A file
// of a newer format is refused.
TransferResult importProgress(Store& store, const QString& path, const ImportControl& control);

// "1204 answers read, 212 new", "1 finished exam read, 1 new": the report of a merge.
QStringList mergeReport(const Store::MergeCounts& counts);
// "2 damaged lines were skipped"; empty for none.
QString damagedLinesReport(qint64 lines);

} // namespace progress
