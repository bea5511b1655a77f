// SPDX-License-Identifier: GPL-3.0-or-later
#include "jetwriter.h"

#include <QFile>
#include <QTest>
#include <array>
#include <optional>
#include <stdexcept>
#include <utility>

namespace jetwriter {

namespace {
// Where the two versions keep things; offsets within a page or a column entry.
struct Format {
    Version version;
    int pageSize;
    int recordCount; // on a data page, followed by the record offsets
    int recordTotal; // in a table definition
    int tableType;
    int columnCount;  // preceded by the count of variable columns and the most columns
    int usageMap;     // followed by the free-space map
    int columnsStart; // first column entry
    int columnEntry;  // size of a column entry
    int columnNumber;
    int variableIndex;
    int rowColumnNumber;
    int sortOrder;
    int flags;
    int fixedOffset;
    int size;
    int maskedHeader; // bytes of the header page masked with RC4 from 0x18
};

constexpr Format kJet4{
    .version = Version::Jet4,
    .pageSize = 4096,
    .recordCount = 12,
    .recordTotal = 16,
    .tableType = 40,
    .columnCount = 45,
    .usageMap = 55,
    .columnsStart = 63,
    .columnEntry = 25,
    .columnNumber = 5,
    .variableIndex = 7,
    .rowColumnNumber = 9,
    .sortOrder = 11,
    .flags = 15,
    .fixedOffset = 21,
    .size = 23,
    .maskedHeader = 128,
};

constexpr Format kJet3{
    .version = Version::Jet3,
    .pageSize = 2048,
    .recordCount = 8,
    .recordTotal = 12,
    .tableType = 20,
    .columnCount = 25,
    .usageMap = 35,
    .columnsStart = 43,
    .columnEntry = 18,
    .columnNumber = 1,
    .variableIndex = 3,
    .rowColumnNumber = 5,
    .sortOrder = 7,
    .flags = 13,
    .fixedOffset = 14,
    .size = 16,
    .maskedHeader = 126,
};

const Format& formatOf(Version version)
{
    return version == Version::Jet3 ? kJet3 : kJet4;
}

constexpr int kMapSize = 64; // one usage map record
constexpr int kMapPages = (kMapSize - 5) * 8;
constexpr int kCatalogPage = 2;
constexpr int kMapPage = 3;
constexpr quint32 kInline = 0x80000000u; // long value stored inside its record

void put16(QByteArray& page, int offset, quint32 value)
{
    page[offset] = char(value & 0xff);
    page[offset + 1] = char((value >> 8) & 0xff);
}

void put32(QByteArray& page, int offset, quint32 value)
{
    put16(page, offset, value & 0xffff);
    put16(page, offset + 2, value >> 16);
}

void append16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}

void append32(QByteArray& out, quint32 value)
{
    append16(out, value & 0xffff);
    append16(out, value >> 16);
}

QByteArray utf16le(const QString& text)
{
    QByteArray out;
    for (QChar c : text)
        append16(out, c.unicode());
    return out;
}

// Jet 4 "unicode compression": after the marker FF FE, a zero byte switches between one
// byte per character (high byte 0) and two. A character whose low byte is 0 would read
// as a switch, so such texts are stored plain, as Access does.
QByteArray jetText(const QString& text)
{
    QByteArray packed("\xff\xfe", 2);
    bool narrow = true;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if ((u & 0xff) == 0)
            return utf16le(text);
        const bool fitsNarrow = u <= 0xff;
        if (fitsNarrow != narrow) {
            packed.append('\0');
            narrow = fitsNarrow;
        }
        if (narrow)
            packed.append(char(u));
        else
            append16(packed, u);
    }
    const QByteArray plain = utf16le(text);
    return packed.size() < plain.size() ? packed : plain;
}

// Jet 3 keeps text in the file's code page: a byte array is stored as it is, a string as
// Latin-1.
QByteArray textBytes(const Format& format, const QVariant& value)
{
    if (format.version == Version::Jet4)
        return jetText(value.toString());
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toLatin1();
}

struct ColumnInfo {
    int type = 0;
    bool fixed = false;
    int size = 0; // bytes of a fixed column, or the most bytes of a text
};

ColumnInfo info(const Format& format, Type type)
{
    switch (type) {
    case Type::Text:
        return {0x0a, false, format.version == Version::Jet4 ? 510 : 255};
    case Type::Long:
        return {0x04, true, 4};
    case Type::Integer:
        return {0x03, true, 2};
    case Type::Memo:
        return {0x0c, false, 0};
    case Type::Ole:
        return {0x0b, false, 0};
    }
    return {};
}

