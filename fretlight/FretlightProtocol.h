#pragma once
// The Fretlight guitar's identifiers and frame layout, fixed by the guitar's firmware.

#include <array>
#include <cstdint>

namespace veltano::fretlight {

/// One 8-byte frame: six bytes of LED bits for one bank, the bank number (1 to 3), and 0.
using Frame = std::array<std::uint8_t, 8>;

inline constexpr int kStrings = 6;
inline constexpr int kFrets = 22; // frets 0 (the open string) to 21
inline constexpr int kBanks = 3;

inline constexpr const char* kAdvertisedNames[] = {"IVT DATA", "Fretlight Guitar"};
/// The service a known guitar is searched for again.
inline constexpr const char* kRescanService = "B2F8A280-B9FB-F8DF-B733-0813F27FCF92";
inline constexpr const char* kLedService = "0BD51666-E7CB-469B-8E4D-2742F1BA77CC";
inline constexpr const char* kLedCharacteristic = "E7ADD780-B042-4876-AAE1-112855353CC1";
inline constexpr double kMinimumWriteSpacing = 0.015; // s

/// The greeting sent on connection: clears the first bank and draws "OK" on frets 15 to 21.
inline constexpr Frame kGreeting[] = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00},
                                      {0x1B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00},
                                      {0x00, 0xF0, 0x45, 0x1F, 0xF0, 0x11, 0x03, 0x00}};

/// The bank of a fret: 0 below fret 8, 1 below 16, 2 otherwise.
constexpr int bankOfFret(int fret) {
    return fret < 8 ? 0 : (fret < 16 ? 1 : 2);
}
/// The bit of an LED within its bank, for a string position after handedness.
constexpr int bitIndex(int fret, int stringPosition) {
    return (7 - fret % 8) * 6 + stringPosition;
}

} // namespace veltano::fretlight
