/*
 * Converts a parsed Standard MIDI File into a BSequence. buildSequence resets the per-file tallies
 * and adds a resolution event, plus a fixed tempo for SMPTE timing. readTrack then turns each
 * track's channel events, meta events and notes into sequence events, and readText decodes the
 * @IMP_ text commands into markers, scale names and comments. Chord markers are derived from
 * simultaneous notes and the whole sequence is sorted. The pitch-class duration tally filled while
 * reading is what determineScaleAndKey reads, so it reflects the last build, and the parsed file
 * stays in native_ until the next successful load.
 */
#include "midi/BMidiManager.h"

#include "midi/BChannelEvent.h"
#include "midi/BMidiNote.h"
#include "midi/BTempoEvent.h"
#include "theory/InstrumentToolsModel.h"
#include "theory/TheoryContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace veltano {

namespace {

// Zero-based channel index; its notes are left out of the pitch tallies and chord search, and its
// tracks are named "Drums".
constexpr int kDrumChannel = 9;

// Weights indexed by scale degree from the tonic, correlated with the rotated duration tally in
// pearson.
const std::array<float, 12> kMajorProfile = {6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f,
                                             2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f};
const std::array<float, 12> kMinorProfile = {6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f,
                                             2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f};
// Pitch-class names indexed 0 to 11, used when there is no engine to spell a note.
const std::array<const char*, 12> kKeyNames = {"C",  "D♭", "D",  "E♭", "E",  "F",
                                               "F♯", "G",  "A♭", "A",  "B♭", "B"};

bool validUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the count of continuation bytes; a byte matching no lead pattern, a
        // stray continuation byte included, maps to 4 and is refused.
        const std::size_t extra = c < 0x80         ? 0
                                  : (c >> 5) == 6  ? 1
                                  : (c >> 4) == 14 ? 2
                                  : (c >> 3) == 30 ? 3
                                                   : 4;
        if (extra == 4 || i + extra >= s.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

/// Text bytes of a file as UTF-8: UTF-8 stays, anything else is read one byte per character.
std::string textFromBytes(const std::string& bytes) {
    if (validUtf8(bytes)) {
        return bytes;
    }
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Splits at every colon with no limit, so "a::b" gives "a", "" and "b", and text with no colon
// gives one field.
std::vector<std::string> splitFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = text.find(':', start);
        fields.push_back(
            text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) {
            return fields;
        }
        start = colon + 1;
    }
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // Text made only of whitespace, or empty, trims to an empty string.
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t pos = s.find(from); pos != std::string::npos;
         pos = s.find(from, pos + to.size())) {
        s.replace(pos, from.size(), to);
    }
}

// Pitch class (tonic + j) % 12 is paired with profile degree j, so the score says how well the
// tally fits a key on that tonic.
float pearson(const std::array<double, 12>& d, int tonic, const std::array<float, 12>& profile) {
    float meanD = 0;
    float meanP = 0;
    for (int j = 0; j < 12; ++j) {
        meanD += static_cast<float>(d[static_cast<std::size_t>((tonic + j) % 12)]);
        meanP += profile[static_cast<std::size_t>(j)];
    }
    meanD /= 12;
    meanP /= 12;
    float sum = 0;
    float sumD = 0;
    float sumP = 0;
    for (int j = 0; j < 12; ++j) {
        const float x = static_cast<float>(d[static_cast<std::size_t>((tonic + j) % 12)]) - meanD;
        const float y = profile[static_cast<std::size_t>(j)] - meanP;
        sum += x * y;
        sumD += x * x;
        sumP += y * y;
    }
    return sum / std::sqrt(sumD * sumP); // NaN when every duration is equal
}

} // namespace

// Parse state of one track, made fresh for each call of readTrack; the channel arrays hold -1
// until a channel gets a track or a program.
struct BMidiManager::TrackState {
    std::string ownName;
    std::string instrumentName;
    bool hasNotes = false;
    bool commentMode = false;
    std::string comment;
    bool firstScaleAtZero = true;
    // Single-track files: one track per channel, in the order the channels appear.
    std::array<int, 16> channelTrack{};
    std::array<int, 16> channelProgram{};
    // Maps a track index of a one-track file back to its channel.
    std::vector<int> channelOfTrack;
    TrackState() {
        channelTrack.fill(-1);
        channelProgram.fill(-1);
    }
};

