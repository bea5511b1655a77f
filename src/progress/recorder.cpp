// SPDX-License-Identifier: GPL-3.0-or-later
#include "recorder.h"

#include "setaside.h"
#include "syncwatch.h"
#include "text/text.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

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
    if (m_watchThread) {
        m_watchThread->quit();
        m_watchThread->wait();
    }
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void Recorder::queue(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void Recorder::record(AnswerRecord answer)
{
    queue(std::move(answer));
}

void Recorder::record(ExamRecord exam)
{
    queue(std::move(exam));
}

void Recorder::keepSetting(QString name, QString value)
{
    queue(Setting{std::move(name), std::move(value)});
}

std::optional<Fault> Recorder::withStore(const Work& work)
{
    return runOnStore(work, false);
}

std::optional<Fault> Recorder::runOnStore(const Work& work, bool shareFirst)
{
    start();
    std::optional<Fault> result;
    bool done = false;
    std::unique_lock lock(m_mutex);
    m_jobs.emplace_back(Task{&work, &result, &done, shareFirst});
    m_wake.notify_one();
    m_taskDone.wait(lock, [&] { return done; });
    return result;
}

void Recorder::runInBackground(std::function<void()> work)
{
    start();
    queue(Background{std::move(work)});
}

void Recorder::flush()
{
    runOnStore([](Store&) { return std::optional<Fault>(); }, true);
}

void Recorder::run()
{
    openStore();
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto ready = [this] { return m_stopping || !m_jobs.empty(); };
        // The next moment something is due without a job: a retry, or a share.
        std::optional<Clock::time_point> wakeAt;
        if (m_delay)
            wakeAt = m_retryAt;
        else if (m_shareDue)
            wakeAt = m_shareAt;
        if (wakeAt)
            m_wake.wait_until(lock, Clock::now() + (*wakeAt - m_now()), ready);
        else
            m_wake.wait(lock, ready);
        std::deque<Job> jobs;
        jobs.swap(m_jobs);
        const bool stopping = m_stopping;
        lock.unlock();
        process(jobs);
        if (stopping && m_delay) {
            // The last try before the program ends waits for a lock as long as any copy does.
            m_busyTimeoutMs = kDefaultBusyTimeoutMs;
            if (m_store)
                m_store->setBusyTimeout(m_busyTimeoutMs);
            writeWaiting();
        } else if (retryIsDue()) {
            writeWaiting();
        }
        // What was written reaches the sync folder a moment after the first write not yet
        // shared, so that answers given in a row go in one append; at once as the program ends.
        if (m_shareDue && !m_delay && (stopping || m_now() >= m_shareAt))
            shareWithSyncFolder();
        lock.lock();
        if (stopping && m_jobs.empty())
            break;
    }
    m_store.reset();
}

void Recorder::process(std::deque<Job>& jobs)
{
    for (Job& job : jobs) {
        if (const auto* task = std::get_if<Task>(&job)) {
            // The work comes after what was queued before it. While the file refuses, that
            // waits for its next try: the work, a window's read, runs at once. A window's
            // read does not wait for the sync folder either, which is given the writes after
            // the batch; a flush waits for it.
            if (retryIsDue())
                writeWaiting();
            if (task->shareFirst && m_shareDue && !m_delay)
                shareWithSyncFolder();
            runTask(*task);
        } else if (auto* answer = std::get_if<AnswerRecord>(&job)) {
            keep(std::move(*answer));
        } else if (auto* exam = std::get_if<ExamRecord>(&job)) {
            keep(std::move(*exam));
        } else if (auto* background = std::get_if<Background>(&job)) {
            if (retryIsDue())
                writeWaiting();
            background->work();
        } else if (const auto* sync = std::get_if<SyncJob>(&job)) {
            if (retryIsDue())
                writeWaiting();
            runSync(*sync);
        } else {
            keep(std::move(std::get<Setting>(job)));
        }
    }
}

void Recorder::keep(Write write)
{
    // Without a usable store the learner has been told once already, when it failed to open.
    if (m_unusable)
        return;
    // A healthy store writes a long queue in parts; only a file that refuses fills the memory.
    if (m_waiting.size() >= m_maxWaiting && retryIsDue())
        writeWaiting();
    if (m_waiting.size() >= m_maxWaiting) {
        if (!m_overflowTold) {
            m_overflowTold = true;
            tell({Fault::Kind::Failed, QDir(m_folder).filePath(kProgressFileName),
                  QStringLiteral("%1 records already wait for the file to take them")
                      .arg(m_waiting.size())},
                 QStringLiteral("Answers given from now on are not recorded"));
        }
        return;
    }
    m_waiting.push_back(std::move(write));
}

void Recorder::runTask(const Task& task)
{
    std::optional<Fault> result;
    if (m_store)
        result = (*task.work)(*m_store);
    else
        result = m_unusable ? m_unusable : m_delay;
    {
        std::lock_guard lock(m_mutex);
        *task.result = std::move(result);
        *task.done = true;
    }
    m_taskDone.notify_all();
}

