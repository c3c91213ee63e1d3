/*
 * Keeps one engine per instrument name in a map under a mutex, making it on first request with the
 * shared context.
 */
#include "core/EngineRegistry.h"

namespace veltano {

std::shared_ptr<InstrumentToolsModel> EngineRegistry::engine(const std::string& instrument) {
    std::lock_guard lock(mutex_);
    auto& engine = engines_[instrument];
    if (!engine) {
        engine = std::make_shared<InstrumentToolsModel>(instrument, context_);
    }
    return engine;
}

std::vector<std::shared_ptr<InstrumentToolsModel>> EngineRegistry::all() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<InstrumentToolsModel>> engines;
    engines.reserve(engines_.size());
    for (const auto& [name, engine] : engines_) {
        engines.push_back(engine);
    }
    return engines;
}

void EngineRegistry::clearCaches() const {
    // all() copies the pointers under the lock, so the caches are cleared without holding it.
    for (const auto& engine : all()) {
        engine->clearChordArrayCache();
        engine->clearChordToneArrayCache();
    }
}

} // namespace veltano
