#include "core/VeltanoSharedData.h"

#include "platform/Localisation.h"
#include "platform/Log.h"
#include "platform/ManualMainQueue.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/QtDisplayTimer.h"
#include "platform/QtMainQueue.h"
#include "platform/SettingsFileStore.h"
#include "platform/WorkerQueue.h"
#include "theory/Pitch.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace veltano {

namespace {

const std::string kDisplayTick = "com.orvanta.displayTimerTickEvent";
const std::string kPlayNote = "com.orvanta.playNoteNotification";
const std::string kBluetoothStatus = "com.orvanta.UpdateBuetoothStatus";
const std::string kNotConnected = "Not Connected.";

std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}
std::optional<SharedDataEnvironment>& installedEnvironment() {
    static std::optional<SharedDataEnvironment> env;
    return env;
}

} // namespace

SharedDataEnvironment SharedDataEnvironment::standard() {
    SharedDataEnvironment env;
    env.store = std::make_shared<SettingsFileStore>();
    const std::string tables = Paths::tablesDirectory().toStdString();
    env.tableLoader = [tables](const std::string& name) -> std::optional<Value> {
        auto v = PropertyList::fromFile(tables + "/" + name + ".plist");
        if (!v) {
            qCWarning(lcCore) << "data table missing or unreadable:"
                              << QString::fromStdString(name);
        }
        return v;
    };
    env.translate = &Localisation::translate;
    env.mainQueue = std::make_shared<QtMainQueue>(QCoreApplication::instance());
    env.makeQueue = [](const std::string& label, QueueKind kind) -> std::shared_ptr<TaskQueue> {
        if (kind == QueueKind::Concurrent) {
            return WorkerQueue::concurrent(label);
        }
        return WorkerQueue::serial(label);
    };
    env.makeDisplayTimer = [] { return std::make_unique<QtDisplayTimer>(); };
    env.clock = &MediaClock::system();
    env.notifications = &NotificationCenter::defaultCenter();
    env.resourcesDirectory = Paths::resourcesDirectory().toStdString();
    env.documentsDirectory = Paths::documentsDirectory().toStdString();
    return env;
}

SharedDataEnvironment SharedDataEnvironment::offline(const std::string& tablesDirectory,
                                                     ManualClock& clock) {
    SharedDataEnvironment env;
    env.store = std::make_shared<MemoryKeyValueStore>();
    env.tableLoader = [tablesDirectory](const std::string& name) -> std::optional<Value> {
        if (tablesDirectory.empty()) {
            return std::nullopt;
        }
        return PropertyList::fromFile(tablesDirectory + "/" + name + ".plist");
    };
    env.translate = [](const std::string& s) { return s; };
    env.mainQueue = std::make_shared<ManualMainQueue>(clock);
    auto work = std::make_shared<ManualMainQueue>(clock);
    env.makeQueue = [work](const std::string&, QueueKind) { return work; };
    env.makeDisplayTimer = [] { return std::make_unique<ManualDisplayTimer>(); };
    env.clock = &clock;
    return env;
}

VeltanoSharedData::VeltanoSharedData(SharedDataEnvironment env)
    : env_(std::move(env)), settings_(std::make_unique<Settings>(*env_.store)),
      tables_(env_.tableLoader, env_.translate ? env_.translate : &Localisation::translate,
              [this] { return settings_->advanced(); }) {
    if (!env_.translate) {
        env_.translate = &Localisation::translate;
    }
    if (!env_.clock) {
        env_.clock = &MediaClock::system();
    }
    if (!env_.notifications) {
        env_.notifications = &NotificationCenter::defaultCenter();
    }
    // The display timer sleeps while nobody listens to its tick or pulse, and wakes for the first
    // listener (an idle window then costs no CPU).
    env_.notifications->setObserverAddedHandler([this, alive = alive_](const std::string& name) {
        if (name != kDisplayTick && name != kPlayNote) {
            return;
        }
        auto wake = [this, alive] {
            if (*alive && displayLinkIdle_) {
                displayLinkIdle_ = false;
                applyDisplayLinkState();
            }
        };
        if (env_.mainQueue) {
            env_.mainQueue->post(wake);
        }
    });
    settings_->setInstrumentLeftHandler([this](const std::string& old) {
        if (auto player = getAudioPlayer(old)) {
            player->allNotesOff();
        }
    });
}