bool Recorder::openStore()
{
    if (m_store)
        return true;
    if (m_unusable)
        return false;
    Store::OpenResult opened = Store::open(m_folder, m_busyTimeoutMs);
    if (auto* fault = std::get_if<Fault>(&opened)) {
        if (fault->kind == Fault::Kind::Delayed) {
            postpone(*fault);
            return false;
        }
        m_unusable = *fault;
        m_waiting.clear();
        m_delay.reset();
        tell(*fault);
        return false;
    }
    Store::Opened& store = std::get<Store::Opened>(opened);
    m_store = std::move(store.store);
    if (store.notice)
        emit faultFound(*store.notice);
    // Opening writes the file's format number.
    wrote();
    startSync();
    // What an earlier run recorded and could not share goes now.
    m_shareDue = m_sync.has_value();
    m_shareAt = m_now();
    for (const SetAsideFile& file : setAsideFilesWithNews(*m_store, m_folder))
        emit setAsideFound(file.path, file.movedAt, file.counts.answersNew, file.counts.examsNew);
    return true;
}

void Recorder::writeWaiting()
{
    if (!openStore())
        return;
    while (!m_waiting.empty()) {
        std::optional<Fault> fault;
        std::size_t written = 1;
        QString lost;
        if (std::holds_alternative<AnswerRecord>(m_waiting.front())) {
            // Answers queued one after another go into one transaction.
            std::vector<AnswerRecord> batch;
            for (const Write& write : m_waiting) {
                const auto* answer = std::get_if<AnswerRecord>(&write);
                if (!answer)
                    break;
                batch.push_back(*answer);
            }
            written = batch.size();
            fault = m_store->addAnswers(batch);
            lost = QStringLiteral("%1 not recorded")
                       .arg(text::counted(qint64(batch.size()), u"answer was", u"answers were"));
        } else if (const auto* exam = std::get_if<ExamRecord>(&m_waiting.front())) {
            fault = m_store->addExam(*exam);
            lost = QStringLiteral("The exam was not recorded");
        } else {
            const auto& setting = std::get<Setting>(m_waiting.front());
            fault = m_store->setSetting(setting.name, setting.value);
            lost = QStringLiteral("A choice was not kept");
        }
        if (fault && fault->kind == Fault::Kind::Delayed) {
            postpone(*fault);
            return;
        }
        const bool shared = !std::holds_alternative<Setting>(m_waiting.front());
        m_waiting.erase(m_waiting.begin(), m_waiting.begin() + std::ptrdiff_t(written));
        if (fault) {
            tell(*fault, lost);
        } else {
            wrote();
            // Answers and exams go to the sync folder; settings stay on this computer.
            if (shared && m_sync && !m_shareDue) {
                m_shareDue = true;
                m_shareAt = m_now() + kShareAfter;
            }
        }
    }
}

bool Recorder::retryIsDue() const
{
    return !m_delay || m_now() >= m_retryAt;
}

void Recorder::postpone(const Fault& fault)
{
    m_retryPause = m_delay ? std::min(m_retryPause * 2, kLastRetry) : kFirstRetry;
    m_delay = fault;
    m_retryAt = m_now() + m_retryPause;
    if (!m_delayTold) {
        m_delayTold = true;
        tell(fault);
    }
}

void Recorder::wrote()
{
    m_delay.reset();
    m_delayTold = false;
    m_overflowTold = false;
    if (m_faultSinceWrite) {
        m_faultSinceWrite = false;
        emit writingResumed();
    }
}

void Recorder::tell(Fault fault, const QString& lost)
{
    if (!lost.isEmpty())
        fault.detail = QStringLiteral("%1 (%2)").arg(lost, fault.detail);
    m_faultSinceWrite = true;
    emit faultFound(fault);
}

void Recorder::setSyncFolder(QString folder)
{
    {
        std::lock_guard lock(m_mutex);
        m_syncFolderName = folder;
    }
    watch(folder);
    start();
    queue(SyncJob{std::move(folder)});
}

QString Recorder::syncFolder() const
{
    std::lock_guard lock(m_mutex);
    return m_syncFolderName;
}

void Recorder::readSyncFolder()
{
    queue(SyncJob{});
}

void Recorder::startSync()
{
    const std::variant<QString, Fault> folder = m_store->setting(QStringLiteral("sync.folder"));
    if (!std::holds_alternative<QString>(folder) || std::get<QString>(folder).isEmpty())
        return;
    useSyncFolder(std::get<QString>(folder));
    {
        std::lock_guard lock(m_mutex);
        m_syncFolderName = m_sync ? m_sync->folder() : QString();
    }
    if (m_sync) {
        gatherSyncFolder();
        shareWithSyncFolder();
        // The watch is the recorder's own thread's to set up.
        QMetaObject::invokeMethod(
            this, [this, name = m_sync->folder()] { watch(name); }, Qt::QueuedConnection);
    }
}

