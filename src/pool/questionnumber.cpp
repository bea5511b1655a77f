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

} // namespace pool