QByteArray longValue(const QByteArray& bytes)
{
    QByteArray out;
    append32(out, quint32(bytes.size()) | kInline);
    append32(out, 0);
    append32(out, 0);
    return out + bytes;
}

QByteArray encode(const Format& format, const Column& column, const QVariant& value)
{
    switch (column.type) {
    case Type::Text: {
        if (value.toString().size() > 255)
            throw std::invalid_argument("text longer than 255 characters");
        return textBytes(format, value);
    }
    case Type::Memo:
        return longValue(textBytes(format, value));
    case Type::Ole:
        return longValue(value.toByteArray());
    case Type::Long: {
        QByteArray out;
        append32(out, quint32(qint32(value.toLongLong())));
        return out;
    }
    case Type::Integer: {
        QByteArray out;
        append16(out, quint16(qint16(value.toInt())));
        return out;
    }
    }
    return {};
}

// A record: column count, fixed columns, variable columns, the end of data, the offsets of
// the variable columns last to first, their count, and the not-null mask by column number.
// Jet 3 keeps counts and offsets in single bytes (records over 256 bytes would need its
// jump table, which the writer does not make), Jet 4 in two.
QByteArray packRecord(const Format& format, const Table& table, const QVariantList& values)
{
    const int count = int(table.columns.size());
    if (values.size() != count)
        throw std::invalid_argument("record with the wrong number of values");
    const bool jet3 = format.version == Version::Jet3;
    auto appendNumber = [jet3](QByteArray& out, quint32 value) {
        if (jet3)
            out.append(char(value & 0xff));
        else
            append16(out, value);
    };
    QByteArray record;
    appendNumber(record, quint32(count));
    QByteArray mask((count + 7) / 8, '\0');
    for (int i = 0; i < count; ++i) {
        if (!values[i].isNull())
            mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
        const ColumnInfo column = info(format, table.columns[i].type);
        if (!column.fixed)
            continue;
        record += values[i].isNull() ? QByteArray(column.size, '\0')
                                     : encode(format, table.columns[i], values[i]);
    }
    std::vector<quint32> offsets;
    for (int i = 0; i < count; ++i) {
        if (info(format, table.columns[i].type).fixed)
            continue;
        offsets.push_back(quint32(record.size()));
        if (!values[i].isNull())
            record += encode(format, table.columns[i], values[i]);
    }
    appendNumber(record, quint32(record.size()));
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
        appendNumber(record, *it);
    appendNumber(record, quint32(offsets.size()));
    record += mask;
    if (jet3 && record.size() > 256)
        throw std::invalid_argument("Jet 3 record longer than 256 bytes");
    return record;
}

// A page of records stored from the page's end downwards, with their start offsets after
// the header.
class RecordPage {
public:
    RecordPage(const Format& format, quint32 owner)
        : m_page(format.pageSize, '\0')
        , m_header(format.recordCount + 2)
        , m_end(format.pageSize)
    {
        m_page[0] = 0x01;
        m_page[1] = 0x01;
        put32(m_page, 4, owner);
        update();
    }

    bool fits(qsizetype size) const { return m_end - size >= m_header + 2 * (m_count + 1); }

    int add(const QByteArray& record)
    {
        if (!fits(record.size()))
            throw std::invalid_argument("record larger than a page");
        m_end -= int(record.size());
        m_page.replace(m_end, record.size(), record);
        put16(m_page, m_header + 2 * m_count, quint32(m_end));
        ++m_count;
        update();
        return m_count - 1;
    }

    const QByteArray& bytes() const { return m_page; }

private:
    void update()
    {
        put16(m_page, m_header - 2, quint32(m_count));
        put16(m_page, 2, quint32(m_end - m_header - 2 * m_count));
    }

    QByteArray m_page;
    int m_header;
    int m_end;
    int m_count = 0;
};

std::vector<QByteArray> dataPages(const Format& format, const Table& table, quint32 definitionPage)
{
    std::vector<QByteArray> pages;
    std::optional<RecordPage> page;
    for (const QVariantList& values : table.rows) {
        const QByteArray record = packRecord(format, table, values);
        if (!page || !page->fits(record.size())) {
            if (page)
                pages.push_back(page->bytes());
            page.emplace(format, definitionPage);
        }
        page->add(record);
    }
    if (page)
        pages.push_back(page->bytes());
    return pages;
}

