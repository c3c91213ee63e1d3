/*
 * Holds the guitar's LED state as bank frames and paces it out over the link. `setLedBits` flips a
 * bit and marks its bank dirty; `sendCurrentSetting` turns dirty banks into entries in `pending_`.
 * `tick`, posted on the main queue by `ensureTicking` with at most one outstanding, advances the
 * running flash groups, writes the front pending bank through the service, and posts itself again
 * while banks wait or groups flash. Text is drawn column by column from glyphs, and scrolling
 * steps are tied to a generation counter so stale steps do nothing. Every posted callback holds
 * `alive_` weakly, and the destructor sets it false.
 */
#include "fretlight/FretLight.h"

#include "core/Settings.h"
#include "fretlight/BluetoothFretlightService.h"
#include "fretlight/FretlightFont.h"
#include "platform/MediaClock.h"
#include "platform/TaskQueue.h"

#include <QList>
#include <QString>

#include <algorithm>

namespace veltano {

using namespace fretlight;

namespace {
std::u32string upperCased(const std::string& text) {
    // Uppercasing goes through Qt, and the result is split into UCS-4 code points, so each
    // character, even a multi-byte one, maps to exactly one glyph.
    const QList<uint> codes = QString::fromStdString(text).toUpper().toUcs4();
    return std::u32string(codes.begin(), codes.end());
}
bool isBlank(char32_t c) {
    // A character counts as blank when `glyph` hands back the font's first entry, compared by
    // address.
    return &glyph(c) == &kFont[0];
}
bool validPosition(int string, int fret) {
    return string >= 0 && string < kStrings && fret >= 0 && fret < kFrets;
}
} // namespace

FretLight::FretLight(Environment env) : env_(std::move(env)) {
    // Besides clearing, `resetFrames` writes each bank's header bytes and marks every bank dirty,
    // so the first `sendCurrentSetting` queues all of them.
    resetFrames(0x00);
}

FretLight::~FretLight() {
    *alive_ = false;
}

bool FretLight::leftHanded() const {
    return env_.settings && env_.settings->leftHandedNess();
}

bool FretLight::flashingWanted() const {
    return env_.settings && env_.settings->flashFretlightRootNotes();
}

// ---- LED state ----

void FretLight::setLED(int state, int string, int fret) {
    if (state == kRoot) {
        if (flashingWanted()) {
            addFlashingLED(string, fret);
            return;
        }
        state = kOn;
    }
    setLedBits(state, string, fret);
}

void FretLight::setLedBits(int state, int string, int fret) {
    if (fret < 0 || fret >= kFrets) {
        return;
    }
    // A left-handed player's strings are mirrored, so string 0 lands on position kStrings - 1. The
    // range check follows the mirroring.
    const int position = leftHanded() ? kStrings - 1 - string : string;
    if (position < 0 || position >= kStrings) {
        return;
    }
    const int i = bitIndex(fret, position);
    const int b = bankOfFret(fret);
    // The LED's bit number is split into byte i / 8 and bit i % 8; for example, i = 13 gives byte
    // 1 with mask 0x20.
    const auto mask = static_cast<std::uint8_t>(1u << (i % 8));
    std::uint8_t& byte = banks_[b][i / 8];
    std::uint8_t next = byte;
    switch (state) {
    case kOff:
        next = byte & static_cast<std::uint8_t>(~mask);
        break;
    case kOn:
        next = byte | mask;
        break;
    case kToggle:
        next = byte ^ mask;
        break;
    // Any other state, such as an unconverted root, leaves the bit and the dirty flag untouched.
    default:
        return;
    }
    // Only a real change marks the bank dirty, so relighting a lit LED sends nothing.
    if (next != byte) {
        byte = next;
        dirty_[b] = true;
    }
}

bool FretLight::isLit(int string, int fret) const {
    const int position = leftHanded() ? kStrings - 1 - string : string;
    if (!validPosition(position, fret)) {
        return false;
    }
    const int i = bitIndex(fret, position);
    return (banks_[bankOfFret(fret)][i / 8] >> (i % 8)) & 1;
}

bool FretLight::getBinaryState(int byte, int bit, int fret) const {
    // Reads a raw byte and bit of the fret's bank without mirroring for handedness.
    if (byte < 0 || byte > 7 || bit < 0 || bit > 7 || fret < 0) {
        return false;
    }
    return (banks_[bankOfFret(fret)][byte] >> bit) & 1;
}

void FretLight::sendCurrentSetting() {
    for (int b = 0; b < kBanks; ++b) {
        if (dirty_[b]) {
            // The flag is cleared before queueing. When the link is off, `queueBank` drops the
            // bank, and the change is not resent until the bank changes again.
            dirty_[b] = false;
            queueBank(b);
        }
    }
}

void FretLight::queueBank(int bank) {
    if (!env_.linkOn || !env_.linkOn()) {
        return;
    }
    // A bank already waiting keeps its place: it goes out with its bytes of that moment.
    if (std::find(pending_.begin(), pending_.end(), bank) == pending_.end()) {
        pending_.push_back(bank);
    }
    // An idle sender sends at once, but never sooner than a tick after its last frame: the guitar
    // takes a frame per 15 ms, and banks that wait meanwhile go out with their latest bytes.
    const double now = env_.mainQueue ? env_.mainQueue->clock().now() : 0;
    // For example, with lastSend_ 1.000 s, now 1.005 s and a tick of about 0.0167 s, the next tick
    // waits about 0.0117 s. Before the first send, lastSend_ is -1, so the wait clamps to 0. The
    // call does nothing while a tick is already posted.
    ensureTicking(std::max(0.0, lastSend_ + kTick - now));
}

void FretLight::resetFrames(std::uint8_t fill) {
    for (int b = 0; b < kBanks; ++b) {
        std::fill_n(banks_[b].begin(), 6, fill);
        // Only bytes 0–5 carry LED bits. Byte 6 holds the 1-based bank number and byte 7 is zero,
        // so a 0xFF fill lights LEDs without touching the header.
        banks_[b][6] = static_cast<std::uint8_t>(b + 1);
        banks_[b][7] = 0;
        dirty_[b] = true;
    }
}

void FretLight::clearData() {
    // `clearSchedulers` turns the flash groups' LEDs off and queues them; clearing `pending_`
    // afterwards drops those sends. The reset then leaves every bank dirty but not yet queued.
    clearSchedulers();
    pending_.clear();
    resetFrames(0x00);
}

void FretLight::clearDataToOn() {
    clearSchedulers();
    pending_.clear();
    resetFrames(0xFF);
}

void FretLight::clearAndSend() {
    clearData();
    sendCurrentSetting();
}

// ---- Flashing ----

FretLightLEDFlashGroup::SetLed FretLight::ledSetter() {
    // The setter goes straight to `setLedBits`, so flash groups never re-enter the root-note
    // handling of `setLED`.
    return [this](int state, int string, int fret) { setLedBits(state, string, fret); };
}

FretLightLEDFlashGroup& FretLight::getFlashGroup(double on, double off) {
    // Keyed by milliseconds: groups of different sub-second durations stay apart.
    const std::pair key{static_cast<int>(on * 1000 + 0.5), static_cast<int>(off * 1000 + 0.5)};
    auto& group = groups_[key];
    // Groups are created once and kept for the object's life. `flashingLedGroups_` holds raw
    // pointers into this map, and `clearSchedulers` empties only that list, so the pointers stay
    // valid.
    if (!group) {
        group = std::make_unique<FretLightLEDFlashGroup>(on, off);
    }
    return *group;
}

void FretLight::addFlashingLED(int string, int fret) {
    // A position that is off the neck or already flashing is ignored, so a group never gets the
    // same LED twice.
    if (!validPosition(string, fret) || flashTable_[string][fret] == kRoot) {
        return;
    }
    FretLightLEDFlashGroup& group = getFlashGroup(kFlashOn, kFlashOff);
    group.addLed(string, fret);
    if (std::find(flashingLedGroups_.begin(), flashingLedGroups_.end(), &group) ==
        flashingLedGroups_.end()) {
        flashingLedGroups_.push_back(&group);
    }
    group.setRunning(true);
    flashTable_[string][fret] = kRoot;
    ensureTicking();
}

bool FretLight::isFlashing(int string, int fret) const {
    return validPosition(string, fret) && flashTable_[string][fret] == kRoot;
}

void FretLight::removeFlashingLED(int string, int fret) {
    if (!isFlashing(string, fret)) {
        return;
    }
    for (FretLightLEDFlashGroup* group : flashingLedGroups_) {
        if (group->contains(string, fret)) {
            // Each group holding the LED removes it through the setter. The LED is then forced off
            // and its bank queued, whatever phase it was in.
            group->removeLed(string, fret, ledSetter());
        }
    }
    flashTable_[string][fret] = 0;
    setLedBits(kOff, string, fret);
    sendCurrentSetting();
}

void FretLight::setFlashState(bool running) {
    for (FretLightLEDFlashGroup* group : flashingLedGroups_) {
        group->setRunning(running);
    }
    if (running && !flashingLedGroups_.empty()) {
        ensureTicking();
    }
}

void FretLight::clearSchedulers() {
    stopScrolling();
    for (auto& row : flashTable_) {
        row.fill(0);
    }
    for (FretLightLEDFlashGroup* group : flashingLedGroups_) {
        group->stop(ledSetter());
    }
    flashingLedGroups_.clear();
    sendCurrentSetting();
}

// ---- Sending ----

void FretLight::ensureTicking(double after) {
    // Does nothing while a tick is already posted, when there is no queue, or when the link is
    // off. In those cases `ticking_` stays false, so a later call can still start one.
    if (ticking_ || !env_.mainQueue || !env_.linkOn || !env_.linkOn()) {
        return;
    }
    ticking_ = true;
    std::weak_ptr<bool> alive = alive_;
    env_.mainQueue->postAfter(after, [this, alive] {
        // The callback may outlive the object; the shared flag turns it into a no-op after
        // destruction.
        if (const auto a = alive.lock(); a && *a) {
            tick();
        }
    });
}

void FretLight::tick() {
    // Cleared first so the `ensureTicking` calls below can post the next tick.
    ticking_ = false;
    if (!env_.linkOn || !env_.linkOn()) {
        // With the link off, waiting banks are dropped and no further tick is posted.
        pending_.clear();
        return;
    }
    const double now = env_.mainQueue->clock().now();
    bool flashing = false;
    for (FretLightLEDFlashGroup* group : flashingLedGroups_) {
        if (!group->running() || group->empty()) {
            continue;
        }
        flashing = true;
        if (group->due(now)) {
            group->flashLEDs(now, ledSetter());
        }
    }
    // LEDs changed by flashing in this tick become pending at once and can go out in this same
    // tick.
    sendCurrentSetting();
    if (!pending_.empty()) {
        const auto service = env_.service ? env_.service() : nullptr;
        if (!service) {
            // While no guitar is ready, the bank stays at the front and the tick retries after
            // kWaitForGuitar rather than after every tick.
            ensureTicking(kWaitForGuitar);
            return;
        }
        const int b = pending_.front();
        pending_.erase(pending_.begin());
        // One bank goes out per tick, with its bytes as they are now, not as they were when it was
        // queued.
        service->writeFretLightData(banks_[b]);
        lastSend_ = now;
    }
    if (!pending_.empty() || flashing) {
        ensureTicking();
    }
}

// ---- Text ----

std::vector<FretLight::Position> FretLight::showText(const std::string& text) {
    if (!leftHanded()) {
        return showText(text, 21, 0);
    }
    const std::u32string chars = upperCased(text);
    const auto blanks = std::count(chars.begin(), chars.end(), U' ');
    // A left-handed start fret of 4 frets per character minus 3 per space; for example, "AB C"
    // gives 4 × 4 − 3 × 1 = 13.
    return showText(text, static_cast<int>(4 * chars.size() - 3 * blanks), 0);
}

std::vector<FretLight::Position> FretLight::showText(const std::string& text, int startFret,
                                                     int offset) {
    // `showText` clears first, which stops flashing and scrolling. Scroll steps call `drawText`
    // directly so they do not stop themselves.
    clearData();
    return drawText(text, startFret, offset);
}

std::vector<FretLight::Position> FretLight::drawText(const std::string& text, int startFret,
                                                     int offset) {
    resetFrames(0x00);
    std::vector<Position> lit;
    std::u32string chars = upperCased(text);
    const bool left = leftHanded();
    if (left) {
        std::reverse(chars.begin(), chars.end());
        // For a left-handed player, the offset shifts the start fret down, but only when the start
        // is at fret 22 or beyond.
        if (startFret >= 22) {
            startFret -= offset;
        }
    }
    static constexpr int kRightOrder[] = {0, 1, 2};
    static constexpr int kLeftOrder[] = {2, 1, 0};
    const int* order = left ? kLeftOrder : kRightOrder;
    int f = startFret;
    // The offset skips that many leading characters, with a negative offset treated as 0. Drawing
    // stops once the frets run below 0.
    for (std::size_t index = std::max(offset, 0); index < chars.size() && f >= 0; ++index) {
        const char32_t c = chars[index];
        const auto& columns = glyph(c);
        for (int k = 0; k < 3; ++k) {
            const std::uint8_t column = columns[order[k]];
            // An empty first or second column is skipped, narrowing the glyph. The third column
            // always takes a fret even when empty.
            if (k < 2 && column == 0) {
                continue; // an empty leading column takes no fret
            }
            for (int bit = 2; bit <= 6; ++bit) {
                if (column & (1u << bit)) {
                    // Glyph bits 2–6 become strings 0–4. `setLedBits` mirrors for handedness,
                    // while `lit` keeps unmirrored positions and only those on the neck.
                    const int string = bit - 2;
                    setLedBits(kOn, string, f);
                    if (validPosition(string, f)) {
                        lit.emplace_back(string, f);
                    }
                }
            }
            --f;
            if (f < 0) {
                break;
            }
        }
        // Characters other than blanks get one empty fret after them; blank characters do not.
        if (!isBlank(c)) {
            --f; // the gap between characters
        }
    }
    return lit;
}

void FretLight::animateText(const std::string& text, int delayMs) {
    stopScrolling();
    // A text with no code points is never scheduled; the guitar is just cleared.
    if (upperCased(text).empty()) {
        clearAndSend();
        return;
    }
    scroll_ = TextAnimationData{text, 21, 0};
    animationDelayMS_ = std::max(delayMs, kShortestScrollStepMs);
    scrolling_ = true;
    // Starts at now because `scheduleTextScroll` adds one delay, so the first step comes one delay
    // after the call.
    nextScrollTime_ = env_.mainQueue ? env_.mainQueue->clock().now() : 0;
    scheduleTextScroll(scrollGeneration_);
}

void FretLight::stopScrolling() {
    scrolling_ = false;
    ++scrollGeneration_; // a step already scheduled does nothing
}

void FretLight::scheduleTextScroll(std::uint64_t generation) {
    if (!env_.mainQueue) {
        return;
    }
    // Each step is due a whole delay after the one before, however late that one ran; after a
    // long stall the steps start afresh rather than catch up in a burst.
    const double now = env_.mainQueue->clock().now();
    // For example, with a 200 ms delay and nextScrollTime_ 5.0 s, a call at 5.05 s schedules 5.2
    // s. A call at 7.0 s schedules 7.0 s, so the step runs at once.
    nextScrollTime_ = std::max(nextScrollTime_ + animationDelayMS_ / 1000.0, now);
    std::weak_ptr<bool> alive = alive_;
    env_.mainQueue->postAt(nextScrollTime_, [this, alive, generation] {
        if (const auto a = alive.lock(); a && *a) {
            showScheduledText(generation);
        }
    });
}

void FretLight::showScheduledText(std::uint64_t generation) {
    // A step posted before `stopScrolling` or a newer `animateText` carries an old generation and
    // is dropped.
    if (!scrolling_ || generation != scrollGeneration_) {
        return;
    }
    TextAnimationData& d = scroll_;
    const auto lit = drawText(d.text, d.fret, d.textOffset);
    sendCurrentSetting();
    if (textListener_) {
        textListener_(lit);
    }
    const int length = static_cast<int>(upperCased(d.text).size());
    // Right-handed text first sheds characters at fret 21, then re-enters from fret 0. For "HI",
    // the steps draw (21,0), (21,1) and (21,2); the offset then passes 2, so the next steps are
    // (0,0), (1,0) and on up to (21,0).
    if (!leftHanded()) {
        if (++d.fret > 21) {
            d.fret = 21;
            if (++d.textOffset > length) {
                // The text has left the neck: it enters again from the nut.
                d.fret = 0;
                d.textOffset = 0;
            }
        }
    } else {
        // Left-handed text walks toward fret 0 and sheds characters there. On wrap, for a length
        // of 2, the fret becomes 23 with offset 1; the next step reaches fret 22 and lowers the
        // offset to 0.
        if (--d.fret < 0) {
            d.fret = 0;
            if (++d.textOffset > length) {
                d.fret = length + 21;
                d.textOffset = length - 1;
            }
        } else if (d.fret > 21 && d.textOffset > 0) {
            --d.textOffset;
        }
    }
    // Rescheduled with the same generation, so stopping at any point ends the chain.
    scheduleTextScroll(generation);
}

} // namespace veltano
