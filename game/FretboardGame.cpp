/*
 * Applies the game's rules to state that the constructor reads from Settings; Settings is written
 * back when the length changes or a game beats the best score. start, pause, stop and cancelSteps
 * each move the shared step token on, and every wrapper made by onlyIfCurrent compares the token
 * against the value it captured. The clock moves only through advanceClock. Both scoring paths
 * measure speed as the ms of clock spent since timeAtSelection_, which drawQuestion and
 * drawRaceNote set. answer and enabledButtons compare against buttonNames_, so labelButtons must
 * run first for a right answer or a scale-limited button to be possible.
 */
#include "game/FretboardGame.h"

#include "core/Settings.h"
#include "theory/InstrumentToolsModel.h"

#include <algorithm>

namespace veltano {

FretboardGame::FretboardGame(Settings& settings) : settings_(settings) {
    noteRaceMode_ = settings_.noteRaceMode();
    // A stored length out of range (hand-edited, or older) comes back within the bounds.
    duration_ = std::clamp(settings_.gameMinutes() * 60000 + settings_.gameSeconds() * 1000,
                           kShortestGameMs, kLongestGameMs);
    timeLeftInMs_ = duration_;
    // With the full length as the selection time, the first question is timed from the start of
    // the clock.
    timeAtSelection_ = duration_;
    bestScore_ = settings_.bestScore();
    // Every string starts in play; found_ starts all false from its value-initialisation.
    inPlay_.fill(true);
    buttonNames_.reserve(kNoteButtons);
}

FretboardGame::~FretboardGame() = default;

std::uint32_t FretboardGame::random() {
    // A test sequence set by setRandom wins; otherwise the engine seeded from random_device.
    return random_ ? random_() : static_cast<std::uint32_t>(engine_());
}

int FretboardGame::startNoteOffset() const {
    // Keeps the stored offset to 0–11, so the buttons move by at most eleven semitones.
    return std::clamp(static_cast<int>(settings_.fretboardGameStartNoteOffset()), 0, 11);
}

// ---- Life cycle ----

void FretboardGame::start() {
    // A step posted before a pause was wrapped under the old token, so it stays dead after the
    // game resumes.
    ++*stepToken_;
    isRunning_ = true;
    isStopped_ = false;
}

void FretboardGame::pause() {
    isRunning_ = false;
    ++*stepToken_; // the countdown and any waiting step end here
}

bool FretboardGame::stop() {
    timerColour_ = TimerColour::Blue;
    isRunning_ = false;
    ++*stepToken_;
    // Strictly greater: a tie neither replaces nor stores the best score.
    const bool best = score_ > bestScore_;
    if (best) {
        bestScore_ = score_;
        settings_.setBestScore(bestScore_);
    }
    isStopped_ = true;
    return best;
}

void FretboardGame::resetCounters() {
    timeLeftInMs_ = duration_;
    correct_ = wrong_ = score_ = 0;
}

void FretboardGame::refresh() {
    resetCounters();
    timeAtSelection_ = duration_;
    // isStopped_ is left as it was, so a stopped game stays stopped.
    isRunning_ = false;
}

void FretboardGame::takeOptions() {
    noteRaceMode_ = settings_.noteRaceMode();
}

// ---- Delayed steps ----

std::function<void()> FretboardGame::onlyIfCurrent(std::function<void()> step) const {
    // The weak_ptr keeps the lambda from holding the token alive, so a step that runs after the
    // game is destroyed fails to lock it. For example, a step wrapped at token 3 finds 4 after a
    // pause and does nothing.
    return [token = std::weak_ptr<std::uint64_t>(stepToken_), at = *stepToken_,
            step = std::move(step)] {
        if (const auto now = token.lock(); now && *now == at) {
            step();
        }
    };
}

// ---- Clock ----

bool FretboardGame::advanceClock(int ms) {
    timeLeftInMs_ -= ms;
    // With a 60000 ms game the timer turns amber at 15000 ms and red at 6000 ms. Nothing here
    // turns it back to blue; stop, lengthen and shorten do that.
    if (timeLeftInMs_ <= duration_ / 4) {
        timerColour_ = timeLeftInMs_ <= duration_ / 10 ? TimerColour::Red : TimerColour::Amber;
    }
    if (timeLeftInMs_ < 1) {
        // The time left never goes below zero, even when `ms` overshoots.
        timeLeftInMs_ = 0;
        return true;
    }
    return false;
}

void FretboardGame::lengthen() {
    // For example, 99:40 plus 15 s is capped at 99:45. That keeps the minutes at 99 or less, which
    // fits the int8_t the settings take.
    duration_ = std::min(duration_ + kTimeStepMs, kLongestGameMs);
    settings_.setGameMinutes(static_cast<std::int8_t>(lengthMinutes()));
    settings_.setGameSeconds(static_cast<std::int8_t>(lengthSeconds()));
    if (isStopped_) {
        timeLeftInMs_ = duration_;
        timerColour_ = TimerColour::Blue;
    }
}

void FretboardGame::shorten() {
    duration_ = duration_ < 45001 ? kShortestGameMs : duration_ - kTimeStepMs;
    settings_.setGameMinutes(static_cast<std::int8_t>(lengthMinutes()));
    settings_.setGameSeconds(static_cast<std::int8_t>(lengthSeconds()));
    // The game under way keeps its clock; the next one takes the new length.
    if (isStopped_) {
        timeLeftInMs_ = duration_;
        timerColour_ = TimerColour::Blue;
    }
}

// ---- Note buttons ----

void FretboardGame::labelButtons(const InstrumentToolsModel& model) {
    referenceNote_ = model.actualStringReferenceNote(0);
    // The button names follow the first string's note; buttonNote adds the octave for a low
    // instrument.
    lowInstrument_ = referenceNote_ < kLowInstrumentNote;
    const int offset = startNoteOffset();
    buttonNames_.clear();
    for (int i = 0; i < kNoteButtons; ++i) {
        // Twelve consecutive semitones, from the first string's note plus the offset.
        buttonNames_.push_back(model.realNoteName(referenceNote_ + i + offset));
    }
}

std::array<bool, FretboardGame::kNoteButtons>
FretboardGame::enabledButtons(const InstrumentToolsModel& model, const std::string& key) const {
    std::array<bool, kNoteButtons> enabled{};
    enabled.fill(true);
    if (!settings_.limitToScaleForFretboardGame()) {
        return enabled;
    }
    const auto scale = model.notesOfMajorKey(key);
    // Bounded by both sizes: before labelButtons has run, every button stays enabled.
    for (std::size_t i = 0; i < enabled.size() && i < buttonNames_.size(); ++i) {
        enabled[i] = std::find(scale.begin(), scale.end(), buttonNames_[i]) != scale.end();
    }
    return enabled;
}

int FretboardGame::buttonNote(int index) const {
    // For example, a reference note of 40 (below 42), index 3 and offset 2 give 40 + 3 + 12 + 2 =
    // 57.
    return referenceNote_ + index + (lowInstrument_ ? 12 : 0) + startNoteOffset();
}

// ---- Standard game ----

int FretboardGame::highestFret(int supportedFrets) const {
    // The inner max keeps the upper bound at 1 or more, so a neck reporting 0 frets still yields 1
    // and clamp never gets bounds in the wrong order.
    return std::clamp(static_cast<int>(settings_.maxFretForGame()), 1, std::max(1, supportedFrets));
}

bool FretboardGame::drawQuestion(const Neck& neck, const InstrumentToolsModel& model,
                                 const std::string& key) {
    // Counted even when nothing can be drawn, so steps tied to the previous question lapse.
    ++question_;
    const bool limit = settings_.limitToScaleForFretboardGame();
    const auto scale = model.notesOfMajorKey(key);
    const int highest = highestFret(neck.supportedFrets);
    // Clamped so that index(s) stays inside the inPlay_ and found_ arrays.
    const int strings = std::clamp(neck.strings, 0, kMaxStrings);

    // Every fret a question may land on, per string in play; with the scale limit only the
    // scale's notes, unless that leaves nothing to ask.
    auto candidates = [&](bool scaleOnly) {
        std::vector<std::vector<int>> frets(static_cast<std::size_t>(strings));
        for (int s = 0; s < strings; ++s) {
            if (!inPlay_[index(s)]) {
                continue;
            }
            // A negative capo means none, so questions start at the open string.
            int lowest = std::max(0, neck.capo);
            // A capo at fret 6 or higher still wins over the fifth-fret start.
            if (neck.banjo5String && s == 0 && lowest < 6) {
                lowest = 5; // the short string starts at the fifth fret
            }
            // A lowest fret above the highest leaves the lowest alone.
            const int top = std::max(lowest, std::min(highest, neck.supportedFrets));
            for (int f = lowest; f <= top; ++f) {
                const std::string name =
                    model.realNoteNameForKeyName(model.actualStringReferenceNote(s) + f, key);
                if (!scaleOnly || std::find(scale.begin(), scale.end(), name) != scale.end()) {
                    frets[index(s)].push_back(f);
                }
            }
        }
        return frets;
    };
    auto playableStrings = [strings](const std::vector<std::vector<int>>& frets) {
        std::vector<int> playable;
        for (int s = 0; s < strings; ++s) {
            if (!frets[index(s)].empty()) {
                playable.push_back(s);
            }
        }
        return playable;
    };
    auto frets = candidates(limit);
    auto playable = playableStrings(frets);
    if (playable.empty() && limit) {
        frets = candidates(false);
        playable = playableStrings(frets);
    }
    if (playable.empty()) {
        return false;
    }
    // The string is drawn before the fret, so each playable string is equally likely, however many
    // frets it offers.
    string_ = playable[random() % playable.size()];
    const auto& onString = frets[index(string_)];
    fret_ = onString[random() % onString.size()];
    currentNote_ =
        model.realNoteNameForKeyName(model.actualStringReferenceNote(string_) + fret_, key);
    timeAtSelection_ = timeLeftInMs_;
    answered_ = false;
    return true;
}

FretboardGame::Answer FretboardGame::answer(int index) {
    if (index < 0 || index >= static_cast<int>(buttonNames_.size()) || !isRunning_ || answered_ ||
        noteRaceMode_) {
        return Answer::Ignored;
    }
    // Names are compared as text, so the button name and the asked note must be spelled alike.
    if (buttonNames_[static_cast<std::size_t>(index)] == currentNote_) {
        answered_ = true;
        ++correct_;
        // 100 for an answer within the first second, 10 less for each second after.
        score_ += (timeLeftInMs_ - timeAtSelection_ + 10000) / 100;
        return Answer::Right;
    }
    ++wrong_;
    score_ -= 10;
    return Answer::Wrong;
}

// ---- Note race ----

const std::string& FretboardGame::drawRaceNote(const std::vector<std::string>& names) {
    ++question_;
    found_.fill(false);
    if (!names.empty()) {
        std::string next = names[random() % names.size()];
        // Up to 64 redraws avoid repeating the last note. If all of them repeat it, the entry
        // after it in `names` is taken instead.
        for (int tries = 0; next == currentNote_ && names.size() > 1 && tries < 64; ++tries) {
            next = names[random() % names.size()];
        }
        if (next == currentNote_ && names.size() > 1) {
            next = names[(std::find(names.begin(), names.end(), next) - names.begin() + 1) %
                         static_cast<long>(names.size())];
        }
        currentNote_ = next;
    }
    timeAtSelection_ = timeLeftInMs_;
    return currentNote_;
}

int FretboardGame::raceNoteToSound(const InstrumentToolsModel& model) const {
    // Puts the race note in the octave of the first string's note, then applies the same octave
    // lift and offset as the buttons.
    return referenceNote_ - referenceNote_ % 12 + model.noteNumberForString(currentNote_) +
           (lowInstrument_ ? 12 : 0) + startNoteOffset();
}

FretboardGame::RaceTouch FretboardGame::raceTouch(int string, const std::string& title,
                                                  int strings) {
    if (!isRunning_ || !valid(string)) {
        return RaceTouch::Ignored;
    }
    // A string already found, or out of play, neither scores nor costs.
    if (found_[index(string)] || !inPlay_[index(string)]) {
        return RaceTouch::Ignored;
    }
    if (title != currentNote_) {
        ++wrong_;
        score_ -= 10;
        return RaceTouch::Wrong;
    }
    ++correct_;
    score_ += 10;
    found_[index(string)] = true;
    // Only the neck's own strings count. Any in-play string not yet found means the note is still
    // being found.
    for (int s = 0; s < std::min(strings, kMaxStrings); ++s) {
        if (inPlay_[index(s)] && !found_[index(s)]) {
            return RaceTouch::Found;
        }
    }
    // 120 for the whole note within the first second, 10 less for each second after.
    score_ += (timeLeftInMs_ - timeAtSelection_ + 12000) / 100;
    return RaceTouch::AllFound;
}

// ---- Strings in play ----

bool FretboardGame::toggleString(int s, int strings) {
    if (!valid(s)) {
        return false;
    }
    inPlay_[index(s)] = !inPlay_[index(s)];
    // Only this neck's strings are checked, so a string beyond `strings` left in play does not
    // count.
    for (int other = 0; other < std::min(strings, kMaxStrings); ++other) {
        if (inPlay_[index(other)]) {
            return false;
        }
    }
    // inPlay_[0] is restored after the toggle, so string 0 returns even when it was the string
    // just switched out.
    inPlay_[0] = true; // never none: the first string comes back
    return true;
}

} // namespace veltano
