// SPDX-License-Identifier: GPL-3.0-or-later
#include "classquestions.h"

#include "pool/database.h"
#include "pool/question.h"
#include "pool/questionnumber.h"
#include "text/text.h"

#include <QSet>

namespace study {

std::vector<QChar> classesOf(const pool::Database& database)
{
    std::vector<QChar> classes;
    for (QChar element : {u'T', u'G', u'E'}) {
        if (database.holdsClass(element))
            classes.push_back(element);
    }
    return classes;
}

QString hintOf(const pool::Database& database, const QString& number)
{
    const pool::Table& hints = database.hints();
    const int numberColumn = hints.columnIndex(pool::schema::hintNumberField);
    const int textColumn = hints.columnIndex(pool::schema::hintTextField);
    if (numberColumn < 0 || textColumn < 0)
        return {};
    qsizetype row = hints.findFirst(numberColumn, number);
    if (row < 0 && text::trimSpaces(number) != number)
        row = hints.findFirst(numberColumn, text::trimSpaces(number));
    return row < 0 ? QString() : hints.value(row, textColumn).trimmed();
}

} // namespace study