void Recorder::useSyncFolder(const QString& folder)
{
    m_sync.reset();
    m_syncTroubleTold = false;
    m_refusalsTold.clear();
    if (folder.isEmpty())
        return;
    const std::variant<QString, Fault> computer = m_store->computer();
    if (!std::holds_alternative<QString>(computer) || std::get<QString>(computer).isEmpty())
        return;
    m_sync.emplace(folder, std::get<QString>(computer));
    std::lock_guard lock(m_mutex);
    m_ownSyncFile = m_sync->ownFileName();
}

void Recorder::runSync(const SyncJob& job)
{
    if (!m_store)
        return;
    if (job.folder) {
        if (std::optional<Fault> fault =
                m_store->setSetting(QStringLiteral("sync.folder"), *job.folder)) {
            tell(*fault, QStringLiteral("The sync folder was not kept"));
            return;
        }
        // The new folder is given everything this computer holds.
        if (std::optional<Fault> fault = m_store->markNothingInSyncFolder())
            tell(*fault);
        useSyncFolder(*job.folder);
        if (!m_sync)
            return;
        // Shared before the others' files are read, so that this computer's new file holds
        // what it recorded, not copies of theirs.
        shareWithSyncFolder();
        gatherSyncFolder();
        return;
    }
    if (m_sync)
        gatherSyncFolder();
}

void Recorder::shareWithSyncFolder()
{
    m_shareDue = false;
    if (!m_sync || !m_store)
        return;
    if (const std::optional<QString> failure = m_sync->share(*m_store)) {
        tellSyncTrouble(failure.value());
        return;
    }
    if (m_syncTroubleTold) {
        // The folder is back: the watch it lost when it went is set again, and what came
        // meanwhile is read.
        m_syncTroubleTold = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                watchFiles();
                readSyncFolder();
            },
            Qt::QueuedConnection);
    }
}

void Recorder::gatherSyncFolder()
{
    if (!m_sync || !m_store)
        return;
    const std::variant<SyncFolder::Gathered, QString> read =
        m_sync->gather(*m_store, RecordLimits::at(QDateTime::currentMSecsSinceEpoch()));
    if (const auto* failure = std::get_if<QString>(&read)) {
        tellSyncTrouble(*failure);
        return;
    }
    const SyncFolder::Gathered& gathered = std::get<SyncFolder::Gathered>(read);
    // A file that cannot be read stays so until another computer replaces it: told once a run.
    QStringList news;
    for (const QString& refusal : gathered.refused) {
        if (m_refusalsTold.insert(refusal).second)
            news.append(refusal);
    }
    if (!news.isEmpty()) {
        emit syncTrouble(QStringLiteral("Vorpella cannot read some files of the sync folder "
                                        "\"%1\"; the others are read as usual.\n\n%2")
                             .arg(m_sync->folder(), text::firstLines(news, 8).join(u'\n')));
    }
    if (gathered.counts.answersNew > 0 || gathered.counts.examsNew > 0)
        emit syncRecordsAdded(gathered.counts.answersNew, gathered.counts.examsNew);
}

void Recorder::tellSyncTrouble(const QString& message)
{
    if (m_syncTroubleTold)
        return;
    m_syncTroubleTold = true;
    emit syncTrouble(QStringLiteral("Vorpella cannot share your progress through the sync folder "
                                    "\"%1\": %2. Your answers are recorded on this computer and "
                                    "shared once the folder can be used again.")
                         .arg(m_sync ? m_sync->folder() : QString(), message));
}

void Recorder::watch(const QString& folder)
{
    if (!m_syncWatch) {
        m_watchThread = new QThread(this);
        m_watchThread->setObjectName(QStringLiteral("sync folder watch"));
        m_syncWatch = new SyncWatch(int(kSyncSettle.count()));
        m_syncWatch->moveToThread(m_watchThread);
        connect(m_watchThread, &QThread::finished, m_syncWatch, &QObject::deleteLater);
        // Reading is queued for the recording thread, from whichever thread.
        connect(m_syncWatch, &SyncWatch::settled, this, &Recorder::readSyncFolder,
                Qt::DirectConnection);
        m_watchThread->start();
    }
    QString ownFile;
    {
        std::lock_guard lock(m_mutex);
        ownFile = m_ownSyncFile;
    }
    QMetaObject::invokeMethod(
        m_syncWatch, [watch = m_syncWatch, folder, ownFile] { watch->watch(folder, ownFile); },
        Qt::QueuedConnection);
}

void Recorder::watchFiles()
{
    if (m_syncWatch)
        QMetaObject::invokeMethod(m_syncWatch, &SyncWatch::watchFiles, Qt::QueuedConnection);
}

} // namespace progress
