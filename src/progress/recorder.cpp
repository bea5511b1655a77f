// SPDX-License-Identifier: GPL-3.0-or-later
#include "recorder.h"

namespace progress {

Recorder::Recorder(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
{
}

void Recorder::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

Recorder::~Recorder()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void Recorder::record(AnswerRecord answer)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.emplace_back(std::move(answer));
    }
    m_wake.notify_one();
}

void Recorder::record(ExamRecord exam)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.emplace_back(std::move(exam));
    }
    m_wake.notify_one();
}

void Recorder::keepSetting(QString name, QString value)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.emplace_back(Setting{std::move(name), std::move(value)});
    }
    m_wake.notify_one();
}

std::optional<Fault> Recorder::withStore(const Work& work)
{
    start();
    std::optional<Fault> result;
    bool done = false;
    std::unique_lock lock(m_mutex);
    m_jobs.emplace_back(Task{&work, &result, &done});
    m_wake.notify_one();
    m_taskDone.wait(lock, [&] { return done; });
    return result;
}

void Recorder::flush()
{
    withStore([](Store&) { return std::optional<Fault>(); });
}

void Recorder::run()
{
    Store::OpenResult opened = Store::open(m_folder);
    if (auto* fault = std::get_if<Fault>(&opened)) {
        m_unusable = *fault;
        emit faultFound(*fault);
    } else {
        Store::Opened& store = std::get<Store::Opened>(opened);
        m_store = std::move(store.store);
        if (store.notice)
            emit faultFound(*store.notice);
    }

    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty() && m_stopping)
            break;
        std::deque<Job> jobs;
        jobs.swap(m_jobs);
        lock.unlock();
        process(jobs);
        lock.lock();
    }
    m_store.reset();
}

void Recorder::process(std::deque<Job>& jobs)
{
    // Answers queued one after another go into one transaction.
    std::vector<AnswerRecord> batch;
    for (Job& job : jobs) {
        if (auto* answer = std::get_if<AnswerRecord>(&job)) {
            batch.push_back(std::move(*answer));
            continue;
        }
        writeAnswers(batch);
        if (auto* exam = std::get_if<ExamRecord>(&job)) {
            if (m_store)
                tell(m_store->addExam(*exam), QStringLiteral("The exam was not recorded"));
            continue;
        }
        if (auto* setting = std::get_if<Setting>(&job)) {
            if (m_store)
                tell(m_store->setSetting(setting->name, setting->value),
                     QStringLiteral("A choice was not kept"));
            continue;
        }
        const Task task = std::get<Task>(job);
        std::optional<Fault> result = m_store ? (*task.work)(*m_store) : m_unusable;
        {
            std::lock_guard lock(m_mutex);
            *task.result = std::move(result);
            *task.done = true;
        }
        m_taskDone.notify_all();
    }
    writeAnswers(batch);
}

void Recorder::writeAnswers(std::vector<AnswerRecord>& batch)
{
    // Without a store the learner has been told once already, when it failed to open.
    if (!batch.empty() && m_store) {
        tell(m_store->addAnswers(batch),
             QStringLiteral("%1 answers were not recorded").arg(batch.size()));
    }
    batch.clear();
}

void Recorder::tell(std::optional<Fault> fault, const QString& lost)
{
    if (!fault)
        return;
    fault->detail = QStringLiteral("%1 (%2)").arg(lost, fault->detail);
    emit faultFound(*fault);
}

} // namespace progress