BMidiManager::BMidiManager(const InstrumentToolsModel* engine,
                           std::vector<std::string> generalMidiNames)
    : engine_(engine), generalMidi_(std::move(generalMidiNames)) {}

std::string BMidiManager::programName(int program) const {
    if (program >= 0 && static_cast<std::size_t>(program) < generalMidi_.size()) {
        return generalMidi_[static_cast<std::size_t>(program)];
    }
    // An index with no name, negative included, gets a one-based label, so 200 with 128 names
    // gives "Program 201".
    return "Program " + std::to_string(program + 1);
}

// Letters after a separator become upper case and all others lower case, so "MINOR_harmonic"
// becomes "Minor_Harmonic"; a digit also ends a word start.
std::string BMidiManager::capitalise(const std::string& text) {
    std::string out = text;
    bool wordStart = true;
    for (char& c : out) {
        const bool separator =
            c == '@' || c == '_' || c == ':' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (separator) {
            wordStart = true;
            continue;
        }
        if (c >= 'a' && c <= 'z' && wordStart) {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z' && !wordStart) {
            c = static_cast<char>(c - 'A' + 'a');
        }
        wordStart = false;
    }
    return out;
}

std::string BMidiManager::accidentals(const std::string& noteName) {
    std::string out = noteName;
    // Only lowercase b is replaced, so "Bb" becomes "B♭" while a capital B stays.
    replaceAll(out, "b", "♭");
    replaceAll(out, "#", "♯");
    return out;
}

std::shared_ptr<BSequence> BMidiManager::processMidiFile(const std::string& path,
                                                         std::string* error) {
    std::filesystem::path p(path);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(p, ec)) {
        if (error) {
            *error = "The file does not exist.";
        }
        return nullptr;
    }
    std::string readError;
    // native_ is replaced only after a successful read, so a failed load keeps the previously
    // loaded file.
    auto file = StandardMidiFile::fromFile(path, &readError);
    if (!file) {
        if (error) {
            *error = readError;
        }
        return nullptr;
    }
    std::string extension = p.extension().string();
    // The extension is lowered first so that ".FLI" also marks a fretlight file.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    native_ = std::move(file);
    return buildSequence(p.stem().string(), extension == ".fli");
}

std::shared_ptr<BSequence> BMidiManager::sequenceFromBytes(const std::string& bytes,
                                                           const std::string& name,
                                                           bool fretlightFile, std::string* error) {
    std::string readError;
    auto file = StandardMidiFile::parse(bytes, &readError);
    if (!file) {
        if (error) {
            *error = readError;
        }
        return nullptr;
    }
    native_ = std::move(file);
    return buildSequence(name, fretlightFile);
}

std::shared_ptr<BSequence> BMidiManager::buildSequence(const std::string& name,
                                                       bool fretlightFile) {
    fretlightFile_ = fretlightFile;
    noteCount_.fill(0);
    noteDuration_.fill(0);
    scaleChanges_.clear();
    metadata_.clear();

    const StandardMidiFile& file = *native_;
    // A file with fewer than two tracks gets 16 track slots, one per channel, filled as channels
    // appear.
    const bool singleTrack = file.tracks().size() < 2;
    auto sequence =
        std::make_shared<BSequence>(singleTrack ? 16 : static_cast<int>(file.tracks().size()));
    sequence->PPQN = file.ppqn();
    sequence->format = file.format();
    sequence->tempoMap.clear();
    for (const SmfTempo& t : file.tempoMap()) {
        sequence->tempoMap.emplace_back(t.tick, t.bpm());
    }
    // The resolution event goes first at tick 0 so the sequence carries its PPQN before any timed
    // event.
    auto resolution = std::make_shared<BTempoEvent>(0, BTempoEvent::Resolution);
    resolution->PPNQ = file.ppqn();
    sequence->sequenceArray.push_back(resolution);
    if (file.isSmpte()) {
        // SMPTE files keep their timing at a fixed tempo (see StandardMidiFile::ppqn).
        auto tempo = std::make_shared<BTempoEvent>(0, BTempoEvent::TempoChange);
        tempo->BPM = static_cast<float>(file.tempoMap().front().bpm());
        sequence->sequenceArray.push_back(tempo);
    }
    for (std::size_t t = 0; t < file.tracks().size(); ++t) {
        readTrack(file.tracks()[t], static_cast<std::int64_t>(t), singleTrack, *sequence, name);
    }
    // Chord markers are derived only for files other than fretlight files, which carry their own
    // chord texts, and only when an engine is present to name chords.
    if (!fretlightFile_ && engine_) {
        addChordMarkers(*sequence);
    }
    // Events were appended per track and kind (channel and meta events, then notes, then chord
    // markers), so the order by time is made only here.
    sequence->sort();
    return sequence;
}

