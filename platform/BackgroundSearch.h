#pragma once
// A search that runs on a worker queue and lands on the main queue, where only the answer to the
// latest request is applied. Each request takes a new generation; an answer to an earlier one, to
// a request cancelled since, or one that lands after its owner has gone is dropped, so a screen
// never shows the voicings of a key the user has already left.
//
// The owner keeps the search as a member and calls `run` and `cancel` on the main thread; the work
// runs on the worker with copies of its inputs and must not touch the owner.

#include "platform/TaskQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace veltano {

class BackgroundSearch {
public:
    BackgroundSearch(TaskQueue& worker, TaskQueue& main);
    /// Answers still in flight are dropped.
    ~BackgroundSearch();
    BackgroundSearch(const BackgroundSearch&) = delete;
    BackgroundSearch& operator=(const BackgroundSearch&) = delete;

    /// Starts a request: `work` runs on the worker, then `apply` on the main queue with its
    /// answer, unless a later request, a cancel or the owner's end came first.
    template <class Result>
    void run(std::function<Result()> work, std::function<void(Result)> apply) {
        const std::uint64_t generation = begin();
        std::shared_ptr<State> state = state_;
        TaskQueue& main = main_;
        worker_.post(
            [state, generation, &main, work = std::move(work), apply = std::move(apply)]() mutable {
                auto answer = std::make_shared<Result>(work());
                main.post([state, generation, answer, apply] {
                    if (state->land(generation)) {
                        apply(std::move(*answer));
                    }
                });
            });
    }

    /// Answers to every request made so far are dropped.
    void cancel();
    /// A request whose answer has not landed yet (and was not cancelled).
    bool pending() const { return state_->pending; }

private:
    // Read and written on the main thread only; shared with the tasks in flight.
    struct State {
        bool alive = true;
        bool pending = false;
        std::uint64_t generation = 0;
        /// True when the answer of `generation` is the one to apply.
        bool land(std::uint64_t answered);
    };

    std::uint64_t begin();

    TaskQueue& worker_;
    TaskQueue& main_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace veltano