VeltanoSharedData::~VeltanoSharedData() {
    *alive_ = false;
    env_.notifications->setObserverAddedHandler(nullptr);
    settings_->setInstrumentLeftHandler(nullptr);
    // Workers may still hold tasks that reach back into this object: stop them first.
    chordCalc_.reset();
    high_.reset();
    fretlightQueue_.reset();
    bg_.reset();
    playNotes_.reset();
}

VeltanoSharedData& VeltanoSharedData::sharedInstance() {
    static VeltanoSharedData* instance = [] {
        std::lock_guard lock(instanceMutex());
        auto& env = installedEnvironment();
        auto* shared =
            new VeltanoSharedData(env ? std::move(*env) : SharedDataEnvironment::standard());
        if (shared->env_.prepare) {
            shared->env_.prepare(*shared);
        }
        shared->initialize();
        return shared;
    }();
    return *instance;
}

void VeltanoSharedData::installEnvironment(SharedDataEnvironment env) {
    std::lock_guard lock(instanceMutex());
    installedEnvironment() = std::move(env);
}

void VeltanoSharedData::initialize() {
    if (settings_->midiMode()) {
        enableMidi(true);
    }
    currentKeyIsFlat_ = checkKeyIsFlat(currentKey());
    chordSequenceGap_ = 1000;
    ukulekeBaseNoteMod_ = 12;
    capoPosition_ = 0;
    capoPosition2_ = 0;
    getInstrumentModel(currentInstrument());
    isCurrentlyMinor_ = false;
    fretlightEnabled_ = false;
    pauseDisplayLink(false);
}

std::string VeltanoSharedData::tr(const std::string& key) const {
    return env_.translate(key);
}

// ---- Instrument table ----

void VeltanoSharedData::loadInstrumentsOnce() const {
    std::call_once(instrumentsOnce_, [this] {
        Dict table;
        if (const Dict* bundle = tables_.table("Instruments").dictPtr()) {
            for (const auto& [name, record] : *bundle) {
                if (auto stored = settings_->instrumentSettings(name)) {
                    table.set(name, Value(*stored));
                } else {
                    const Dict copy = record.isDict() ? *record.dictPtr() : Dict();
                    table.set(name, Value(copy));
                    settings_->setInstrumentSettings(name, copy);
                }
            }
        }
        std::unique_lock lock(instrumentsMutex_);
        instruments_ = std::move(table);
    });
}

Dict VeltanoSharedData::instruments() const {
    loadInstrumentsOnce();
    std::shared_lock lock(instrumentsMutex_);
    return instruments_;
}

std::optional<Dict> VeltanoSharedData::instrumentRecord(const std::string& name) const {
    loadInstrumentsOnce();
    std::shared_lock lock(instrumentsMutex_);
    const Value* v = instruments_.find(name);
    if (!v || !v->isDict()) {
        return std::nullopt;
    }
    return *v->dictPtr();
}

bool VeltanoSharedData::hasInstrument(const std::string& instrument) const {
    loadInstrumentsOnce();
    std::shared_lock lock(instrumentsMutex_);
    return instruments_.contains(instrument);
}

int VeltanoSharedData::instrumentInt(const std::string& name, const char* key, int fallback) const {
    loadInstrumentsOnce();
    std::shared_lock lock(instrumentsMutex_);
    const Value* record = instruments_.find(name);
    const std::int64_t v = record ? (*record)[key].toInt(0) : 0;
    if (v == 0 || v < INT32_MIN || v > INT32_MAX) {
        return fallback;
    }
    return static_cast<int>(v);
}

std::string VeltanoSharedData::instrumentString(const std::string& name, const char* key,
                                                const std::string& fallback) const {
    loadInstrumentsOnce();
    std::shared_lock lock(instrumentsMutex_);
    const Value* record = instruments_.find(name);
    if (!record || !(*record)[key].isString()) {
        return fallback;
    }
    return (*record)[key].toString();
}

int VeltanoSharedData::instrumentNumberOfStrings(const std::string& name) const {
    return static_cast<std::int16_t>(instrumentInt(name, "Strings", 6));
}