QByteArray usageMap(quint32 firstPage, quint32 pageCount)
{
    if (pageCount > quint32(kMapPages))
        throw std::invalid_argument("table with more data pages than one usage map covers");
    QByteArray map(kMapSize, '\0');
    put32(map, 1, pageCount ? firstPage : 0);
    for (quint32 i = 0; i < pageCount; ++i)
        map[5 + i / 8] = char(map[5 + i / 8] | (1 << (i % 8)));
    return map;
}

QByteArray definitionPage(const Format& format, const Table& table, bool system, quint32 usage,
                          quint32 freeSpace)
{
    const bool jet3 = format.version == Version::Jet3;
    QByteArray page(format.pageSize, '\0');
    page[0] = 0x02;
    page[1] = 0x01;
    const int count = int(table.columns.size());
    int varCount = 0;
    for (const Column& c : table.columns)
        varCount += info(format, c.type).fixed ? 0 : 1;
    put32(page, format.recordTotal, quint32(table.rows.size()));
    page[format.tableType] = system ? 0x53 : 0x4e;
    put16(page, format.columnCount - 4, quint32(count));
    put16(page, format.columnCount - 2, quint32(varCount));
    put16(page, format.columnCount, quint32(count));
    put32(page, format.usageMap, usage);
    put32(page, format.usageMap + 4, freeSpace);

    int pos = format.columnsStart;
    int fixedOffset = 0;
    int varIndex = 0;
    for (int i = 0; i < count; ++i, pos += format.columnEntry) {
        const ColumnInfo column = info(format, table.columns[i].type);
        page[pos] = char(column.type);
        put16(page, pos + format.columnNumber, quint32(i));
        put16(page, pos + format.variableIndex, quint32(column.fixed ? 0 : varIndex++));
        put16(page, pos + format.rowColumnNumber, quint32(i));
        if (column.type == 0x0a || column.type == 0x0c) {
            put16(page, pos + format.sortOrder, 0x0409); // general sort order
            if (!jet3)
                page[pos + format.flags + 1] = 0x01; // compressed unicode
        }
        page[pos + format.flags] = char((column.fixed ? 0x01 : 0x00) | 0x02);
        put16(page, pos + format.fixedOffset, quint32(column.fixed ? fixedOffset : 0));
        put16(page, pos + format.size, quint32(column.size));
        if (column.fixed)
            fixedOffset += column.size;
    }
    for (const Column& c : table.columns) {
        const QByteArray name = jet3 ? c.name.toLatin1() : utf16le(c.name);
        if (pos + 2 + name.size() > format.pageSize)
            throw std::invalid_argument("table definition larger than a page");
        if (jet3)
            page[pos++] = char(name.size());
        else
            put16(page, std::exchange(pos, pos + 2), quint32(name.size()));
        page.replace(pos, name.size(), name);
        pos += int(name.size());
    }
    put32(page, 8, quint32(pos));
    put16(page, 2, quint32(format.pageSize - pos));
    return page;
}

// RC4 masks part of the header page.
void rc4(const std::array<uchar, 4>& key, char* data, int length)
{
    std::array<uchar, 256> s;
    for (int i = 0; i < 256; ++i)
        s[i] = uchar(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key.size()]) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[n] = char(uchar(data[n]) ^ s[(s[i] + s[j]) & 0xff]);
    }
}

QByteArray headerPage(const Format& format, quint16 codePage)
{
    QByteArray page(format.pageSize, '\0');
    page[1] = 0x01;
    page.replace(4, 15, "Standard Jet DB");
    page[0x14] = format.version == Version::Jet3 ? 0x00 : 0x01;
    put16(page, 0x3c, codePage);
    put32(page, 0x3e, 0);                                               // no page encryption
    put16(page, format.version == Version::Jet3 ? 0x3a : 0x6e, 0x0409); // sort order
    rc4({0xc7, 0xda, 0x39, 0x6b}, page.data() + 0x18, format.maskedHeader);
    return page;
}

Table catalogTable()
{
    return {QStringLiteral("MSysObjects"),
            {{QStringLiteral("Id"), Type::Long},
             {QStringLiteral("Name"), Type::Text},
             {QStringLiteral("Type"), Type::Integer},
             {QStringLiteral("Flags"), Type::Long},
             {QStringLiteral("LvProp"), Type::Ole}},
            {},
            {}};
}
} // namespace

