/*
 * Keeps the generation that decides which answer lands: begin and cancel both advance it, so only
 * the latest request's answer passes land, and nothing passes once the destructor clears alive.
 */
#include "platform/BackgroundSearch.h"

namespace veltano {

BackgroundSearch::BackgroundSearch(TaskQueue& worker, TaskQueue& main)
    : worker_(worker), main_(main) {}

BackgroundSearch::~BackgroundSearch() {
    state_->alive = false;
}

std::uint64_t BackgroundSearch::begin() {
    state_->pending = true;
    return ++state_->generation;
}

void BackgroundSearch::cancel() {
    ++state_->generation;
    state_->pending = false;
}

bool BackgroundSearch::State::land(std::uint64_t answered) {
    if (!alive || answered != generation) {
        return false;
    }
    pending = false;
    return true;
}

} // namespace veltano