void BMidiManager::readTrack(const SmfTrack& track, std::int64_t number, bool singleTrack,
                             BSequence& sequence, const std::string& fileName) {
    TrackState state;
    for (const SmfEvent& e : track.events) {
        if (e.kind == SmfEvent::Kind::Channel) {
            if (singleTrack && state.channelTrack[static_cast<std::size_t>(e.channel())] < 0 &&
                (e.command() == 0xC0 || e.isNoteOn())) {
                // Each channel of a one-track file becomes a track of its own when it first plays
                // or chooses a program, so no note is left outside the track switches.
                state.channelTrack[static_cast<std::size_t>(e.channel())] =
                    static_cast<int>(state.channelOfTrack.size());
                state.channelOfTrack.push_back(e.channel());
            }
            // The track's instrument name comes from its first program change, while
            // channelProgram keeps the first program of each channel separately.
            if (e.command() == 0xC0) {
                if (state.instrumentName.empty()) {
                    state.instrumentName =
                        e.channel() == kDrumChannel ? "Drums" : programName(e.data1);
                }
                if (state.channelProgram[static_cast<std::size_t>(e.channel())] < 0) {
                    state.channelProgram[static_cast<std::size_t>(e.channel())] = e.data1;
                }
            }
            // Note-on and note-off messages are dropped here because the notes come from
            // track.notes with their durations.
            if (e.command() != 0x80 && e.command() != 0x90) {
                sequence.sequenceArray.push_back(
                    std::make_shared<BChannelEvent>(e.tick, e.status, e.data1, e.data2));
            }
            continue;
        }
        if (e.kind != SmfEvent::Kind::Meta) {
            continue;
        }
        const auto* b = reinterpret_cast<const std::uint8_t*>(e.payload.data());
        switch (e.metaType) {
        case 0x51:
            if (e.payload.size() == 3) {
                // The payload is a 24-bit big-endian count of microseconds per quarter note, so
                // 500000 gives 60000000 / 500000 = 120 BPM; zero is skipped to avoid dividing by
                // it.
                const std::uint32_t micros =
                    (std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 8) | b[2];
                if (micros > 0) {
                    auto tempo = std::make_shared<BTempoEvent>(e.tick, BTempoEvent::TempoChange);
                    tempo->BPM = static_cast<float>(60000000.0 / micros);
                    sequence.sequenceArray.push_back(tempo);
                }
            }
            break;
        case 0x58:
            if (e.payload.size() >= 4) {
                auto sig = std::make_shared<BTempoEvent>(e.tick, BTempoEvent::TimeSignature);
                sig->timeSignatureNumerator = b[0];
                // The byte is a power of two, so 3 gives 8; an exponent of 8 or more falls back to
                // 4.
                sig->timeSignatureDenominator = b[1] < 8 ? 1 << b[1] : 4;
                sig->ticksPerQtr = b[2];
                sig->_32ndNotesPerBeat = b[3];
                // The search runs before the push, so only the first time signature in the file,
                // across all tracks, sets the sequence's own numerator and denominator.
                if (sequence.sequenceArray.end() ==
                    std::find_if(sequence.sequenceArray.begin(), sequence.sequenceArray.end(),
                                 [](const auto& x) {
                                     return x->eventType == BMidiEvent::Tempo &&
                                            static_cast<const BTempoEvent&>(*x).type ==
                                                BTempoEvent::TimeSignature;
                                 })) {
                    sequence.timeSignatureNumerator = sig->timeSignatureNumerator;
                    sequence.timeSignatureDenominator = sig->timeSignatureDenominator;
                }
                sequence.sequenceArray.push_back(sig);
            }
            break;
        case 0x59:
            if (e.payload.size() >= 2 && !sequence.keySignature) {
                // Only the first key signature is kept; the first byte is signed (negative meaning
                // flats in determineScaleAndKey) and a nonzero second byte means minor.
                sequence.keySignature =
                    std::make_pair(static_cast<int>(static_cast<std::int8_t>(b[0])), b[1] != 0);
            }
            // A key signature ends comment mode; comments still open when the track's events run
            // out are dropped, since only this case calls finishComments.
            if (state.commentMode) {
                finishComments(state);
            }
            break;
        case 0x03: {
            const std::string text = textFromBytes(e.payload);
            if (state.commentMode) {
                state.comment += text.substr(0, text.empty() ? 0 : text.size() - 1);
            }
            // The first track name that is neither an @IMP_ text nor contains the file's stem
            // becomes the track's own name; with an empty file name only the IMP test applies.
            if (state.ownName.empty() && text.find("IMP") == std::string::npos &&
                (fileName.empty() || text.find(fileName) == std::string::npos)) {
                state.ownName = trim(text);
            }
            break;
        }
        case 0x01:
            readText(textFromBytes(e.payload), e.tick, state, sequence);
            break;
        default:
            if (state.commentMode && e.metaType > 0x01 && e.metaType <= 0x0F) {
                // Other text events carry comment words too; binary meta data never does.
                const std::string text = textFromBytes(e.payload);
                state.comment += text.substr(0, text.empty() ? 0 : text.size() - 1);
            }
            break;
        }
    }

    for (const SmfNote& n : track.notes) {
        auto note = std::make_shared<BMidiNote>(n.startTick);
        note->duration = n.duration;
        note->channel = n.channel;
        note->note = n.key;
        note->velocity = static_cast<std::uint8_t>(n.velocity);
        note->releaseVelocity = static_cast<std::uint8_t>(n.releaseVelocity);
        // In a one-track file the note's track is the one its channel was given when that channel
        // first played or chose a program.
        note->track =
            singleTrack ? state.channelTrack[static_cast<std::size_t>(n.channel)] : number;
        note->trackString = "t" + std::to_string(note->track);
        note->channelString = "c" + std::to_string(n.channel);
        if (n.channel != kDrumChannel) {
            // Pitch classes count by key modulo 12, so key 61 adds to class 1.
            noteCount_[static_cast<std::size_t>(n.key % 12)] += 1;
            noteDuration_[static_cast<std::size_t>(n.key % 12)] += static_cast<double>(n.duration);
        }
        state.hasNotes = true;
        sequence.sequenceArray.push_back(note);
    }

    if (singleTrack) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < state.channelOfTrack.size(); ++i) {
            const int channel = state.channelOfTrack[i];
            const int program = state.channelProgram[static_cast<std::size_t>(channel)];
            std::string base = channel == kDrumChannel ? "Drums"
                               : program >= 0          ? programName(program)
                                                       : "Channel " + std::to_string(channel + 1);
            std::string unique = base;
            // Equal names among channels are numbered, so a second and a third become "base 2" and
            // "base 3".
            for (int k = 2; std::find(names.begin(), names.end(), unique) != names.end(); ++k) {
                unique = base + " " + std::to_string(k);
            }
            names.push_back(unique);
            sequence.addTrackName(unique, static_cast<std::int64_t>(i));
        }
    } else if (state.hasNotes) {
        // In a multi-track file only tracks with notes are named, by their own name, then their
        // instrument, then a zero-based "Track N".
        std::string name = !state.ownName.empty()          ? state.ownName
                           : !state.instrumentName.empty() ? state.instrumentName
                                                           : "Track " + std::to_string(number);
        sequence.addTrackName(name, number);
    }
}