QByteArray build(const std::vector<Table>& tables, Layout* layout, const FileOptions& options)
{
    const Format& format = formatOf(options.version);
    // Pages: 0 header, 1 unused, 2 catalog definition, 3 usage maps, then one definition
    // page per table, then the data pages of the catalog and of each table in turn.
    const quint32 firstDefinition = kMapPage + 1;
    Table catalog = catalogTable();
    catalog.rows.push_back(
        {kCatalogPage, QStringLiteral("MSysObjects"), 1, qint64(qint32(0x80000002u)), QVariant()});
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const QVariant properties =
            tables[i].properties.isEmpty() ? QVariant() : QVariant(tables[i].properties);
        catalog.rows.push_back({qint64(firstDefinition + i), tables[i].name, 1, 0, properties});
    }

    std::vector<const Table*> all{&catalog};
    std::vector<quint32> definitions{kCatalogPage};
    for (std::size_t i = 0; i < tables.size(); ++i) {
        all.push_back(&tables[i]);
        definitions.push_back(firstDefinition + quint32(i));
    }

    quint32 nextPage = firstDefinition + quint32(tables.size());
    std::vector<std::vector<QByteArray>> data;
    RecordPage maps(format, 0);
    const int freeMap = maps.add(usageMap(0, 0));
    std::vector<TableLayout> placed;
    for (std::size_t t = 0; t < all.size(); ++t) {
        data.push_back(dataPages(format, *all[t], definitions[t]));
        TableLayout where{all[t]->name, definitions[t], nextPage, quint32(data.back().size()), 0};
        where.usageMap =
            quint32(kMapPage) << 8 | quint32(maps.add(usageMap(nextPage, where.dataPageCount)));
        nextPage += where.dataPageCount;
        placed.push_back(where);
    }

    QByteArray file = headerPage(format, options.codePage);
    file += QByteArray(format.pageSize, '\0');
    file +=
        definitionPage(format, catalog, true, placed[0].usageMap, quint32(kMapPage) << 8 | freeMap);
    file += maps.bytes();
    for (std::size_t t = 1; t < all.size(); ++t)
        file += definitionPage(format, *all[t], false, placed[t].usageMap,
                               quint32(kMapPage) << 8 | freeMap);
    for (const auto& pages : data) {
        for (const QByteArray& page : pages)
            file += page;
    }

    if (layout) {
        layout->pageSize = format.pageSize;
        layout->pageCount = quint32(file.size() / format.pageSize);
        layout->catalog = placed[0];
        layout->tables.assign(placed.begin() + 1, placed.end());
    }
    return file;
}

void write(const QString& path, const std::vector<Table>& tables, Layout* layout,
           const FileOptions& options)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        QFAIL(qPrintable(QStringLiteral("cannot write %1").arg(path)));
    const QByteArray bytes = build(tables, layout, options);
    if (file.write(bytes) != bytes.size())
        QFAIL(qPrintable(QStringLiteral("cannot write %1").arg(path)));
}

std::vector<Table> poolTables(const std::vector<fixtures::PoolRow>& pool,
                              const std::vector<fixtures::HintRow>& hints, bool memo)
{
    bool numericAnswers = true;
    for (const fixtures::PoolRow& r : pool) {
        const int type = r.answer.typeId();
        if (!r.answer.isNull() && type != QMetaType::Int && type != QMetaType::LongLong)
            numericAnswers = false;
    }
    const Type longText = memo ? Type::Memo : Type::Text;
    Table poolTable{QStringLiteral("pool"),
                    {{QStringLiteral("GNumber"), Type::Text},
                     {QStringLiteral("Question"), longText},
                     {QStringLiteral("A"), longText},
                     {QStringLiteral("B"), longText},
                     {QStringLiteral("C"), longText},
                     {QStringLiteral("D"), longText},
                     {QStringLiteral("answer"), numericAnswers ? Type::Long : Type::Text}},
                    {},
                    {}};
    for (const fixtures::PoolRow& r : pool)
        poolTable.rows.push_back({r.number, r.question, r.a, r.b, r.c, r.d, r.answer});
    Table hintTable{QStringLiteral("Hints"),
                    {{QStringLiteral("GN"), Type::Text}, {QStringLiteral("hints"), longText}},
                    {},
                    {}};
    for (const fixtures::HintRow& h : hints)
        hintTable.rows.push_back({h.number, h.hint});
    return {poolTable, hintTable};
}

} // namespace jetwriter
