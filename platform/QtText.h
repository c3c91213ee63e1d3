#pragma once
// The one conversion from the engine's strings (UTF-8 `std::string`) to Qt's, for the code that
// shows them or prints them.

#include <QString>

#include <string>

namespace veltano {

/// A UTF-8 string as a QString.
inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace veltano
