// Veltano: the desktop application.

#include "app/CommandLine.h"
#include "audio/SoundServices.h"
#include "chords/ui/ChordsViewController.h"
#include "comparison/ui/ComparisonViewController.h"
#include "core/MenuController.h"
#include "core/VeltanoSharedData.h"
#include "fretboard/FretboardDemoWindow.h"
#include "fretboard/FretboardServices.h"
#include "fretlight/FretlightServices.h"
#include "fretlight/SimulatedFretlight.h"
#include "fretlight/bluetooth/QtBluetoothTransport.h"
#include "fretlight/ui/FretboardCanvasViewController.h"
#include "fretlight/ui/SimulatedFretlightWindow.h"
#include "game/ui/FretboardMaster.h"
#include "jam/ui/ImproviserViewController.h"
#include "kit/IconCache.h"
#include "kit/InfoView.h"
#include "kit/Theme.h"
#include "metronome/MetronomeServices.h"
#include "metronome/ui/MetronomeViewController.h"
#include "midi/AudioManager.h"
#include "midi/MIDI.h"
#include "notefinder/ui/NoteFinderViewController.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/QtDisplayTimer.h"
#include "scales/ui/ScalesViewController.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "shell/RootController.h"
#include "shell/StatusPanel.h"
#include "songs/ui/SongWriterViewController.h"
#include "tuner/ui/FreqViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cstdio>

using namespace veltano;

namespace {
/// The instruments of the shipped table, read without the application object.
std::vector<std::string> instrumentNamesOnDisk() {
    // Reads the shipped Instruments.plist straight from the tables directory, so that the command
    // line can check a demo instrument before any application object exists. The keys of the
    // top-level dictionary are the names, and a missing or non-dictionary file gives an empty
    // list.
    const auto table =
        PropertyList::fromFile(Paths::tablesDirectory().toStdString() + "/Instruments.plist");
    const Dict* instruments = table ? table->dictPtr() : nullptr;
    return instruments ? instruments->keys() : std::vector<std::string>{};
}
} // namespace

