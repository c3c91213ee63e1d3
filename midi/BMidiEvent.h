#pragma once
// The base of every event of a loaded sequence: a start time in ticks and its kind.

#include <cstdint>
#include <memory>

namespace veltano {

class BMidiEvent {
public:
    enum Type : int { Note = 0, Tempo = 1, Channel = 3 };

    BMidiEvent(std::int64_t startTime, int eventType)
        : startTime(startTime), eventType(eventType) {}
    virtual ~BMidiEvent() = default;

    std::int64_t startTime = 0; // ticks
    int eventType = Note;

    /// Orders by start time (a stable sort keeps the file's order within a tick).
    static bool compare(const std::shared_ptr<BMidiEvent>& a,
                        const std::shared_ptr<BMidiEvent>& b) {
        return a->startTime < b->startTime;
    }
};

} // namespace veltano
