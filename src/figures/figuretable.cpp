// SPDX-License-Identifier: GPL-3.0-or-later
#include "figurecontroller.h"
#include "pool/database.h"
#include "pool/figurefile.h"
#include "text/text.h"

#include <QDir>
#include <initializer_list>

namespace figures {

namespace {

struct Group {
    std::initializer_list<const char*> numbers;
    const char* file;
    Handling handling;
};

FigureTable expand(std::initializer_list<Group> groups)
{
    FigureTable table;
    for (const Group& group : groups) {
        for (const char* number : group.numbers)
            table.push_back(
                {QString::fromLatin1(number), QString::fromLatin1(group.file), group.handling});
    }
    return table;
}

} // namespace

const FigureTable& builtinFigureTable()
{
    constexpr Handling fit = Handling::Fit;
    constexpr Handling corner = Handling::Corner;
    static const FigureTable table = expand({
        {{"E5H01", "E5H02", "E5H03", "E5H04", "E5H05", "E5H06", "E5H07", "E5H08", "E5H09", "E5H10"},
         "A5-1.bmp",
         fit},
        {{"E6B05", "E6B06"}, "A6-1.bmp", fit},
        {{"E6A07", "E6A09"}, "A6-2.bmp", corner},
        {{"E7B09", "E7B10", "E7B11"}, "A7-1.bmp", corner},
        {{"E7B12", "E7B13"}, "A7-2.bmp", corner},
        {{"E7B14", "E7B15", "E7B16"}, "A7-3.bmp", corner},
        {{"E9B02", "E9B03", "E9B04", "E9B11"}, "A9-1.bmp", corner},
        {{"E9C11", "E9C14", "E9C15"}, "A9-2.bmp", corner},
        {{"E5C05", "E5C06", "E5C07"}, "E5-1.bmp", corner},
        {{"E5C12"}, "E5-2.bmp", corner},
        {{"E6A13", "E6A14"}, "E6-1.bmp", corner},
        {{"E6C07", "E6C08", "E6C09", "E6C10", "E6C11"}, "E6-2.bmp", corner},
        {{"E6B12", "E6B15"}, "E7-1.bmp", corner},
        {{"T6A06", "T6A08", "T6B03", "T6B04"}, "N6-1.bmp", corner},
        {{"T6A04"}, "N6-2.bmp", corner},
        {{"T6B05"}, "N6-3.bmp", corner},
        {{"T7A05", "T7A06"}, "N7-1.bmp", corner},
        {{"T7A07"}, "N7-2.bmp", corner},
        {{"T7A08"}, "N7-3.bmp", corner},
        {{"T6A02"}, "T6-1.bmp", corner},
        {{"T6B06", "T6B07"}, "T6-2.bmp", corner},
        {{"T7B02", "T7B03"}, "T7-1.bmp", corner},
        {{"T7B04", "T7B05"}, "T7-2.bmp", corner},
        {{"T7B06"}, "T7-3.bmp", corner},
    });
    return table;
}

FigureTable figureTableFor(const pool::Database* database)
{
    const pool::Table* figures = database ? database->figures() : nullptr;
    if (!figures)
        return builtinFigureTable();
    const int numberColumn = figures->columnIndex(pool::schema::numberField);
    const int fileColumn = figures->columnIndex(pool::schema::figureFileField);
    const int handlingColumn = figures->columnIndex(pool::schema::figureHandlingField);
    if (numberColumn < 0 || fileColumn < 0 || handlingColumn < 0)
        return builtinFigureTable();

    const pool::Table* texts = database->figureTexts();
    const int textFileColumn = texts ? texts->columnIndex(pool::schema::figureFileField) : -1;
    const int textColumn = texts ? texts->columnIndex(pool::schema::figureTextField) : -1;
    auto descriptionOf = [&](const QString& file) {
        if (textFileColumn < 0 || textColumn < 0)
            return QString();
        const qsizetype row = texts->findFirst(textFileColumn, file);
        return row < 0 ? QString() : text::trimSpaces(texts->value(row, textColumn));
    };

    FigureTable table;
    table.reserve(std::size_t(figures->rowCount()));
    for (qsizetype row = 0; row < figures->rowCount(); ++row) {
        const QString number = text::trimSpaces(figures->value(row, numberColumn));
        // An empty number would match a question number made of spaces.
        if (number.isEmpty())
            continue;
        const QString handling = text::trimSpaces(figures->value(row, handlingColumn));
        const QString file = text::trimSpaces(figures->value(row, fileColumn));
        // Corner is the handling that never resizes the window, so it is the safe default.
        table.push_back(
            {number, file,
             handling.compare(u"fit", Qt::CaseInsensitive) == 0 ? Handling::Fit : Handling::Corner,
             descriptionOf(file)});
    }
    return table;
}

QString figureName(const FigureEntry& entry)
{
    const qsizetype slash = entry.file.lastIndexOf(u'/');
    const QString file = entry.file.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    return dot > 0 ? file.left(dot) : file;
}

std::optional<QString> figureNameProblem(const QString& file)
{
    return pool::figureFileProblem(file, QStringLiteral("the program's folder"));
}

const FigureEntry* findFigure(const FigureTable& table, const QString& number)
{
    const QString wanted = text::trimSpaces(number);
    for (const FigureEntry& entry : table) {
        if (entry.number == wanted)
            return &entry;
    }
    return nullptr;
}

} // namespace figures