std::vector<int> VeltanoSharedData::instrumentStringNotes(const std::string& name) const {
    loadInstrumentsOnce();
    std::shared_lock lock(instrumentsMutex_);
    const Value* record = instruments_.find(name);
    return record ? intList((*record)["StringNotes"]) : std::vector<int>{};
}

int VeltanoSharedData::instrumentFretsToDisplay(const std::string& name) const {
    return instrumentInt(name, "FretsToDisplay", 11);
}

int VeltanoSharedData::instrumentFretSpacing(const std::string& name) const {
    return instrumentInt(name, "FretSpacing", 8);
}

int VeltanoSharedData::instrumentFretElementHeight(const std::string& name) const {
    return instrumentInt(name, "FretElementHeight", 280);
}

int VeltanoSharedData::instrumentFretElementWidth(const std::string& name) const {
    const int n = instrumentFretsToDisplay(name);
    if (n < 1) {
        return 65; // no frets to share the width: the narrowest sensible fret
    }
    // Each fret is 0.985 times as wide as the one before; the displayed frets share 1000 units.
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        sum += std::pow(2.0f, static_cast<float>(-0.02180437031834845 * i));
    }
    const float width = std::trunc(1000.0f / sum);
    return width < 1.0f ? 65 : static_cast<int>(width);
}

int VeltanoSharedData::instrumentSupportedFrets(const std::string& name) const {
    return instrumentInt(name, "SupportedFrets", 22);
}

std::string VeltanoSharedData::instrumentIcon(const std::string& name) const {
    return instrumentString(name, "InstrumentIcon", "guitarIcon");
}

std::string VeltanoSharedData::instrumentFretImageName(const std::string& name) const {
    return instrumentString(name, "FretImageName", "FretSilver");
}

std::string VeltanoSharedData::instrumentStringBaseName(const std::string& name) const {
    return instrumentString(name, "StringBaseName", "SteelString");
}

namespace {
std::set<int> fretSet(const Value& list, std::set<int> fallback) {
    const auto frets = intList(list);
    return frets.empty() ? fallback : std::set<int>(frets.begin(), frets.end());
}
} // namespace

std::set<int> VeltanoSharedData::instrumentDottedFretsPositions(const std::string& name) const {
    const auto record = instrumentRecord(name);
    return fretSet(record ? Value(*record)["DottedFrets"] : Value(), {3, 5, 7, 9});
}

std::set<int>
VeltanoSharedData::instrumentDottedFretsDoublePositions(const std::string& name) const {
    const auto record = instrumentRecord(name);
    return fretSet(record ? Value(*record)["DottedFretsDouble"] : Value(), {12});
}

bool VeltanoSharedData::instrumentPianoSound(const std::string& name) const {
    const auto record = instrumentRecord(name);
    return record && BundleTables::booleanValueForKey(Value(*record)["PianoSound"]);
}

bool VeltanoSharedData::instrumentVisible(const std::string& name) const {
    const auto record = instrumentRecord(name);
    return record && BundleTables::booleanValueForKey(Value(*record)["Visible"]);
}

double VeltanoSharedData::instrumentReverb(const std::string& name) const {
    const auto record = instrumentRecord(name);
    return record ? Value(*record)["Reverb"].toDouble(0) : 0.0;
}

double VeltanoSharedData::instrumentDistortion(const std::string& name) const {
    const auto record = instrumentRecord(name);
    return record ? Value(*record)["Distortion"].toDouble(0) : 0.0;
}

std::string VeltanoSharedData::instrumentFretboardMaterial(const std::string& name) const {
    return instrumentString(name, "Material", settings_->fretboardMaterial());
}

std::string VeltanoSharedData::instrumentSoundIdentifier(const std::string& name) const {
    return instrumentString(name, "SoundIdentifier", name);
}

void VeltanoSharedData::writeInstrumentKey(const std::string& name, const char* key,
                                           const Value& v) {
    loadInstrumentsOnce();
    Dict record;
    {
        std::unique_lock lock(instrumentsMutex_);
        Value* existing = instruments_.find(name);
        if (!existing || !existing->isDict()) {
            qCWarning(lcCore) << "no instrument named" << QString::fromStdString(name);
            return;
        }
        existing->dictPtr()->set(key, v);
        record = *existing->dictPtr();
    }
    settings_->setInstrumentSettings(name, record);
}

