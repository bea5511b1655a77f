// SPDX-License-Identifier: GPL-3.0-or-later
#include "questionnumber.h"

#include "text/text.h"

namespace pool {

namespace {
bool isElementLetter(QChar c)
{
    return c == u'G' || c == u'A' || c == u'E' || c == u'N' || c == u'T';
}
} // namespace

const QStringList& TopicTable()
{
    static const QStringList names = {
        QStringLiteral("RF Safety"),
        QStringLiteral("Commission's Rules"),
        QStringLiteral("Operating Procedures"),
        QStringLiteral("Radio Wave Propagation"),
        QStringLiteral("Amateur Radio Practices"),
        QStringLiteral("Electrical Principles"),
        QStringLiteral("Circuit Components"),
        QStringLiteral("Practical Circuits"),
        QStringLiteral("Signals And Emissions"),
        QStringLiteral("Antennas And Feed Lines"),
    };
    return names;
}

int topicDigit(const QString& topicName)
{
    return int(TopicTable().indexOf(topicName));
}

bool elementHasSubelement(QChar element, int digit)
{
    if (!isElementLetter(element) || digit < 0 || digit > 9)
        return false;
    return digit != 0 || element == u'G' || element == u'T' || element == u'E';
}

std::optional<QString> TopicOfQuestion(const QString& number)
{
    const QString prefix = text::trimSpaces(number).left(2);
    if (prefix.size() != 2)
        return std::nullopt;
    const QChar digitChar = prefix.at(1);
    if (digitChar < u'0' || digitChar > u'9')
        return std::nullopt;
    const int digit = digitChar.unicode() - u'0';
    if (!elementHasSubelement(prefix.at(0), digit))
        return std::nullopt;
    return TopicTable().at(digit);
}

FirstQuestion FirstQuestionOfTopic(const QString& topic, std::optional<QChar> element)
{
    if (!element || !isElementLetter(*element))
        return {};
    const int digit = topicDigit(topic);
    if (!elementHasSubelement(*element, digit))
        return {.failed = true, .number = {}};
    return {.failed = false,
            .number = QString(*element) + QChar(u'0' + digit) + QStringLiteral("A01")};
}

QChar elementOf(const QString& number)
{
    const QString trimmed = text::trimSpaces(number);
    return trimmed.isEmpty() ? QChar() : trimmed.front();
}

QString subelementOf(const QString& number)
{
    const QString trimmed = text::trimSpaces(number);
    if (trimmed.size() < 2 || !trimmed.at(0).isLetter() || !trimmed.at(1).isDigit())
        return {};
    return trimmed.left(2);
}

QString groupOf(const QString& number)
{
    return text::trimSpaces(number).left(3);
}

bool isGroup(QStringView text)
{
    const auto capital = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    return text.size() == 3 && capital(text[0]) && text[1] >= u'0' && text[1] <= u'9' &&
           capital(text[2]);
}

int subelementRank(QChar digit)
{
    if (digit == u'0')
        return 10;
    if (digit >= u'1' && digit <= u'9')
        return digit.unicode() - u'0';
    return 11 + digit.unicode();
}

bool officialOrderBefore(const QString& a, const QString& b)
{
    if (a.size() < 2 || b.size() < 2)
        return a < b;
    const int elementA = elementRank(a.at(0));
    const int elementB = elementRank(b.at(0));
    if (elementA != elementB)
        return elementA < elementB;
    const int rankA = subelementRank(a.at(1));
    const int rankB = subelementRank(b.at(1));
    if (rankA != rankB)
        return rankA < rankB;
    return a < b;
}

QString elementName(QChar element)
{
    switch (element.unicode()) {
    case u'T':
        return QStringLiteral("Technician");
    case u'G':
        return QStringLiteral("General");
    case u'E':
        return QStringLiteral("Extra");
    default:
        return {};
    }
}

int elementRank(QChar element)
{
    switch (element.unicode()) {
    case u'T':
        return 0;
    case u'G':
        return 1;
    case u'E':
        return 2;
    default:
        return 3 + element.unicode();
    }
}

int passMark(int questionCount)
{
    // Whole numbers only: 74% of n, rounded up.
    return (74 * questionCount + 99) / 100;
}

} // namespace pool
