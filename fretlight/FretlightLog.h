#pragma once
// Log category of the Fretlight link.

#include <QLoggingCategory>

#include <cstdint>
#include <string>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcFretlight)

namespace veltano {
/// Bytes from a peer as the log shows them: "3 bytes: 1B 00 FF". Never as text.
std::string hexForLog(const std::vector<std::uint8_t>& bytes);
} // namespace veltano