void VeltanoSharedData::setInstrumentVisible(const std::string& name, const Value& v) {
    writeInstrumentKey(name, "Visible", v);
}

void VeltanoSharedData::setInstrumentReverb(const std::string& name, const Value& v) {
    if (auto player = getAudioPlayer(name)) {
        player->setReverb(static_cast<float>(v.toDouble(0)));
    }
    writeInstrumentKey(name, "Reverb", v);
}

void VeltanoSharedData::setInstrumentDistortion(const std::string& name, const Value& v) {
    if (auto player = getAudioPlayer(name)) {
        player->setDistortionWithOverall(static_cast<float>(v.toDouble(0)));
    }
    writeInstrumentKey(name, "Distortion", v);
}

void VeltanoSharedData::setInstrumentPianoSound(const std::string& name, const Value& v) {
    writeInstrumentKey(name, "PianoSound", v);
}

void VeltanoSharedData::setInstrumentFretboardMaterial(const std::string& name, const Value& v) {
    writeInstrumentKey(name, "Material", v);
}

void VeltanoSharedData::setInstrumentFretScale(const std::string& name, const Value& v) {
    writeInstrumentKey(name, "FretsToDisplay", v);
}

Dict VeltanoSharedData::enabledInstruments() const {
    Dict enabled;
    for (const auto& [name, record] : instruments()) {
        if (BundleTables::booleanValueForKey(record["Visible"])) {
            enabled.set(name, record);
        }
    }
    return enabled;
}

