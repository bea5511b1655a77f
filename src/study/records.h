// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "progress/store.h"

#include <QHash>
#include <optional>
#include <vector>

namespace progress {
class Recorder;
}

namespace study {

// The name under which the progress store keeps the class last studied ("T", "G" or "E").
inline const QString kClassSetting = QStringLiteral("study.class");

// What a run keeps for study when the progress store cannot: every answer given since the
// program started, from every window, and the class last studied.
struct RunMemory {
    std::vector<progress::AnswerRecord> answers;
    QChar lastClass;
    QHash<QChar, QStringList> subelements;
};

// The name under which the progress store keeps whether the Today view opens at start ("no"
// when the learner turned it off).
inline const QString kTodaySetting = QStringLiteral("study.today");

// The name under which the progress store keeps the target retention, as a percentage ("90").
inline const QString kRetentionSetting = QStringLiteral("study.retention");

// The name under which the progress store keeps the subelements last studied of a class
// ("T1,T6"; empty for the whole class).
QString subelementsSetting(QChar element);

// Where the learning states of a study session come from, and where its answers go: the
// progress store, through the recorder that writes it, or, without a usable store, the run's
// memory. The memory takes every answer either way, so that it is complete whenever the
// store fails.
class Records {
public:
    // Without a recorder, the memory alone.
    Records(progress::Recorder* recorder, RunMemory& memory);

    // Why the store cannot be used, once a read has found out; the memory is used from then on.
    // A file that is only busy (Fault::Kind::Delayed) is not unusable: that read comes from
    // the memory, and the answers still go to the recorder.
    const std::optional<progress::Fault>& unusable() const { return m_unusable; }
    // The recorder that writes the store; null without one.
    progress::Recorder* recorder() const { return m_recorder; }

    // The class last studied; null when none was.
    QChar lastClass();
    // The answers of the pool, oldest first: those the store holds, and those of this run
    // that a failed write kept from it.
    std::vector<progress::Store::PoolAnswer> answersOf(const progress::PoolKey& pool);

    // Queued for the store and returns at once.
    void record(const progress::AnswerRecord& answer);
    void rememberClass(QChar element);
    // The subelements last chosen for the class; empty for the whole class.
    QStringList subelementsOf(QChar element);
    void rememberSubelements(QChar element, const QStringList& subelements);
    // The date of the class's exam the learner set (progress::examDateSetting); invalid when
    // none is.
    QDate examDate(QChar element);
    // The chance of recall the learner keeps questions above (kRetentionSetting), the usual
    // 90% unless chosen otherwise.
    double retention();
    void rememberRetention(double retention);
    // Whether the study window opens on its Today view when the program starts (kTodaySetting);
    // yes unless the learner turned it off.
    bool todayAtStart();
    void rememberTodayAtStart(bool show);

private:
    void readFailed(const progress::Fault& fault);
    // A setting the store keeps; nothing when the store cannot be read.
    std::optional<QString> readSetting(const QString& name);

    progress::Recorder* m_recorder;
    RunMemory* m_memory;
    std::optional<progress::Fault> m_unusable;
};

} // namespace study