void BMidiManager::readText(const std::string& text, std::int64_t tick, TrackState& state,
                            BSequence& sequence) {
    // The commands are tested in order, chord before scale before comments, so a text holding
    // several counts as the first found.
    const bool chord = text.find("@IMP_CHORD") != std::string::npos;
    const bool scale = !chord && text.find("@IMP_PATTERN_SCALE") != std::string::npos;
    const bool comments = !chord && !scale && text.find("@IMP_COMMENTS") != std::string::npos;
    // While comments are being gathered every other text is added to them without its last byte; a
    // chord or scale text is still decoded after that, and all other texts stop here.
    if (state.commentMode && !comments) {
        state.comment += text.substr(0, text.empty() ? 0 : text.size() - 1);
        if (!chord && !scale) {
            return;
        }
    }
    auto marker = [&](std::vector<std::string> fields) {
        auto event = std::make_shared<BTempoEvent>(tick, BTempoEvent::Marker);
        event->metaData = std::move(fields);
        sequence.sequenceArray.push_back(event);
    };
    if (chord) {
        // For example "@IMP_CHORD:maj:Bb" gives the marker fields "@IMP_CHORD", "maj" and "B♭";
        // fields beyond the third stay as they are, and fewer than three add nothing.
        auto fields = splitFields(text);
        if (fields.size() >= 3) {
            fields[2] = accidentals(trim(fields[2]));
            fields[1] = trim(fields[1]);
            marker(std::move(fields));
        }
    } else if (scale) {
        std::string cleaned = text;
        cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), '\n'), cleaned.end());
        // capitalise also rewrites the tag, so fields[0] reads "@Imp_Pattern_Scale" afterwards.
        auto fields = splitFields(capitalise(cleaned));
        if (fields.size() < 3) {
            return;
        }
        fields[1] = trim(fields[1]);
        fields[2] = accidentals(trim(fields[2]));
        // A scale at tick 0 only names the file's scales, with no marker; the first such scale of
        // each track sets the root scale type, overwritten by each later track's.
        if (tick == 0) {
            sequence.scaleNames[fields[1]] = fields[2];
            if (fields[1].find("Minor") != std::string::npos) {
                sequence.isMinor = true;
            }
            if (state.firstScaleAtZero) {
                sequence.rootScaleType = fields[1];
                state.firstScaleAtZero = false;
            }
            return;
        }
        // scaleChanges_ spans every track of the file, so only the first scale at a given tick
        // updates scaleNames, while each still adds a marker.
        if (std::find(scaleChanges_.begin(), scaleChanges_.end(), tick) == scaleChanges_.end()) {
            sequence.scaleNames[fields[1]] = fields[2];
            scaleChanges_.push_back(tick);
        }
        marker(std::move(fields));
    } else if (comments) {
        // The words follow "@IMP_COMMENTS:"; the text's last byte is never copied. A text too
        // short to hold any words adds none.
        const std::size_t from = text.find("@IMP_COMMENTS") + 14;
        if (text.size() > from + 1) {
            state.comment += text.substr(from, text.size() - from - 1);
        }
        state.commentMode = true;
    } else if (text.find("@IMP_AUTO_POSITION") != std::string::npos) {
        // Position markers keep all their fields untrimmed.
        marker(splitFields(text));
    } else if (text.find("@IMP_SET_TRANSPOSE") != std::string::npos) {
        auto fields = splitFields(text);
        if (fields.size() >= 2) {
            fields[1] = accidentals(trim(fields[1]));
            // The transpose root set here is overwritten if determineScaleAndKey runs later.
            sequence.rootNote = fields[1];
            marker(std::move(fields));
        }
    }
}

