#pragma once
// Receives the notes a sequence player dispatches.

#include <memory>

namespace veltano {

class BMidiNote;

class BNoteEventHandler {
public:
    virtual ~BNoteEventHandler() = default;
    virtual void handleNoteEvent(const std::shared_ptr<BMidiNote>& note) = 0;
};

} // namespace veltano
