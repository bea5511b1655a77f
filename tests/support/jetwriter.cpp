#include "jetwriter.h"

#include <QFile>
#include <QTest>

#include <array>
#include <optional>
#include <stdexcept>

namespace jetwriter {

namespace {
constexpr int kDataHeader = 14;     // page type .. record count
constexpr int kColumnEntry = 25;    // one column in a table definition
constexpr int kColumnsStart = 63;   // first column entry in a table definition
constexpr int kMapSize = 64;        // one usage map record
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

struct ColumnInfo {
    int type = 0;
    bool fixed = false;
    int size = 0; // bytes of a fixed column, or the most bytes of a text
};

ColumnInfo info(Type type)
{
    switch (type) {
    case Type::Text:
        return {0x0a, false, 510};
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

QByteArray encode(const Column& column, const QVariant& value)
{
    switch (column.type) {
    case Type::Text: {
        const QString text = value.toString();
        if (text.size() > 255)
            throw std::invalid_argument("text longer than 255 characters");
        return jetText(text);
    }
    case Type::Memo:
        return longValue(jetText(value.toString()));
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
QByteArray packRecord(const Table& table, const QVariantList& values)
{
    const int count = int(table.columns.size());
    if (values.size() != count)
        throw std::invalid_argument("record with the wrong number of values");
    QByteArray record;
    append16(record, quint32(count));
    QByteArray mask((count + 7) / 8, '\0');
    for (int i = 0; i < count; ++i) {
        if (!values[i].isNull())
            mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
        const ColumnInfo column = info(table.columns[i].type);
        if (!column.fixed)
            continue;
        record += values[i].isNull() ? QByteArray(column.size, '\0')
                                     : encode(table.columns[i], values[i]);
    }
    std::vector<quint32> offsets;
    for (int i = 0; i < count; ++i) {
        if (info(table.columns[i].type).fixed)
            continue;
        offsets.push_back(quint32(record.size()));
        if (!values[i].isNull())
            record += encode(table.columns[i], values[i]);
    }
    append16(record, quint32(record.size()));
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
        append16(record, *it);
    append16(record, quint32(offsets.size()));
    return record + mask;
}

// A page of records stored from the page's end downwards, with their start offsets after
// the header.
class RecordPage {
public:
    RecordPage(int type, quint32 owner) : m_page(kPageSize, '\0')
    {
        m_page[0] = char(type);
        m_page[1] = 0x01;
        put32(m_page, 4, owner);
        update();
    }

    bool fits(qsizetype size) const { return m_end - size >= kDataHeader + 2 * (m_count + 1); }

    int add(const QByteArray& record)
    {
        if (!fits(record.size()))
            throw std::invalid_argument("record larger than a page");
        m_end -= int(record.size());
        m_page.replace(m_end, record.size(), record);
        put16(m_page, kDataHeader + 2 * m_count, quint32(m_end));
        ++m_count;
        update();
        return m_count - 1;
    }

    const QByteArray& bytes() const { return m_page; }

private:
    void update()
    {
        put16(m_page, 12, quint32(m_count));
        put16(m_page, 2, quint32(m_end - kDataHeader - 2 * m_count));
    }

    QByteArray m_page;
    int m_end = kPageSize;
    int m_count = 0;
};

std::vector<QByteArray> dataPages(const Table& table, quint32 definitionPage)
{
    std::vector<QByteArray> pages;
    std::optional<RecordPage> page;
    for (const QVariantList& values : table.rows) {
        const QByteArray record = packRecord(table, values);
        if (!page || !page->fits(record.size())) {
            if (page)
                pages.push_back(page->bytes());
            page.emplace(0x01, definitionPage);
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

QByteArray definitionPage(const Table& table, bool system, quint32 usage, quint32 freeSpace)
{
    QByteArray page(kPageSize, '\0');
    page[0] = 0x02;
    page[1] = 0x01;
    const int count = int(table.columns.size());
    int varCount = 0;
    for (const Column& c : table.columns)
        varCount += info(c.type).fixed ? 0 : 1;
    put32(page, 16, quint32(table.rows.size()));
    page[40] = system ? 0x53 : 0x4e;
    put16(page, 41, quint32(count));
    put16(page, 43, quint32(varCount));
    put16(page, 45, quint32(count));
    put32(page, 55, usage);
    put32(page, 59, freeSpace);

    int pos = kColumnsStart;
    int fixedOffset = 0;
    int varIndex = 0;
    for (int i = 0; i < count; ++i, pos += kColumnEntry) {
        const ColumnInfo column = info(table.columns[i].type);
        page[pos] = char(column.type);
        put16(page, pos + 5, quint32(i));
        put16(page, pos + 7, quint32(column.fixed ? 0 : varIndex++));
        put16(page, pos + 9, quint32(i));
        if (column.type == 0x0a || column.type == 0x0c) {
            put16(page, pos + 11, 0x0409); // general sort order
            page[pos + 16] = 0x01;         // compressed unicode
        }
        page[pos + 15] = char((column.fixed ? 0x01 : 0x00) | 0x02);
        put16(page, pos + 21, quint32(column.fixed ? fixedOffset : 0));
        put16(page, pos + 23, quint32(column.size));
        if (column.fixed)
            fixedOffset += column.size;
    }
    for (const Column& c : table.columns) {
        const QByteArray name = utf16le(c.name);
        if (pos + 2 + name.size() > kPageSize)
            throw std::invalid_argument("table definition larger than a page");
        put16(page, pos, quint32(name.size()));
        page.replace(pos + 2, name.size(), name);
        pos += 2 + int(name.size());
    }
    put32(page, 8, quint32(pos));
    put16(page, 2, quint32(kPageSize - pos));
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

QByteArray headerPage()
{
    QByteArray page(kPageSize, '\0');
    page[1] = 0x01;
    page.replace(4, 15, "Standard Jet DB");
    page[0x14] = 0x01; // Jet 4
    put16(page, 0x3c, 1252); // code page
    put32(page, 0x3e, 0);    // no page encryption
    put16(page, 0x6e, 0x0409);
    rc4({0xc7, 0xda, 0x39, 0x6b}, page.data() + 0x18, 128);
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

QByteArray build(const std::vector<Table>& tables, Layout* layout)
{
    // Pages: 0 header, 1 unused, 2 catalog definition, 3 usage maps, then one definition
    // page per table, then the data pages of the catalog and of each table in turn.
    const quint32 firstDefinition = kMapPage + 1;
    Table catalog = catalogTable();
    catalog.rows.push_back({kCatalogPage, QStringLiteral("MSysObjects"), 1,
                            qint64(qint32(0x80000002u)), QVariant()});
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const QVariant properties =
            tables[i].properties.isEmpty() ? QVariant() : QVariant(tables[i].properties);
        catalog.rows.push_back(
            {qint64(firstDefinition + i), tables[i].name, 1, 0, properties});
    }

    std::vector<const Table*> all{&catalog};
    std::vector<quint32> definitions{kCatalogPage};
    for (std::size_t i = 0; i < tables.size(); ++i) {
        all.push_back(&tables[i]);
        definitions.push_back(firstDefinition + quint32(i));
    }

    quint32 nextPage = firstDefinition + quint32(tables.size());
    std::vector<std::vector<QByteArray>> data;
    RecordPage maps(0x01, 0);
    const int freeMap = maps.add(usageMap(0, 0));
    std::vector<TableLayout> placed;
    for (std::size_t t = 0; t < all.size(); ++t) {
        data.push_back(dataPages(*all[t], definitions[t]));
        TableLayout where{all[t]->name, definitions[t], nextPage, quint32(data.back().size()), 0};
        where.usageMap = quint32(kMapPage) << 8
                         | quint32(maps.add(usageMap(nextPage, where.dataPageCount)));
        nextPage += where.dataPageCount;
        placed.push_back(where);
    }

    QByteArray file = headerPage();
    file += QByteArray(kPageSize, '\0');
    file += definitionPage(catalog, true, placed[0].usageMap, quint32(kMapPage) << 8 | freeMap);
    file += maps.bytes();
    for (std::size_t t = 1; t < all.size(); ++t)
        file += definitionPage(*all[t], false, placed[t].usageMap,
                               quint32(kMapPage) << 8 | freeMap);
    for (const auto& pages : data) {
        for (const QByteArray& page : pages)
            file += page;
    }

    if (layout) {
        layout->pageCount = quint32(file.size() / kPageSize);
        layout->catalog = placed[0];
        layout->tables.assign(placed.begin() + 1, placed.end());
    }
    return file;
}

void write(const QString& path, const std::vector<Table>& tables, Layout* layout)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        QFAIL(qPrintable(QStringLiteral("cannot write %1").arg(path)));
    const QByteArray bytes = build(tables, layout);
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
