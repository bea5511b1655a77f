// SPDX-License-Identifier: GPL-3.0-or-later
#include "quizrules.h"

#include "text/text.h"

#include <algorithm>
#include <cmath>

namespace quiz {

int answerOrderFromRandom(float r)
{
    const int k = int(std::floor(double(r) * 6.0 + 1.0));
    return std::clamp(k, 1, 6);
}

std::array<int, 4> answerBoxTops(int k)
{
    // Row of slots A, B, C, D (0 is the top row) for each order.
    static constexpr std::array<std::array<int, 4>, 6> rowsOfSlots = {{
        {0, 1, 2, 3},
        {3, 0, 1, 2},
        {2, 3, 0, 1},
        {1, 2, 3, 0},
        {1, 0, 3, 2},
        {2, 3, 1, 0},
    }};
    const auto& rows = rowsOfSlots.at(std::size_t(std::clamp(k, 1, 6) - 1));
    std::array<int, 4> tops{};
    for (std::size_t slot = 0; slot < tops.size(); ++slot)
        tops[slot] = kAnswerRowTops[std::size_t(rows[slot])];
    return tops;
}

Verdict judgeAnswer(const QString& answerText, int slot)
{
    const std::optional<double> answer = text::toDouble(answerText);
    if (!answer)
        return Verdict::Invalid;
    return *answer == double(slot) ? Verdict::Correct : Verdict::Wrong;
}

bool movesOnAfterCorrect(const QString& number)
{
    return text::trimSpaces(number) != QLatin1String(kStayingQuestion);
}

QString invalidAnswerMessage(const QString& number, const QString& answerText)
{
    return QStringLiteral("The stored answer of question %1 is not valid (\"%2\" is not an "
                          "answer number), so this answer cannot be checked.")
        .arg(text::trimSpaces(number), answerText);
}

std::array<QColor, 4> answerColours(const QString& answerText, bool drill)
{
    std::array<QColor, 4> colours;
    colours.fill(QColor(0, 0, 0));
    const std::optional<double> answer = drill ? text::toDouble(answerText) : std::nullopt;
    for (int slot = 1; slot <= 4; ++slot) {
        if (answer && *answer == double(slot))
            colours[std::size_t(slot - 1)] = QColor(0, 0, 255);
    }
    return colours;
}

std::optional<QChar> elementCharacter(const QString& number)
{
    if (number.isEmpty())
        return std::nullopt;
    return number.front();
}

std::optional<QString> searchNumber(const QString& typed)
{
    const QString number = text::trimSpaces(typed);
    if (number.isEmpty())
        return std::nullopt;
    return number;
}

} // namespace quiz