std::vector<std::string> VeltanoSharedData::sortedInstrumentList() const {
    auto names = enabledInstruments().keys();
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Sounds, help ----

std::vector<std::string> VeltanoSharedData::metronomeSoundNames() const {
    std::lock_guard lock(selectionMutex_);
    return metronomeSoundNames_;
}

void VeltanoSharedData::setMetronomeSoundName(int index, const std::string& name) {
    std::lock_guard lock(selectionMutex_);
    if (index >= 0 && static_cast<std::size_t>(index) < metronomeSoundNames_.size()) {
        metronomeSoundNames_[static_cast<std::size_t>(index)] = name;
    }
}

std::map<std::string, std::shared_ptr<OneShotPlayer>> VeltanoSharedData::soundPlayers() {
    std::call_once(soundPlayersOnce_, [this] {
        if (!env_.makeOneShotPlayer) {
            return;
        }
        for (const char* sample : {"WoodBlock", "Kick", "HiHat", "Bongo", "Snare"}) {
            if (auto p = env_.makeOneShotPlayer(sample)) {
                soundPlayers_[sample] = std::move(p);
            }
        }
    });
    return soundPlayers_;
}

void VeltanoSharedData::playSound(const std::string& fileName) {
    const std::string key = fileName.substr(0, fileName.rfind('.'));
    const auto players = soundPlayers();
    if (auto it = players.find(key); it != players.end() && it->second) {
        it->second->play();
    }
}

std::string VeltanoSharedData::helpBundle() const {
    return env_.resourcesDirectory + "/" + tables_.getHelpPath("HELP_BOOK_NAME");
}

std::string VeltanoSharedData::baseLocalURL() const {
    return "file://" + helpBundle();
}

// ---- Current instruments and engines ----

std::string VeltanoSharedData::defaultInstrument() const {
    const Dict table = instruments();
    return table.empty() ? std::string() : table.front().first;
}

std::string VeltanoSharedData::defaultInstrument2() const {
    const Dict table = instruments();
    return table.empty() ? std::string() : table.back().first;
}

std::string VeltanoSharedData::resolveInstrument(const std::string& stored, bool second) const {
    if (hasInstrument(stored)) {
        return stored;
    }
    return second ? defaultInstrument2() : defaultInstrument();
}

std::string VeltanoSharedData::resolvedOnce(std::optional<std::string>& slot, bool second) const {
    {
        std::lock_guard lock(selectionMutex_);
        if (slot) {
            return *slot;
        }
    }
    const std::string stored =
        second ? settings_->currentInstrument2() : settings_->currentInstrument();
    const std::string resolved = resolveInstrument(stored, second);
    std::lock_guard lock(selectionMutex_);
    if (!slot) {
        slot = resolved;
    }
    return *slot;
}

std::string VeltanoSharedData::currentInstrument() const {
    return resolvedOnce(currentInstrument_, false);
}

std::string VeltanoSharedData::currentInstrument2() const {
    return resolvedOnce(currentInstrument2_, true);
}

void VeltanoSharedData::setCurrentInstrument(const std::string& requested) {
    const std::string name = hasInstrument(requested) ? requested : defaultInstrument();
    if (name == currentInstrument()) {
        return;
    }
    tables_.dropChordTypeLists();
    {
        std::lock_guard lock(selectionMutex_);
        currentInstrument_ = name;
    }
    auto engine = getInstrumentModel(name);
    auto player = getAudioPlayer(name);
    {
        std::lock_guard lock(playersMutex_);
        audioPlayer_ = player;
    }
    engine->setCurrentInstrument(name);
}

void VeltanoSharedData::setCurrentInstrument2(const std::string& name) {
    std::lock_guard lock(selectionMutex_);
    currentInstrument2_ = name;
}

std::shared_ptr<InstrumentToolsModel>
VeltanoSharedData::getInstrumentModel(const std::string& name) {
    const std::string instrument = name.empty() ? currentInstrument() : name;
    std::lock_guard lock(enginesMutex_);
    auto& engine = instrumentModelsForInstrument_[instrument];
    if (!engine) {
        engine = std::make_shared<InstrumentToolsModel>(instrument, *this);
    }
    return engine;
}

std::shared_ptr<NotePlayer> VeltanoSharedData::getAudioPlayer(const std::string& instrument) {
    const std::string identifier =
        instrumentPianoSound(instrument) ? "Piano" : instrumentSoundIdentifier(instrument);
    std::lock_guard lock(playersMutex_);
    auto& player = audioPlayerForInstrument_[identifier];
    if (!player && env_.makeNotePlayer) {
        player = env_.makeNotePlayer(identifier);
    }
    return player;
}

std::shared_ptr<NotePlayer> VeltanoSharedData::audioPlayer() {
    {
        std::lock_guard lock(playersMutex_);
        if (audioPlayer_) {
            return audioPlayer_;
        }
    }
    auto player = getAudioPlayer(currentInstrument());
    std::lock_guard lock(playersMutex_);
    if (!audioPlayer_) {
        audioPlayer_ = player;
    }
    return audioPlayer_;
}

int VeltanoSharedData::baseNoteForCurrentInstrument() {
    const std::string instrument = currentInstrument();
    const auto engine = getInstrumentModel(instrument);
    const auto notes = instrumentStringNotes(instrument);
    int lowest = 128;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        int v = notes[i] + engine->getStringModifier(static_cast<int>(i));
        if (instrument == "Ukulele") {
            v -= ukulekeBaseNoteMod_;
        }
        lowest = std::min(lowest, v);
    }
    return lowest;
}

// ---- Key, chord and scale ----

bool VeltanoSharedData::checkKeyIsFlat(const std::string& key) const {
    return keyIsFlat(key, isCurrentlyMinor_);
}

std::string VeltanoSharedData::currentKey() const {
    std::lock_guard lock(selectionMutex_);
    if (!currentKey_) {
        currentKey_ = settings_->currentKey();
        // First read: the flat rule follows the stored key.
        currentKeyIsFlat_ = checkKeyIsFlat(*currentKey_);
    }
    return *currentKey_;
}

bool VeltanoSharedData::currentKeyIsFlat() const {
    currentKey();
    return currentKeyIsFlat_;
}

void VeltanoSharedData::setCurrentKey(const std::optional<std::string>& name) {
    if (!name) {
        qCInfo(lcCore) << "set to null";
        return;
    }
    {
        std::lock_guard lock(selectionMutex_);
        currentKey_ = *name;
    }
    recomputeKeyIsFlat();
    settings_->setCurrentKey(*name);
}

void VeltanoSharedData::recomputeKeyIsFlat() {
    currentKeyIsFlat_ = checkKeyIsFlat(currentKey());
}

std::string VeltanoSharedData::chordType() const {
    std::lock_guard lock(selectionMutex_);
    if (!chordType_) {
        chordType_ = settings_->currentScale();
    }
    return *chordType_;
}

