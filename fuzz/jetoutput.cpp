// SPDX-License-Identifier: GPL-3.0-or-later
// The parser of the Access reader's output stream, with the tables the store asks for and
// the one table of the sample file the seeds come from.
#include "pool/jetreader.h"

#include <cstdint>
#include <cstdlib>

namespace {
const std::vector<pool::TableRequest>& requests()
{
    using namespace pool::schema;
    static const std::vector<pool::TableRequest> tables = {
        {poolTable, poolFields},
        {hintsTable, hintsFields},
        {figuresTable, figuresFields},
        {poolsTable, poolsFields},
        {QStringLiteral("Monitor_Authenticate"),
         {"ID", "Comment", "LastVisit", "Graph_Day", "LineSpeed", "EMail_Address"}}};
    return tables;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const pool::ReadResult read = pool::parseJetOutput(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), requests());
    if (const auto* tables = std::get_if<std::vector<pool::Table>>(&read)) {
        // Every value the parser accepted can be read back.
        for (const pool::Table& table : *tables) {
            for (qsizetype row = 0; row < table.rowCount(); ++row) {
                for (int column = 0; column < table.columns().size(); ++column) {
                    if (table.utf8Value(row, column).size() > qsizetype(size))
                        std::abort();
                }
            }
        }
    }
    return 0;
}
