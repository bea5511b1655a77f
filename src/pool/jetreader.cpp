#include "jetreader.h"

namespace pool {

ReadResult readJetTables(const QString&, const std::vector<TableRequest>&, const OpenOptions&)
{
    return QStringLiteral("Access files cannot be read yet");
}

} // namespace pool