void BMidiManager::finishComments(TrackState& state) {
    state.commentMode = false;
    std::string text = state.comment;
    state.comment.clear();
    replaceAll(text, "<CRLF>", "\n");
    const std::size_t n = text.size();
    const std::size_t c = text.rfind(':');
    // A last colon followed by two to four bytes cuts the text there, so "Nice song:ab" becomes
    // "Nice song"; with no such colon, or a colon at position 0, the last two bytes are dropped.
    if (c != std::string::npos && c > 0 && (n - c == 3 || n - c == 4 || n - c == 5)) {
        text.resize(c);
    } else {
        text.resize(n >= 2 ? n - 2 : 0);
    }
    // An empty result leaves no comments entry, since buildSequence cleared metadata_ before
    // reading.
    if (!text.empty()) {
        metadata_["comments"] = textFromBytes(text);
    }
}

void BMidiManager::addChordMarkers(BSequence& sequence) {
    // Notes that start together (three or more, drums never) are asked for a chord name; the
    // marker stands at the chord's own start.
    std::vector<const BMidiNote*> notes;
    for (const auto& e : sequence.sequenceArray) {
        if (e->eventType == BMidiEvent::Note) {
            const auto& note = static_cast<const BMidiNote&>(*e);
            if (!note.isDrum()) {
                notes.push_back(&note);
            }
        }
    }
    // A stable sort keeps the file's order among notes that start on the same tick.
    std::stable_sort(notes.begin(), notes.end(), [](const BMidiNote* a, const BMidiNote* b) {
        return a->startTime < b->startTime;
    });
    std::vector<std::shared_ptr<BMidiEvent>> markers;
    for (std::size_t i = 0; i < notes.size();) {
        std::size_t j = i;
        std::vector<int> group;
        // Notes group only when their start ticks are exactly equal.
        while (j < notes.size() && notes[j]->startTime == notes[i]->startTime) {
            group.push_back(notes[j]->note);
            ++j;
        }
        if (group.size() > 2) {
            const auto records = engine_->chordRecogniserRaw(group);
            const RecognitionRecord* best = nullptr;
            for (const RecognitionRecord& r : records) {
                // Only records with an empty type, a modifier and a key count; the first of these
                // is kept as a fallback, and the first one whose key has no slash replaces it and
                // ends the search.
                if (!r.type.empty() || r.modifier.empty() || !r.key) {
                    continue;
                }
                const bool slash = r.key->find('/') != std::string::npos;
                if (!best) {
                    best = &r;
                }
                if (!slash) {
                    best = &r;
                    break;
                }
            }
            if (best) {
                std::string abbreviation = engine_->context().chordAbbreviation(best->modifier);
                // An empty abbreviation is taken as a major chord.
                if (abbreviation.empty()) {
                    abbreviation = "maj";
                }
                const std::string root =
                    !best->rootName.empty() ? best->rootName : trim(*best->key);
                auto event =
                    std::make_shared<BTempoEvent>(notes[i]->startTime, BTempoEvent::Marker);
                event->metaData = {"@IMP_CHORD", abbreviation, trim(root)};
                markers.push_back(event);
            }
        }
        i = j;
    }
    // The markers are appended after all groups are read; buildSequence sorts them into place
    // afterwards.
    sequence.sequenceArray.insert(sequence.sequenceArray.end(), markers.begin(), markers.end());
}

