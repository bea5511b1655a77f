// SPDX-License-Identifier: GPL-3.0-or-later
#include "records.h"

#include "progress/recorder.h"

#include <algorithm>

namespace study {

Records::Records(progress::Recorder* recorder, RunMemory& memory)
    : m_recorder(recorder)
    , m_memory(&memory)
{
    if (!m_recorder) {
        m_unusable = progress::Fault{progress::Fault::Kind::Failed, QString(),
                                     QStringLiteral("no progress file is in use")};
    }
}

QChar Records::lastClass()
{
    if (!m_unusable) {
        QString stored;
        m_unusable = m_recorder->withStore([&](progress::Store& store) {
            auto read = store.setting(kClassSetting);
            if (auto* fault = std::get_if<progress::Fault>(&read))
                return std::optional(*fault);
            stored = std::get<QString>(read);
            return std::optional<progress::Fault>();
        });
        if (!m_unusable)
            return stored.size() == 1 ? stored.front() : QChar();
    }
    return m_memory->lastClass;
}

std::vector<progress::Store::PoolAnswer> Records::answersOf(const progress::PoolKey& pool)
{
    std::vector<progress::Store::PoolAnswer> answers;
    if (!m_unusable) {
        m_unusable = m_recorder->withStore([&](progress::Store& store) {
            auto read = store.answersOf(pool);
            if (auto* fault = std::get_if<progress::Fault>(&read))
                return std::optional(*fault);
            answers = std::move(std::get<std::vector<progress::Store::PoolAnswer>>(read));
            return std::optional<progress::Fault>();
        });
        if (!m_unusable)
            return answers;
    }
    for (const progress::AnswerRecord& answer : m_memory->answers) {
        if (answer.pool == pool) {
            answers.push_back(
                {answer.question, answer.correct, answer.answeredAt.toMSecsSinceEpoch()});
        }
    }
    std::stable_sort(answers.begin(), answers.end(),
                     [](const auto& a, const auto& b) { return a.answeredAtMs < b.answeredAtMs; });
    return answers;
}

void Records::record(const progress::AnswerRecord& answer)
{
    m_memory->answers.push_back(answer);
    if (!m_unusable)
        m_recorder->record(answer);
}

void Records::rememberClass(QChar element)
{
    m_memory->lastClass = element;
    if (!m_unusable)
        m_recorder->keepSetting(kClassSetting, QString(element));
}

} // namespace study
