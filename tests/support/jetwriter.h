// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fixtures.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>

// Writes small Access files (Jet 4, or Jet 3 for code-page text) for the store's tests: a
// catalog, table definitions without indexes, usage maps and data pages, laid out the way
// libmdb reads them.
namespace jetwriter {

constexpr int kPageSize = 4096; // of Jet 4; Jet 3 pages hold 2048 bytes

enum class Version { Jet3, Jet4 };

struct FileOptions {
    Version version = Version::Jet4;
    // The code page of Jet 3 text (Jet 4 text is UTF-16).
    quint16 codePage = 1252;
};

enum class Type {
    Text,    // up to 255 characters
    Long,    // 32-bit integer
    Integer, // 16-bit integer
    Memo,    // long text, kept inside the record (so it must fit in a page)
    Ole,     // long binary, kept inside the record
};

struct Column {
    QString name;
    Type type = Type::Text;
};

struct Table {
    QString name;
    std::vector<Column> columns;
    // One value per column; a null QVariant is NULL. Text and memo take strings (in Jet 3
    // also byte arrays in the file's code page), the integer types numbers, OLE byte arrays.
    std::vector<QVariantList> rows;
    // The raw property block (LvProp) of the table's catalog record; empty means NULL.
    QByteArray properties;
};

// Where the pages of one table went, for tests that damage a file on purpose. Record
// pointers are page << 8 | row.
struct TableLayout {
    QString name;
    quint32 definitionPage = 0;
    quint32 firstDataPage = 0;
    quint32 dataPageCount = 0;
    quint32 usageMap = 0;
};

struct Layout {
    int pageSize = kPageSize;
    quint32 pageCount = 0;
    TableLayout catalog; // MSysObjects
    std::vector<TableLayout> tables;
};

// The bytes of a file holding `tables`. Throws std::invalid_argument when a table does not
// fit what the writer can lay out (a record larger than a page, or than 256 bytes in
// Jet 3, more than 472 data pages for one table, a text longer than 255 characters).
QByteArray build(const std::vector<Table>& tables, Layout* layout = nullptr,
                 const FileOptions& options = {});

// Writes build(tables) to `path`; fails the running test when it cannot.
void write(const QString& path, const std::vector<Table>& tables, Layout* layout = nullptr,
           const FileOptions& options = {});

// Tables pool and Hints as the program reads them. Question, answers and hints are text
// columns, or memo columns with `memo`; answer is a Long column when every answer is a
// number, else text.
std::vector<Table> poolTables(const std::vector<fixtures::PoolRow>& pool,
                              const std::vector<fixtures::HintRow>& hints, bool memo = false);

} // namespace jetwriter
