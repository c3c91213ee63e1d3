#pragma once
// A table of named entries in the order of its source file, with lookup by name.
// Setting an existing name replaces its entry in place.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veltano {

template <typename T> class NamedTable {
public:
    using Entry = std::pair<std::string, T>;

    void set(const std::string& name, T value) {
        if (auto it = index_.find(name); it != index_.end()) {
            entries_[it->second].second = std::move(value);
            return;
        }
        index_.emplace(name, entries_.size());
        entries_.emplace_back(name, std::move(value));
    }
    const T* find(const std::string& name) const {
        auto it = index_.find(name);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool contains(const std::string& name) const { return index_.count(name) != 0; }
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        out.reserve(entries_.size());
        for (const auto& e : entries_) {
            out.push_back(e.first);
        }
        return out;
    }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

} // namespace veltano
