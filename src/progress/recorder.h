// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store.h"
#include "syncfolder.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

class QThread;

namespace progress {

class SyncWatch;

// Records answers on a thread of its own, so that a window never waits for the disk or
// for another copy of the program holding the file. start() opens the store on that
// thread; what is queued before is written once it is open.
//
// While the file cannot take a write (another program holds its lock, the disk is full),
// what was to be written waits in memory, up to a bound, and the thread tries again after a
// pause that grows from half a second to five; the learner hears of it once, and again only
// after the file has taken a write in between.
//
// With a sync folder (syncfolder.h), the thread appends what it wrote to this computer's file
// there, and reads the other computers' files when the store opens and whenever the folder
// changes (watched on a thread of its own, and read a moment after the last change).
class Recorder : public QObject {
    Q_OBJECT
public:
    // The records (answers, exams, choices) that may wait in memory: months of study.
    static constexpr std::size_t kDefaultMaxWaiting = 100000;
    // How long a call on the store waits for another program's lock before the records wait
    // in memory: short, as a window's read may wait behind it.
    static constexpr int kBusyTimeoutMs = 250;
    static constexpr std::chrono::milliseconds kFirstRetry{500};
    static constexpr std::chrono::milliseconds kLastRetry{5000};

    explicit Recorder(QString folder, QObject* parent = nullptr);
    // Writes what is still queued or waiting, giving another program's lock a few seconds
    // to end, then closes the store.
    ~Recorder() override;

    const QString& folder() const { return m_folder; }
    // How many records may wait in memory; set before start().
    void setMaxWaiting(std::size_t records) { m_maxWaiting = records; }

    // Starts the recording thread; connect to faultFound first, so that no fault goes unheard.
    void start();

    // Queue the record and return at once.
    void record(AnswerRecord answer);
    void record(ExamRecord exam);
    // Queues a choice to keep between runs (Store::setSetting) and returns at once.
    void keepSetting(QString name, QString value);

    // Runs `work` on the recording thread and waits for it. What was queued before is
    // written first; while the file refuses writes it waits in memory for the next try
    // instead, and the work runs at once. Without a usable store the work does not run and
    // the store's fault is returned (kind Delayed while the store waits to be opened).
    using Work = std::function<std::optional<Fault>(Store&)>;
    std::optional<Fault> withStore(const Work& work);
    // Waits until everything queued so far is written (and shared through the sync folder),
    // or waits in memory for the file.
    void flush();
    // Runs `work` on the recording thread when it comes to it, and returns at once: long
    // computations (fitting the learner model) that no window should wait for.
    void runInBackground(std::function<void()> work);

    // How long the folder stays still after a change before it is read.
    static constexpr std::chrono::milliseconds kSyncSettle{500};
    // How long after a write the sync folder is given it: answers given in a row go in one
    // append, and each is in the folder within seconds.
    static constexpr std::chrono::milliseconds kShareAfter{2000};
    // The clock the recorder's pauses are counted on; a test sets one it moves. Set before
    // start().
    using Clock = std::chrono::steady_clock;
    void setClock(std::function<Clock::time_point()> now) { m_now = std::move(now); }
    // Shares progress through the folder from now on, keeping the choice in the store
    // ("sync.folder"); the empty text stops sharing. Its files are read at once.
    void setSyncFolder(QString folder);
    // The sync folder in use: as set, or as the store keeps it once open; empty for none.
    QString syncFolder() const;
    // Reads the other computers' files of the sync folder now (as a change of the folder
    // does), after what was queued before.
    void readSyncFolder();

signals:
    // Something the learner should hear about; sent from the recording thread, so a window
    // receives it through its event loop.
    void faultFound(const progress::Fault& fault);
    // The file took a write again after a fault was found: a fault from now on is news.
    void writingResumed();
    // The sync folder cannot be used, or one of its files cannot be read: said once, and
    // again only after the folder has worked in between. Recording goes on in the store.
    void syncTrouble(const QString& message);
    // A read of the sync folder added records to the store.
    void syncRecordsAdded(qint64 answers, qint64 exams);
    // A progress file moved aside holds records that the store lacks (setaside.h): the
    // learner may bring them back (progress::bringBack through withStore) or leave them
    // (progress::markOffered). Sent once the store is open.
    void setAsideFound(const QString& path, const QDateTime& movedAt, qint64 answers, qint64 exams);

private:
    struct Task {
        const Work* work = nullptr;
        std::optional<Fault>* result = nullptr;
        bool* done = nullptr;
        // Whether the sync folder is given what was written before the work runs.
        bool shareFirst = false;
    };
    struct Setting {
        QString name;
        QString value;
    };
    struct SyncJob {
        // Set: the new folder (empty: none); otherwise a read of the folder in use.
        std::optional<QString> folder;
    };
    using Write = std::variant<AnswerRecord, ExamRecord, Setting>;
    // Work that needs no answer back, run after what was queued before it.
    struct Background {
        std::function<void()> work;
    };
    using Job = std::variant<AnswerRecord, ExamRecord, Setting, Task, SyncJob, Background>;

    void queue(Job job);
    void run();
    void process(std::deque<Job>& jobs);
    void keep(Write write);
    void runTask(const Task& task);
    // Opens the store when it is not open yet; whether it is open now.
    bool openStore();
    // Writes what waits, in order, until all is written or the file refuses.
    void writeWaiting();
    bool retryIsDue() const;
    // The file refused for now: the records wait, and the next try comes after a pause.
    void postpone(const Fault& fault);
    std::optional<Fault> runOnStore(const Work& work, bool shareFirst);
    // The file took a write.
    void wrote();
    void tell(Fault fault, const QString& lost = {});
    // On the recording thread: the folder the store keeps, used from now on.
    void startSync();
    void runSync(const SyncJob& job);
    void useSyncFolder(const QString& folder);
    void shareWithSyncFolder();
    void gatherSyncFolder();
    void tellSyncTrouble(const QString& message);
    // Watches the folder (none for an empty text) on the watching thread.
    void watch(const QString& folder);
    // Watches the folder and its files again on the watching thread, the folder being back.
    void watchFiles();

    const QString m_folder;
    std::size_t m_maxWaiting = kDefaultMaxWaiting;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_taskDone;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    // Used by the recording thread only.
    std::unique_ptr<Store> m_store;
    std::optional<Fault> m_unusable;
    int m_busyTimeoutMs = kBusyTimeoutMs;
    std::deque<Write> m_waiting;
    // Set while the file refuses writes: the fault, and when to try again.
    std::optional<Fault> m_delay;
    Clock::time_point m_retryAt;
    std::chrono::milliseconds m_retryPause = kFirstRetry;
    bool m_delayTold = false;
    bool m_overflowTold = false;
    bool m_faultSinceWrite = false;
    std::optional<SyncFolder> m_sync;
    bool m_shareDue = false;
    Clock::time_point m_shareAt;
    std::function<Clock::time_point()> m_now = [] { return Clock::now(); };
    // The name of this computer's file in the sync folder, once known (under m_mutex).
    QString m_ownSyncFile;
    bool m_syncTroubleTold = false;
    std::set<QString> m_refusalsTold;
    // Guarded by m_mutex: the folder as last set or read.
    QString m_syncFolderName;
    // The sync folder's watch lives on a thread of its own.
    QThread* m_watchThread = nullptr;
    SyncWatch* m_syncWatch = nullptr;
    std::thread m_thread;
};

} // namespace progress