std::string VeltanoSharedData::scaleType() const {
    std::lock_guard lock(selectionMutex_);
    if (!scaleType_) {
        std::string stored = settings_->currentScale();
        // A stored name that is no scale (a chord type such as "7th") shows the major scale.
        if (!tables_.getScaleDefinition(stored)) {
            stored = tr("Major");
        }
        scaleType_ = stored;
    }
    return *scaleType_;
}

void VeltanoSharedData::setChordType(const std::string& name) {
    const std::string minor = tr("Minor");
    const std::string major = tr("Major");
    {
        std::lock_guard lock(selectionMutex_);
        chordType_ = name;
    }
    if (name.find(minor) != std::string::npos) {
        isCurrentlyMinor_ = true;
        {
            std::lock_guard lock(selectionMutex_);
            scaleType_ = minor;
        }
        settings_->setCurrentScale(minor);
    } else {
        if (name.find(major) != std::string::npos) {
            {
                std::lock_guard lock(selectionMutex_);
                scaleType_ = major;
            }
            settings_->setCurrentScale(major);
        }
        isCurrentlyMinor_ = false;
    }
    recomputeKeyIsFlat();
}

void VeltanoSharedData::setScaleType(const std::string& name) {
    const std::string minor = tr("Minor");
    const std::string major = tr("Major");
    {
        std::lock_guard lock(selectionMutex_);
        scaleType_ = name;
    }
    if (name.find(minor) != std::string::npos) {
        isCurrentlyMinor_ = true;
        std::lock_guard lock(selectionMutex_);
        chordType_ = minor;
    } else {
        if (name.find(major) != std::string::npos) {
            std::lock_guard lock(selectionMutex_);
            chordType_ = major;
        }
        isCurrentlyMinor_ = false;
    }
    settings_->setCurrentScale(chordType());
    recomputeKeyIsFlat();
}

Value::Array VeltanoSharedData::currentChordArray() const {
    std::lock_guard lock(selectionMutex_);
    return currentChordArray_;
}

void VeltanoSharedData::setCurrentChordArray(Value::Array chords) {
    std::lock_guard lock(selectionMutex_);
    currentChordArray_ = std::move(chords);
}

std::string VeltanoSharedData::context() const {
    std::lock_guard lock(selectionMutex_);
    return context_;
}

void VeltanoSharedData::setContext(const std::string& name) {
    std::lock_guard lock(selectionMutex_);
    context_ = name;
}

// ---- Display and orientation ----

void VeltanoSharedData::setShowChordFingering(bool show) {
    showChordFingering_ = show;
    if (env_.retitleMenuItem) {
        env_.retitleMenuItem("Fretboard", "Chord Fingering",
                             show ? "Show Chord Notes" : "Show Chord Fingering");
    }
}

AffineTransform VeltanoSharedData::getOrientationTransform() const {
    return getOrientationTransform(1.0, settings_->leftHandedNess(), settings_->flipGuitar());
}

AffineTransform VeltanoSharedData::getOrientationTransform(double scale, bool mirrored,
                                                           bool flipped) {
    AffineTransform t{scale, 0, 0, scale, 0, 0};
    if (mirrored) {
        // A second scaling by (-scale, scale) mirrors left and right.
        t.a *= -scale;
        t.b *= -scale;
        t.c *= scale;
        t.d *= scale;
    }
    if (flipped) {
        // Rotation by pi: every linear coefficient changes sign.
        const double cosPi = std::cos(std::numbers::pi);
        const double sinPi = std::sin(std::numbers::pi);
        const AffineTransform r = t;
        t.a = cosPi * r.a + sinPi * r.c;
        t.b = cosPi * r.b + sinPi * r.d;
        t.c = -sinPi * r.a + cosPi * r.c;
        t.d = -sinPi * r.b + cosPi * r.d;
    }
    return t;
}

