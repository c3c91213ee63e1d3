#pragma once
// The link state the rest of the system reads, as the link itself changes it: whether a guitar is
// usable and the status text. `FretlightLinkStatus` keeps both; tests keep them in a small fake.

#include <functional>
#include <string>

namespace veltano {

struct FretlightLinkState {
    std::function<bool()> enabled;
    std::function<void(bool)> setEnabled;
    std::function<std::string()> status;
    std::function<void(const std::string&)> setStatus;
    /// A status that says why the link stopped; switching on again starts afresh.
    std::function<void(const std::string&)> setFailure;
};

} // namespace veltano
