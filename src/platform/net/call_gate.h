#pragma once

#include <atomic>
#include <cstdint>

namespace platform::net {

// Tells a client's blocking calls apart, so that an Abort from another thread ends the call in
// progress and never one that starts later. Each call holds a Scope while it runs.
class CallGate {
  public:
    class Scope {
      public:
        explicit Scope(CallGate& gate) : gate_(gate), mine_(gate.generation_.fetch_add(1) + 1) {
            gate_.busy_.store(true);
        }
        ~Scope() { gate_.busy_.store(false); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        bool Aborted() const { return gate_.abortGeneration_.load() == mine_; }

      private:
        CallGate& gate_;
        std::uint64_t mine_;
    };

    bool Busy() const { return busy_.load(); }
    // Marks the call in progress as aborted; false when none runs. Busy is read first: a call
    // that starts now has its number already, so it is the one that ends.
    bool MarkAbort() {
        if (!busy_.load())
            return false;
        abortGeneration_.store(generation_.load());
        return true;
    }

  private:
    std::atomic<bool> busy_{false};
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<std::uint64_t> abortGeneration_{0};
};

}  // namespace platform::net
