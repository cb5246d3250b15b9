#include "app/site_loading.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "sitedb/site_accounts.h"

namespace app {

namespace {

// A worker reads ahead for every so many sites read at start; fewer are read as fast on the
// main thread, and each worker holds memory of its own (its stack, its allocator's free room).
constexpr std::size_t kSitesAWorker = 64;

}  // namespace

// Reads the archives of the sites that load at start on a few worker threads, in table
// order, each into its own slot; the main thread takes the slots in the same order. The
// workers read only their records and archives and wait on nothing of the main thread's.
class SiteDatabaseLoading::EarlyReads {
  public:
    EarlyReads(const sitedb::SiteDatabase& sites, std::vector<int> indexes)
        : sites_(sites), indexes_(std::move(indexes)), slots_(indexes_.size()) {
        for (Slot& slot : slots_)
            slot.Ready = slot.Done.get_future();
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t wanted = (indexes_.size() + kSitesAWorker - 1) / kSitesAWorker;
        const std::size_t workers = std::min<std::size_t>({kMaxWorkers, cores, wanted});
        try {
            for (std::size_t w = 0; w < workers; ++w)
                workers_.emplace_back([this] { Work(); });
        } catch (...) {
            Stop();  // a worker that could not start leaves none of the others running
            throw;
        }
    }
    ~EarlyReads() { Stop(); }
    EarlyReads(const EarlyReads&) = delete;
    EarlyReads& operator=(const EarlyReads&) = delete;

    // The blocks of the site at `index` as its read gave them (its error raised again);
    // null when the site is not one read ahead.
    std::shared_ptr<const sitedb::SiteBlocks> Take(int index) {
        while (taken_ < indexes_.size() && indexes_[taken_] < index)
            ++taken_;
        if (taken_ == indexes_.size() || indexes_[taken_] != index)
            return nullptr;
        return slots_[taken_++].Ready.get();
    }

  private:
    static constexpr std::size_t kMaxWorkers = 4;
    struct Slot {
        std::promise<std::shared_ptr<const sitedb::SiteBlocks>> Done;
        std::future<std::shared_ptr<const sitedb::SiteBlocks>> Ready;
    };

    void Stop() {
        stop_ = true;
        for (std::thread& worker : workers_)
            worker.join();
    }

    void Work() {
        for (std::size_t k = next_++; k < slots_.size() && !stop_; k = next_++) {
            try {
                slots_[k].Done.set_value(sites_.ReadSiteBlocks(indexes_[k]));
            } catch (...) {
                slots_[k].Done.set_exception(std::current_exception());
            }
        }
    }

    const sitedb::SiteDatabase& sites_;
    const std::vector<int> indexes_;  // ascending
    std::vector<Slot> slots_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::size_t taken_ = 0;
    std::vector<std::thread> workers_;
};

std::vector<SiteLoadInfo> SiteDatabaseLoading::Sites() const {
    std::vector<SiteLoadInfo> sites;
    sites.reserve(sites_.Count());
    std::vector<int> early;
    for (const sitedb::SitesR& site : sites_.Table()) {
        sites.push_back({site.SiteName.str(), site.LinkRequired.str(), site.OSCat});
        if (LoadedAtStart(sites.back()))
            early.push_back(static_cast<int>(sites.size() - 1));
    }
    early_.reset();
    if (early.size() >= kSitesAWorker)
        early_ = std::make_shared<EarlyReads>(sites_, std::move(early));
    return sites;
}

void SiteDatabaseLoading::LoadSiteNow(int index, const std::string&) {
    // The blocks are read from the archive in memory; nothing needs unpacking to disk first.
    if (early_) {
        if (auto blocks = early_->Take(index)) {
            sites_.SetSiteBlocks(index, std::move(blocks));
            return;
        }
    }
    sites_.LoadTheSite(index);
}

void SiteDatabaseLoading::LoadSites() {
    early_.reset();  // no read of the old table runs on while it is rebuilt
    sites_.LoadSites();
}

void SiteDatabaseLoading::ClearTemp() {
    early_.reset();  // every site read at start is in its record now
    sites_.ClearTemp();
}

void SiteDatabaseLoading::EndSiteReads() {
    early_.reset();  // stops the workers and joins them
}

void SiteDatabaseLoading::LoadPasswords() {
    if (accounts_ != nullptr)
        sitedb::LoadPasswords(sites_.Table(), *accounts_);
}

std::vector<std::string> SiteDatabaseLoading::LoadColumnLayout() {
    return list_ ? list_->LoadColumnLayout() : std::vector<std::string>{};
}

void SiteDatabaseLoading::LoadFilter() {
    if (list_)
        list_->LoadFilter(list_->Today());
}

void SiteDatabaseLoading::LoadFastCats() {
    if (list_)
        list_->LoadFastCats();
}

void SiteDatabaseLoading::HoldSiteLists(bool hold) {
    if (list_)
        list_->HoldRefreshes(hold);
}

void SiteDatabaseLoading::CheckSitesComplexity() {
    sites_.CheckSitesComplexity();
    // The rows are built again, so no row keeps the place of a removed site.
    if (list_)
        list_->RefreshSites();
}

}  // namespace app