const ChordColourScheme& VeltanoSharedData::colourSchemeLightOnDark() const {
    std::call_once(coloursOnce_, [this] {
        const Value& named = tables_.table("NamedColours");
        auto colour = [&](const char* name, Rgba fallback) {
            const Value& c = named[name];
            if (c.size() < 3) {
                return fallback;
            }
            return Rgba{static_cast<int>(c.at(0).toInt()), static_cast<int>(c.at(1).toInt()),
                        static_cast<int>(c.at(2).toInt()),
                        c.size() > 3 ? c.at(3).toDouble(1.0) : 1.0};
        };
        colours_.textColour = colour("labelColor", {235, 235, 240, 1.0});
        colours_.openStringColour = colour("openStringColourLight", {230, 230, 230, 1.0});
        colours_.openStringColourFill = colour("openStringColourFillLight", {40, 40, 44, 1.0});
        colours_.unusedStringColour = colour("unusedStringColourLight", {120, 120, 128, 1.0});
        colours_.stringColour = colour("stringColourLight", {200, 200, 205, 1.0});
        colours_.rootNoteColour = colour("rootNoteColourLight", {255, 60, 61, 1.0});
        colours_.fingeringColour = colour("fingeringColourLight", {60, 132, 249, 1.0});
        colours_.fretColour = colour("fretColourLight", {170, 170, 175, 1.0});
        colours_.alternateNoteColour = colour("alternateNoteColourLight", {24, 193, 36, 1.0});
        colours_.mode = "Light";
        colours_.defined = true;
    });
    return colours_;
}

// ---- Timers and queues ----

DisplayTimer& VeltanoSharedData::displayLinkTimer() {
    if (!displayTimer_) {
        displayTimer_ = env_.makeDisplayTimer ? env_.makeDisplayTimer()
                                              : std::make_unique<ManualDisplayTimer>();
        displayTimer_->setPaused(true);
        displayTimer_->setCallback([this] { syncFired(); });
        if (env_.mainQueue) {
            env_.notifications->postOn(*env_.mainQueue, Notification{kDisplayTick, {}, {}});
        }
    }
    return *displayTimer_;
}

void VeltanoSharedData::pauseDisplayLink(bool paused) {
    displayLinkPaused_ = paused;
    if (!paused) {
        displayLinkIdle_ = false;
    }
    applyDisplayLinkState();
}

void VeltanoSharedData::applyDisplayLinkState() {
    displayLinkTimer().setPaused(displayLinkPaused_ || displayLinkIdle_);
}

void VeltanoSharedData::stopDisplayLink() {
    if (displayTimer_) {
        displayTimer_->setPaused(true);
        displayTimer_.reset();
    }
    displayLinkPaused_ = true;
}

void VeltanoSharedData::syncFired() {
    if (env_.notifications->observerCount(kDisplayTick) == 0 &&
        env_.notifications->observerCount(kPlayNote) == 0) {
        displayLinkIdle_ = true;
        applyDisplayLinkState();
        return;
    }
    if (env_.mainQueue) {
        env_.notifications->postOn(*env_.mainQueue, Notification{kDisplayTick, {}, {}});
    }
    const double now = env_.clock->now();
    const double gap = nextPulseTime_ - now;
    if (gap > 0.016) {
        return;
    }
    NotificationCenter* center = env_.notifications;
    queuePlayNotes().postAt(now + gap - 0.001, [center] { center->post(kPlayNote); });
    nextPulseTime_ = now + 0.1 * settings_->scaleIntervalPlayback();
}

TaskQueue& VeltanoSharedData::queue(const std::string& label, QueueKind kind,
                                    std::shared_ptr<TaskQueue>& slot, std::once_flag& once) {
    std::call_once(once, [&] {
        slot = env_.makeQueue ? env_.makeQueue(label, kind)
                              : (kind == QueueKind::Concurrent
                                     ? std::shared_ptr<TaskQueue>(WorkerQueue::concurrent(label))
                                     : std::shared_ptr<TaskQueue>(WorkerQueue::serial(label)));
    });
    return *slot;
}

TaskQueue& VeltanoSharedData::queueChordCalc() {
    std::ostringstream label;
    label << "chordCalc" << static_cast<const void*>(this);
    return queue(label.str(), QueueKind::Concurrent, chordCalc_, chordCalcOnce_);
}

TaskQueue& VeltanoSharedData::queueMain() {
    return *env_.mainQueue;
}

TaskQueue& VeltanoSharedData::queueHigh() {
    return queue("high", QueueKind::Serial, high_, highOnce_);
}