std::pair<int, bool> BMidiManager::estimateKey(const std::array<double, 12>& durations,
                                               float* score) {
    // The baseline is C major's score floored at 0, and NaN from an even tally becomes 0, so a
    // tally of equal durations, or of no pitched notes, gives C major with score 0.
    float best = std::max(pearson(durations, 0, kMajorProfile), 0.0f);
    if (std::isnan(best)) {
        best = 0;
    }
    std::pair<int, bool> key{0, false};
    for (int r = 0; r < 12; ++r) {
        const float s = pearson(durations, r, kMajorProfile);
        // Strict comparisons keep the earlier of equal scores, so majors win over minors and lower
        // tonics win over higher ones.
        if (s > best) {
            best = s;
            key = {r, false};
        }
    }
    for (int r = 0; r < 12; ++r) {
        const float s = pearson(durations, r, kMinorProfile);
        if (s > best) {
            best = s;
            key = {r, true};
        }
    }
    if (score) {
        *score = best;
    }
    return key;
}

std::string BMidiManager::determineScaleAndKey(BSequence& sequence) const {
    // The estimate uses the tally of the last build, drums excluded.
    auto [tonic, minor] = estimateKey(noteDuration_);
    const bool pitched =
        std::any_of(noteDuration_.begin(), noteDuration_.end(), [](double d) { return d > 0; });
    std::string name;
    // With no pitched notes and no key signature the estimate gives C major.
    if (!pitched && sequence.keySignature) {
        // Nothing pitched to estimate from (a drum part): the file's key signature says the key,
        // spelled as the signature is, with flats or with sharps.
        static const std::array<const char*, 12> kFlat = {"C",  "D♭", "D",  "E♭", "E",  "F",
                                                          "G♭", "G",  "A♭", "A",  "B♭", "B"};
        static const std::array<const char*, 12> kSharp = {"C",  "C♯", "D",  "D♯", "E",  "F",
                                                           "F♯", "G",  "G♯", "A",  "A♯", "B"};
        tonic = sequence.keySignatureTonic();
        minor = sequence.keySignature->second;
        name = (sequence.keySignature->first < 0 ? kFlat : kSharp)[static_cast<std::size_t>(tonic)];
    } else {
        // The engine spells the tonic when present; otherwise kKeyNames does.
        name = engine_ ? engine_->realNoteName(tonic) : kKeyNames[static_cast<std::size_t>(tonic)];
    }
    const std::string scale = engine_ ? engine_->context().tr(minor ? "Minor" : "Major")
                                      : std::string(minor ? "Minor" : "Major");
    // These fields replace whatever the file's scale and transpose texts set.
    sequence.rootScaleType = scale;
    sequence.rootNote = name;
    sequence.estimatedScale = scale;
    sequence.isMinor = minor;
    return name;
}

} // namespace veltano
