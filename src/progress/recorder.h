// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace progress {

// Records answers on a thread of its own, so that a window never waits for the disk or
// for another copy of the program holding the file. start() opens the store on that
// thread; what is queued before is written once it is open.
class Recorder : public QObject {
    Q_OBJECT
public:
    explicit Recorder(QString folder, QObject* parent = nullptr);
    // Writes what is still queued, then closes the store.
    ~Recorder() override;

    const QString& folder() const { return m_folder; }

    // Starts the recording thread; connect to faultFound first, so that no fault goes unheard.
    void start();

    // Queue the record and return at once.
    void record(AnswerRecord answer);
    void record(ExamRecord exam);
    // Queues a choice to keep between runs (Store::setSetting) and returns at once.
    void keepSetting(QString name, QString value);

    // Runs `work` on the recording thread, after everything queued before, and waits for
    // it. Without a usable store the work does not run and the store's fault is returned.
    using Work = std::function<std::optional<Fault>(Store&)>;
    std::optional<Fault> withStore(const Work& work);
    // Waits until everything queued so far is written.
    void flush();

signals:
    // Something the learner should hear about; sent from the recording thread, so a window
    // receives it through its event loop.
    void faultFound(const progress::Fault& fault);

private:
    struct Task {
        const Work* work = nullptr;
        std::optional<Fault>* result = nullptr;
        bool* done = nullptr;
    };
    struct Setting {
        QString name;
        QString value;
    };
    using Job = std::variant<AnswerRecord, ExamRecord, Setting, Task>;

    void run();
    void process(std::deque<Job>& jobs);
    void writeAnswers(std::vector<AnswerRecord>& batch);
    void tell(std::optional<Fault> fault, const QString& lost);

    const QString m_folder;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_taskDone;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    // Used by the recording thread only.
    std::unique_ptr<Store> m_store;
    std::optional<Fault> m_unusable;
    std::thread m_thread;
};

} // namespace progress
