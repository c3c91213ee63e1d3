/*
 * Builds the one shared object from a SharedDataEnvironment and routes the app's requests to the
 * piece that owns each concern. The environment comes from standard() for the real program, from
 * offline() for self-contained runs, or from installEnvironment before the first sharedInstance
 * call. completed() fills any missing translator, clock or notification centre. The constructor
 * then wires the pieces in their declaration order, and sharedInstance runs prepare and then
 * initialize. The colour scheme and the object store are each built once, on first request, under
 * a once_flag.
 */
#include "core/VeltanoSharedData.h"

#include "platform/Localisation.h"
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

// Guards the installed environment between installEnvironment and the first sharedInstance call; a
// function-local static is built on first use, whatever the static initialisation order.
std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}
// Empty until installEnvironment runs; while it stays empty, sharedInstance falls back to
// standard().
std::optional<SharedDataEnvironment>& installedEnvironment() {
    static std::optional<SharedDataEnvironment> env;
    return env;
}

} // namespace

// Takes its main queue from QCoreApplication::instance(), so a Qt application object must exist
// first; the player factories, retitleMenuItem and prepare are left empty here.
SharedDataEnvironment SharedDataEnvironment::standard() {
    SharedDataEnvironment env;
    env.store = std::make_shared<SettingsFileStore>();
    env.tableLoader = BundleTables::directoryLoader(Paths::tablesDirectory().toStdString());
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

// Leaves notifications null, so completed() later substitutes the default notification centre.
SharedDataEnvironment SharedDataEnvironment::offline(const std::string& tablesDirectory,
                                                     ManualClock& clock) {
    SharedDataEnvironment env;
    // With an empty tablesDirectory the loader answers nothing for every table, so each table
    // lookup sees a missing table.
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
    // Every queue label and kind gets this same manual queue, so all background work runs on the
    // one clock, in the order it was posted.
    env.makeQueue = [work](const std::string&, QueueKind) { return work; };
    env.makeDisplayTimer = [] { return std::make_unique<ManualDisplayTimer>(); };
    env.clock = &clock;
    return env;
}

// Only the translator, clock and notification centre get defaults; every other field is used
// exactly as the caller gave it.
SharedDataEnvironment VeltanoSharedData::completed(SharedDataEnvironment env) {
    if (!env.translate) {
        env.translate = &Localisation::translate;
    }
    if (!env.clock) {
        env.clock = &MediaClock::system();
    }
    if (!env.notifications) {
        env.notifications = &NotificationCenter::defaultCenter();
    }
    return env;
}

// Members are built in header order, so env_ is completed before *env_.store and
// *env_.notifications are read. The lambdas capturing this read settings_ and tables_ only when
// called, after construction.
VeltanoSharedData::VeltanoSharedData(SharedDataEnvironment env)
    : env_(completed(std::move(env))), settings_(std::make_unique<Settings>(*env_.store)),
      tables_(env_.tableLoader, env_.translate, [this] { return settings_->advanced(); }),
      catalog_(tables_, *settings_),
      selection_(
          *settings_, catalog_, *env_.notifications,
          Selection::Words{env_.translate("Major"), env_.translate("Minor")},
          [this](const std::string& name) { return tables_.getScaleDefinition(name) != nullptr; }),
      theory_(catalog_, tables_, *settings_, selection_, env_.translate), engines_(theory_),
      players_(env_.makeNotePlayer, env_.makeOneShotPlayer),
      queues_(env_.mainQueue, env_.makeQueue),
      displayLink_(DisplayLink::Environment{
          env_.notifications, env_.mainQueue.get(),
          [this]() -> TaskQueue& { return queues_.playNotes(); }, env_.makeDisplayTimer, env_.clock,
          [this] { return settings_->scaleIntervalPlayback(); }}) {
    // When the current instrument changes, the instrument being left has all its sounding notes
    // stopped.
    settings_->setInstrumentLeftHandler([this](const std::string& old) {
        if (auto player = getAudioPlayer(old)) {
            player->allNotesOff();
        }
    });
}

// Members are destroyed in reverse order, so players_ goes before settings_; clearing the handler
// keeps a late call from reaching the destroyed registry.
VeltanoSharedData::~VeltanoSharedData() {
    settings_->setInstrumentLeftHandler(nullptr);
}

// The static is initialised once, even with several threads calling; the object is never deleted.
// The installed environment is moved out, so a later installEnvironment call has no effect on the
// instance.
VeltanoSharedData& VeltanoSharedData::sharedInstance() {
    static VeltanoSharedData* instance = [] {
        std::lock_guard lock(instanceMutex());
        auto& env = installedEnvironment();
        auto* shared =
            new VeltanoSharedData(env ? std::move(*env) : SharedDataEnvironment::standard());
        // Runs before initialize, so services that start-up asks for, such as MIDI, can be
        // registered first.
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

// Order matters: MIDI is turned on first when the saved setting asks for it, then the selection is
// reset, the current instrument's engine is made ahead of first use, and finally the display tick
// is unpaused.
void VeltanoSharedData::initialize() {
    if (settings_->midiMode()) {
        enableMidi(true);
    }
    selection_.reset();
    ukulekeBaseNoteMod_ = 12;
    getInstrumentModel(currentInstrument());
    displayLink_.pause(false);
}

// ---- Instruments ----

std::string VeltanoSharedData::instrumentFretboardMaterial(const std::string& name) const {
    // An empty material in the instrument record means the user's general fretboard choice
    // applies.
    const std::string own = instrument(name).material;
    return own.empty() ? settings_->fretboardMaterial() : own;
}

// A player that already exists hears the change at once; the catalogue keeps the amount for
// players made later.
void VeltanoSharedData::setInstrumentReverb(const std::string& name, double amount) {
    if (auto player = getAudioPlayer(name)) {
        player->setReverb(static_cast<float>(amount));
    }
    catalog_.setReverb(name, amount);
}

void VeltanoSharedData::setInstrumentDistortion(const std::string& name, double amount) {
    if (auto player = getAudioPlayer(name)) {
        player->setDistortionWithOverall(static_cast<float>(amount));
    }
    catalog_.setDistortion(name, amount);
}

// ---- Help ----

std::string VeltanoSharedData::helpBundle() const {
    // Help books sit in the "help" folder of the resources, in the build tree and installed alike.
    return env_.resourcesDirectory + "/help/" + tables_.getHelpPath("HELP_BOOK_NAME");
}

std::string VeltanoSharedData::baseLocalURL() const {
    return "file://" + helpBundle();
}

// ---- Current instruments, engines and players ----

void VeltanoSharedData::setCurrentInstrument(const std::string& requested) {
    // An unknown name becomes the catalogue's first entry; if that is already current, the call
    // returns and nothing changes.
    const std::string name = catalog_.contains(requested) ? requested : catalog_.first();
    if (name == currentInstrument()) {
        return;
    }
    auto engine = getInstrumentModel(name);
    players_.setCurrent(getAudioPlayer(name));
    engine->setCurrentInstrument(name);
    // Chord-type lists depend on the string count; drop them before anyone reads the new one.
    tables_.dropChordTypeLists();
    // Last, so that whoever follows the change finds the new engine and player in place.
    selection_.setCurrentInstrument(name);
}

std::shared_ptr<InstrumentToolsModel>
VeltanoSharedData::getInstrumentModel(const std::string& name) {
    return engines_.engine(name.empty() ? currentInstrument() : name);
}

// Players are keyed by sound name, so instruments with the same sound share one player.
std::shared_ptr<NotePlayer> VeltanoSharedData::getAudioPlayer(const std::string& instrument) {
    return players_.player(this->instrument(instrument).soundName());
}

// Caches the current instrument's player in the registry on first call.
std::shared_ptr<NotePlayer> VeltanoSharedData::audioPlayer() {
    if (auto current = players_.current()) {
        return current;
    }
    auto player = getAudioPlayer(currentInstrument());
    players_.setCurrent(player);
    return player;
}

// Starts at 128, above the MIDI range of 0 to 127, so an instrument with no strings yields 128.
// For example, strings 40 and 45 with modifiers 0 give 40, while a ukulele string at 67 counts as
// 67 - 12 = 55.
int VeltanoSharedData::baseNoteForCurrentInstrument() {
    const std::string name = currentInstrument();
    const auto engine = getInstrumentModel(name);
    const auto notes = instrumentStringNotes(name);
    int lowest = 128;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        int v = notes[i] + engine->getStringModifier(static_cast<int>(i));
        if (name == "Ukulele") {
            v -= ukulekeBaseNoteMod_;
        }
        lowest = std::min(lowest, v);
    }
    return lowest;
}

// ---- Display and orientation ----

void VeltanoSharedData::setShowChordFingering(bool show) {
    // The menu title offers the opposite of what is shown; without a retitle callback, only the
    // flag changes.
    showChordFingering_ = show;
    if (env_.retitleMenuItem) {
        env_.retitleMenuItem("Fretboard", "Chord Fingering",
                             show ? "Show Chord Notes" : "Show Chord Fingering");
    }
}

AffineTransform VeltanoSharedData::getOrientationTransform() const {
    return getOrientationTransform(1.0, settings_->leftHandedNess(), settings_->flipGuitar());
}

// The scale is applied twice when mirrored: scale 2 gives a = -4 and d = 4. The flip uses a
// computed sin(pi) of about 1.2e-16, so b and c pick up tiny values rather than exact zeros. tx
// and ty always stay 0.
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

// Built once under coloursOnce_; the cached fields are mutable so that a const call can fill them.
const ChordColourScheme& VeltanoSharedData::colourSchemeLightOnDark() const {
    std::call_once(coloursOnce_, [this] {
        const Value& named = tables_.table("NamedColours");
        auto colour = [&](const char* name, Rgba fallback) {
            const Value& c = named[name];
            // An entry with fewer than three components uses the fallback; the alpha comes from a
            // fourth component, else 1.0.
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

// ---- MIDI ----

std::shared_ptr<MidiConnection> VeltanoSharedData::midi() {
    // Checks whether the service already existed, so the network setting is applied only to a
    // newly made connection.
    const bool wasMade = services_.existing<MidiConnection>("midi") != nullptr;
    auto connection = services_.service<MidiConnection>("midi");
    if (connection && !wasMade) {
        connection->setNetworkEnabled(settings_->midiUseNetwork());
    }
    return connection;
}

// The MIDI mode setting is saved whether or not a connection could be made.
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

// The reference frequency is read before the reset, so players are retuned only when the reset
// actually changed it. The catalogue is reloaded so that instrument records return to their
// defaults.
void VeltanoSharedData::resetAllSettings() {
    const float before = settings_->referenceFrequency();
    settings_->resetToDefaults();
    catalog_.reload();
    if (const float after = settings_->referenceFrequency(); after != before) {
        for (const auto& player : players_.players()) {
            player->setReferenceFrequency(after);
        }
    }
}

void VeltanoSharedData::clearUnused() {
    engines_.clearCaches();
    players_.clearAll();
}

} // namespace veltano

namespace veltano {

// Opens the store at objectStorePath with both record types, once, on first call; later calls
// return the same store.
ObjectStore& VeltanoSharedData::objectStore() {
    std::call_once(storeOnce_, [this] {
        store_ = std::make_unique<ObjectStore>(objectStorePath(), storeRecordTypes());
    });
    return *store_;
}

} // namespace veltano
