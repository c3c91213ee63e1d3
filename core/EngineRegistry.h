#pragma once
// One theory engine per instrument name, made on first request and kept for the life of the
// process; safe to ask from any thread.

#include "theory/InstrumentToolsModel.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veltano {

class TheoryContext;

class EngineRegistry {
public:
    explicit EngineRegistry(TheoryContext& context) : context_(context) {}

    std::shared_ptr<InstrumentToolsModel> engine(const std::string& instrument);
    std::vector<std::shared_ptr<InstrumentToolsModel>> all() const;
    /// Low memory: every engine drops its voicing and chord-tone caches.
    void clearCaches() const;

private:
    TheoryContext& context_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<InstrumentToolsModel>> engines_;
};

} // namespace veltano
