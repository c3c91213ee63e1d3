#pragma once
// One layout of a scale on an instrument: per string, the frets of the notes shown.
// A layout value v means fret |v| mod 10000; |v| of 10000 or more marks a root of the layout
// (the first note of the chosen mode); a negative v marks a note whose scale entry is negative.

#include "theory/MutableIntSet.h"
#include "theory/ScaleDefinition.h"

#include <memory>
#include <string>
#include <vector>

namespace veltano {

class Scale {
public:
    static constexpr int kRootMark = 10000;

    Scale() = default;
    Scale(int keyNote, int modeNoteOffset, std::vector<MutableIntSet> data, int rootNotes);

    int keyNote() const { return keyNote_; }
    int count() const { return static_cast<int>(data_.size()); }
    int rootNotes() const { return rootNotes_; }
    /// Semitones from the key up to the mode's first note.
    int modeNoteOffet() const { return modeNoteOffet_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::vector<MutableIntSet>& data() const { return data_; }
    void setData(std::vector<MutableIntSet> data) { data_ = std::move(data); }
    /// The scale type's definition; an empty one when none was set.
    const ScaleDefinition& scaleDefinition() const;
    const std::shared_ptr<const ScaleDefinition>& scaleDefinitionPtr() const {
        return scaleDefinition_;
    }
    void setScaleDefinition(std::shared_ptr<const ScaleDefinition> definition) {
        scaleDefinition_ = std::move(definition);
    }

    static int fretOf(std::int64_t value) {
        return static_cast<int>((value < 0 ? -value : value) % kRootMark);
    }
    static bool isRoot(std::int64_t value) { return (value < 0 ? -value : value) >= kRootMark; }

    /// Same number of strings and equal sets string by string.
    bool isEqual(const Scale& other) const { return data_ == other.data_; }

private:
    int keyNote_ = 0;
    int modeNoteOffet_ = 0;
    int rootNotes_ = 0;
    std::string name_;
    std::vector<MutableIntSet> data_;
    std::shared_ptr<const ScaleDefinition> scaleDefinition_;
};

} // namespace veltano
