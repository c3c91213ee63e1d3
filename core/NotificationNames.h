#pragma once
// Every name posted on the notification centre, in one place: whoever posts a name and whoever
// observes it use the constant declared here, so a misspelt name fails to compile instead of
// silently never arriving.

namespace veltano::notify {

// The user's choices (posted by Selection on the thread that made the change).
inline constexpr const char* kInstrumentChanged = "veltano.InstrumentChanged";
inline constexpr const char* kKeyChanged = "veltano.KeyChanged";
inline constexpr const char* kChordTypeChanged = "veltano.ChordTypeChanged";
inline constexpr const char* kScaleTypeChanged = "veltano.ScaleTypeChanged";
/// Object: the new fret (int); user information "second": "1" for the second instrument's capo.
inline constexpr const char* kCapoChanged = "veltano.CapoChanged";

// Pacing (the display link and the metronome).
/// The display refresh tick, on the main queue.
inline constexpr const char* kDisplayTick = "com.orvanta.displayTimerTickEvent";
/// The scale-playback pulse, on the play-notes queue.
inline constexpr const char* kPlayNote = "com.orvanta.playNoteNotification";
/// A metronome beat; object: the beat's tick type as an int.
inline constexpr const char* kBeat = "com.orvanta.updateBeatNotification";
/// A step of the metronome's pendulum animation.
inline constexpr const char* kMetronomeAnimation = "com.orvanta.updateMetronomeAnimtion";
/// The metronome started or stopped; object: playing (bool).
inline constexpr const char* kMetronomeRunningChanged = "veltano.MetronomeRunningChanged";
/// The tempo changed (no object).
inline constexpr const char* kMetronomeTempoChanged = "veltano.MetronomeTempoChanged";
/// The presets could not be saved (posted on the main thread); object: the message.
inline constexpr const char* kMetronomePresetSaveFailed = "veltano.MetronomePresetSaveFailed";

// The chord screen and its picker.
inline constexpr const char* kUpdateChordValues = "com.orvanta.UpdateChordValues";
inline constexpr const char* kChordSelected = "com.orvanta.ChordSelected";
inline constexpr const char* kCompletedUpdatedChordValues =
    "com.orvanta.CompletedUpdatedChordValues";

// The comparison and note-finder pickers.
inline constexpr const char* kSelectedNewKey = "com.orvanta.SelectedNewKey";
inline constexpr const char* kSelectedNewChord = "com.orvanta.SelectedNewChord";

// The fretboard.
inline constexpr const char* kPlayScaleComplete = "com.orvanta.PlayScaleComplete";
inline constexpr const char* kStringButtonTouched = "com.orvanta.StringButtonTouched";

// The tuner: while it is open the sound banks are silent.
inline constexpr const char* kOpenTuner = "com.orvanta.openTuner";
inline constexpr const char* kCloseTuner = "com.orvanta.closeTuner";
inline constexpr const char* kClearTuner = "com.orvanta.clearTuner";

// The application and its window.
inline constexpr const char* kEnterBackground = "com.orvanta.NotifyEnterBackground";
inline constexpr const char* kEnterForeground = "com.orvanta.NotifyEnterForeground";
inline constexpr const char* kHamburgerTapped = "com.orvanta.HamburgerTapped";
/// The Fretlight link's state changed; object: the status text.
inline constexpr const char* kBluetoothStatusChanged = "com.orvanta.UpdateBuetoothStatus";

} // namespace veltano::notify
