// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store.h"

#include <QString>
#include <optional>
#include <variant>

namespace progress {

// A folder that a file-sync tool (Syncthing, Nextcloud, a USB stick carried along) keeps the
// same on the learner's computers. Each computer appends its records to a file of its own,
// vorpella-progress-COMPUTER.jsonl, a progress file (progressfile.h), and reads the other
// computers' files into its store. No file is written by two computers, so a sync tool never
// has to resolve a conflict; a conflict copy it makes anyway is read like any other file, and
// what the store holds already is skipped.
//
// Used on the thread that owns the store. Several copies of the program on one computer share
// the store and their computer's file: an append holds the file's lock (flock) from the
// choice of what to append to the mark that it is there, so that no record is appended twice.
class SyncFolder {
public:
    SyncFolder(QString folder, QString computer);

    const QString& folder() const { return m_folder; }
    // The name of this computer's file in the folder.
    QString ownFileName() const;
    // Whether a file of the folder is a progress file of another computer or a copy of one:
    // "vorpella-progress-….jsonl", but not this computer's file.
    bool isOthersFile(const QString& name) const;

    // Appends to this computer's file the answers and exams that the store holds and the
    // folder does not, starting the file when it is missing. Why the folder cannot be used,
    // if it cannot; the store keeps the records for the next try.
    std::optional<QString> share(Store& store);

    // What a read of the other computers' files gave.
    struct Gathered {
        Store::MergeCounts counts;
        qint64 damagedLines = 0;
        // Files passed over, with the reason: "FILE: reason".
        QStringList refused;
    };
    // Reads into the store what the other computers' files hold beyond the point the last
    // read reached (kept in the store's settings, so that a start reads only what is new), in
    // one merge (more for a folder of very many records). A line still being written is left
    // for the next read; one longer than any record is passed over once. Records beyond the
    // limits are counted as damaged lines. Why the folder cannot be read, if it cannot.
    std::variant<Gathered, QString> gather(Store& store, const RecordLimits& limits);

private:
    QString m_folder;
    QString m_computer;
};

} // namespace progress