TaskQueue& VeltanoSharedData::queueFretlight() {
    return queue("fretlight", QueueKind::Serial, fretlightQueue_, fretlightOnce_);
}

TaskQueue& VeltanoSharedData::queueBGProcessing() {
    return queue("background", QueueKind::Serial, bg_, bgOnce_);
}

TaskQueue& VeltanoSharedData::queuePlayNotes() {
    return queue("playNotes", QueueKind::Serial, playNotes_, playNotesOnce_);
}

// ---- Fretlight and MIDI ----

std::shared_ptr<FretlightDiscovery> VeltanoSharedData::fretlightDiscovery() {
    return services_.service<FretlightDiscovery>("fretlightDiscovery");
}

void VeltanoSharedData::setFretlightEnabled(bool on) {
    const bool was = fretlightEnabled_;
    if (!on) {
        if (was) {
            if (auto discovery = fretlightDiscovery()) {
                discovery->stopScanning();
            }
        }
        setBluetoothStatus(kNotConnected);
    } else if (!was && bluetoothStatus() == kNotConnected) {
        setBluetoothStatus("Starting...");
        if (auto discovery = fretlightDiscovery()) {
            discovery->discoverPeripherals();
        }
    }
    fretlightEnabled_ = on;
}

std::string VeltanoSharedData::bluetoothStatus() const {
    std::lock_guard lock(selectionMutex_);
    return bluetoothStatus_;
}

void VeltanoSharedData::setBluetoothStatus(const std::string& text) {
    {
        std::lock_guard lock(selectionMutex_);
        bluetoothStatus_ = text;
    }
    env_.notifications->post(kBluetoothStatus, text);
}

std::shared_ptr<MidiConnection> VeltanoSharedData::midi() {
    const bool wasMade = services_.existing<MidiConnection>("midi") != nullptr;
    auto connection = services_.service<MidiConnection>("midi");
    if (connection && !wasMade) {
        connection->setNetworkEnabled(settings_->midiUseNetwork());
    }
    return connection;
}

void VeltanoSharedData::enableMidi(bool on) {
    if (on) {
        if (auto connection = midi()) {
            connection->setNetworkEnabled(settings_->midiUseNetwork());
        }
        settings_->setMidiMode(true);
    } else {
        settings_->setMidiMode(false);
    }
}

void VeltanoSharedData::clearUnused() {
    std::vector<std::shared_ptr<InstrumentToolsModel>> engines;
    {
        std::lock_guard lock(enginesMutex_);
        for (const auto& [name, engine] : instrumentModelsForInstrument_) {
            engines.push_back(engine);
        }
    }
    for (const auto& engine : engines) {
        engine->clearChordArrayCache();
        engine->clearChordToneArrayCache();
    }
    std::vector<std::shared_ptr<NotePlayer>> players;
    {
        std::lock_guard lock(playersMutex_);
        for (const auto& [id, p] : audioPlayerForInstrument_) {
            if (p) {
                players.push_back(p);
            }
        }
    }
    for (const auto& p : players) {
        p->clearPlayers();
    }
}

// ---- TheoryContext ----

std::vector<int> VeltanoSharedData::alternateTuning(const std::string& instrument) const {
    const auto stored =
        settings_->alternateTuning(instrument, instrumentNumberOfStrings(instrument));
    std::vector<int> out;
    if (stored) {
        for (const auto& v : *stored) {
            out.push_back(v.isNumber() || v.isString()
                              ? static_cast<int>(std::clamp<std::int64_t>(v.toInt(0), -48, 48))
                              : 0);
        }
    }
    return out;
}

void VeltanoSharedData::setAlternateTuning(const std::string& instrument,
                                           const std::vector<int>& modifiers) {
    Value::Array arr;
    for (int m : modifiers) {
        arr.emplace_back(m);
    }
    settings_->setAlternateTuning(instrument, arr);
}

std::shared_ptr<const std::vector<std::string>> VeltanoSharedData::allChordTypes() const {
    return tables_.allChordTypes(instrumentNumberOfStrings(currentInstrument()));
}

std::shared_ptr<const std::vector<std::string>> VeltanoSharedData::allChordTypesBasic() const {
    return tables_.allChordTypesBasic(instrumentNumberOfStrings(currentInstrument()));
}

} // namespace veltano