int main(int argc, char* argv[]) {
    // Started before anything else, so the log line after the first turn of the event loop covers
    // the whole start-up.
    QElapsedTimer sinceStart;
    sinceStart.start();
    // Before any window: help, the version and wrong options need no display.
    const CommandLine::Request request =
        CommandLine::parse(CommandLine::arguments(argc, argv), &instrumentNamesOnDisk);
    // Only one of out and err carries text for a given outcome. The process ends here with the
    // request's code (0 for help or version, 1 for usage errors, 2 for an unknown instrument) and
    // never opens a display.
    if (!request.start) {
        std::fputs(request.out.toLocal8Bit().constData(), stdout);
        std::fputs(request.err.toLocal8Bit().constData(), stderr);
        return request.exitCode;
    }

    // Qt reads its own options, such as -platform, from argv here; CommandLine::parse accepted
    // them only so that they were not refused.
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Veltano");
    QApplication::setApplicationName("Veltano");
    QApplication::setApplicationVersion(VELTANO_VERSION);
    QApplication::setDesktopFileName("veltano");
    QApplication::setWindowIcon(IconCache::icon("veltano"));

    SharedDataEnvironment env = SharedDataEnvironment::standard();
    if (request.resetSettings) {
        // Before anything reads them: instruments, choices and the window all start afresh.
        env.store->removeAll();
        env.store->synchronize();
        qCInfo(lcCore) << "every stored setting was removed on request";
    }
    // Defaults are registered after any reset, so a reset start sees only the values from the
    // settings bundle.
    AppDelegate::registerSettingsDefaults(*env.store, Paths::resourcesDirectory() +
                                                          "/Settings.bundle/Root.plist");
    // value_or gives an empty bank name when the setting is absent.
    const auto bankFile = env.store->stringValue("soundBankFile").value_or("");
    const auto sound = SoundSystem::standard(Paths::resourcesDirectory().toStdString(), bankFile);
    installSoundServices(env, sound);
    env.prepare = [](VeltanoSharedData& s) { registerMidiService(s.services()); };
    env.retitleMenuItem = MenuController::shared().titleSetter();
    // Each display timer ticks at the primary screen's refresh rate, or at 60 Hz when there is no
    // primary screen.
    env.makeDisplayTimer = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return std::make_unique<QtDisplayTimer>(screen ? screen->refreshRate() : 60.0);
    };
    // The environment is moved in before sharedInstance is first called, and env is not used after
    // this line.
    VeltanoSharedData::installEnvironment(std::move(env));
    VeltanoSharedData& shared = VeltanoSharedData::sharedInstance();
    Theme::apply(app);
    // The two fretboard views the screens share, playing through the instruments' note players.
    installFretboardServices(shared);
    // The Fretlight link: the Bluetooth central, or a guitar simulated in this process.
    std::shared_ptr<SimulatedFretlight> simulatedGuitar;
    std::shared_ptr<FretlightTransport> fretlightTransport;
    // The simulated guitar is kept in its own pointer and also serves as the transport. That way
    // the window made after the main window shows the same object the Fretlight services talk to.
    if (request.simulateFretlight) {
        simulatedGuitar =
            std::make_shared<SimulatedFretlight>(shared.queueMain(), shared.queueMain().clock());
        fretlightTransport = simulatedGuitar;
    } else {
        fretlightTransport = std::make_shared<QtBluetoothTransport>();
    }
    installFretlightServices(shared, fretlightTransport);
    registerMetronomeService(shared, sound);

    // ---- Fretboard demo: one instrument's neck, without the tool screens ----
    if (!request.fretboardDemo.isEmpty()) {
        const QString instrument = request.fretboardDemo;
        // parse checked the table on disk; this checks the instruments the shared data holds, and
        // fails with the same code 2.
        if (!shared.hasInstrument(instrument.toStdString())) {
            qCritical("No instrument named \"%s\".", qPrintable(instrument));
            return 2;
        }
        // Only the demo window runs: no screens are registered, no main window or status timer is
        // made, and the exit code is the event loop's.
        FretboardDemoWindow demo(shared, instrument.toStdString());
        demo.show();
        return app.exec();
    }
    // ---- end of the fretboard demo ----

    ScreenRegistry registry;
    // Each screen is registered under a name, with a factory that takes the shared data and a
    // parent widget; the factories run later, not here.
    registry.registerScreen("ChordsVC", [](VeltanoSharedData& s, QWidget* parent) -> ToolScreen* {
        return new ChordsViewController(s, parent);
    });
    registry.registerScreen("FretboardCanvasVC",
                            [](VeltanoSharedData& s, QWidget* parent) -> ToolScreen* {
                                return new FretboardCanvasViewController(s, parent);
                            });
    // The jam factory keeps its own copy of the sound pointer, so the sound system lives as long
    // as the registry. The bank path reaches the voice loader as a function, not as a fixed
    // string.
    registry.registerScreen("JamVC", [sound](VeltanoSharedData& s, QWidget* parent) -> ToolScreen* {
        // The jam tool's General MIDI voices: programs of the sound bank in use.
        auto loadVoice = AudioManager::soundFontVoices([sound] { return sound->bankPath(); });
        return new ImproviserViewController(s, sound->enginePointer(), loadVoice, parent);
    });
    registry.registerScreen("ScalesVC", [](VeltanoSharedData& s, QWidget* parent) -> ToolScreen* {
        return new ScalesViewController(s, parent);
    });
    registry.registerScreen("NoteFinderVC",
                            [](VeltanoSharedData& s, QWidget* parent) -> ToolScreen* {
                                return new NoteFinderViewController(s, parent);
                            });
    registry.registerScreen("FretboardGameVC",
                            [](VeltanoSharedData& s, QWidget* parent) -> ToolScreen* {
                                return new FretboardMaster(s, parent);
                            });
    registry.registerScreen("ComparisonVC",
                            [](VeltanoSharedData& s, QWidget* parent) -> ToolScreen* {
                                return new ComparisonViewController(s, parent);
                            });
    // The song writer follows the metronome's beats by notification, and asks the one metronome
    // whether it runs and to start or stop.
    registry.registerScreen("SongWriterVC",
                            [](VeltanoSharedData& s, QWidget* parent) -> ToolScreen* {
                                auto* screen = new SongWriterViewController(s, parent);
                                // The weak pointer keeps the screen from holding the metronome
                                // alive; once it is gone the screen reads "not running" and start
                                // or stop does nothing.
                                std::weak_ptr<MetronomeModel> metronome = sharedMetronome(s);
                                screen->setMetronomeRunning([metronome] {
                                    const auto m = metronome.lock();
                                    return m && m->playing();
                                });
                                screen->setMetronomeStartStop([metronome](bool on) {
                                    if (const auto m = metronome.lock()) {
                                        on ? m->start() : m->stop();
                                    }
                                });
                                return screen;
                            });

    AppDelegate delegate(shared, registry, MenuController::shared());
    delegate.auxiliaryWindows().registerContent(
        AuxiliaryWindows::Kind::InstrumentTuner, [&shared](QWidget* parent) -> QWidget* {
            return new FreqViewController(MainViewController::tunerPieces(shared), parent);
        });
    // The QPointer becomes null when the help window closes and deletes itself, so the next
    // request builds a fresh one.
    QPointer<InfoView> help;
    delegate.setHelpPresenter([&](const QString& page) {
        if (!help) {
            // Mail and web links go to the desktop's own services.
            help = new InfoView([&delegate](const QString& p) { return delegate.helpPageFile(p); },
                                {}, delegate.supportMailUrl());
            help->setAttribute(Qt::WA_DeleteOnClose);
        }
        // The window is shown if the page loads, or if a page loaded earlier is still there; a
        // first request for a missing page shows nothing.
        if (help->loadLocalPage(page) || !help->currentPage().isEmpty()) {
            help->show();
            help->raise();
            help->activateWindow();
        }
    });
    delegate.auxiliaryWindows().registerContent(
        AuxiliaryWindows::Kind::Metronome, [&shared, &delegate](QWidget* parent) -> QWidget* {
            HelpPages pages;
            pages.pageFile = [&delegate](const QString& p) { return delegate.helpPageFile(p); };
            auto* screen = new MetronomeViewController(
                sharedMetronome(shared), shared.notifications(),
                metronomeScreenServices(shared, std::move(pages)), parent);
            screen->setWindowMode(true);
            return screen;
        });
    delegate.willFinishLaunching();
    delegate.connectMainWindow();
    // Owned by main, so the guitar's window lasts until main returns after the event loop.
    std::unique_ptr<SimulatedFretlightWindow> guitarWindow;
    if (simulatedGuitar) {
        guitarWindow = std::make_unique<SimulatedFretlightWindow>(simulatedGuitar);
        guitarWindow->show();
    }

    // What the status bar says of the sound and MIDI, kept current as devices come and go.
    auto showStatus = [&delegate, &shared, sound] {
        // Nothing is shown until the root controller exists and has a status panel; the timer
        // simply tries again.
        StatusPanel* status =
            delegate.rootController() ? delegate.rootController()->statusPanel() : nullptr;
        if (!status) {
            return;
        }
        status->setAudioOutput(QString::fromStdString(sound->engine().status()));
        // The bank in use by its name, or why the instruments are silent.
        const std::string problem = sound->bankStatus();
        // An empty problem means the bank loaded, so its file name is shown without directory or
        // extensions: "Piano.sf2" becomes "Piano".
        status->setSoundBank(
            problem.empty()
                ? QFileInfo(QString::fromStdString(sound->bankPath())).completeBaseName()
                : QString::fromStdString(problem));
        QString midi = QObject::tr("off");
        // With MIDI on, the first destination's name is shown. No connection, a connection that is
        // not a MIDI object, or no destinations all read "none available".
        if (shared.settings().midiMode()) {
            auto connection =
                std::dynamic_pointer_cast<MIDI>(shared.services().existing<MidiConnection>("midi"));
            const auto destinations =
                connection ? connection->destinations() : std::vector<MidiEndpoint>{};
            midi = destinations.empty() ? QObject::tr("none available")
                                        : QString::fromStdString(destinations.front().name);
        }
        status->setMidiOutput(midi);
    };
    // Called once now, so the bar is filled before the first two-second tick.
    showStatus();
    QTimer statusTimer;
    QObject::connect(&statusTimer, &QTimer::timeout, showStatus);
    statusTimer.start(2000);
    // A zero-delay single shot runs on the first turn of the event loop.
    QTimer::singleShot(0, &app, [&sinceStart] {
        qCInfo(lcCore) << "main window shown" << sinceStart.elapsed() << "ms after start";
    });
    const int rc = app.exec();
    // A help window still open is deleted before the locals its lambdas captured by reference go
    // away; when none is open this deletes a null pointer, which does nothing.
    delete help.data();
    return rc;
}
