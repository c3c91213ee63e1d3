/*
 * Lists a folder's regular files as entries sorted by shown name, ignoring case, with ties broken
 * by full path. Each shown name comes from cutting the file name at the first ".mid" or ".fli",
 * matched in any case. Both public listings share one folder walk and differ only in whether files
 * without a "mid" or "midi" extension are kept.
 */
#include "jam/ImproviserLibrary.h"

#include <algorithm>
#include <filesystem>

namespace veltano {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::vector<ImproviserEntry> list(const std::string& folder, bool midiOnly) {
    namespace fs = std::filesystem;
    std::vector<ImproviserEntry> out;
    std::error_code ec;
    // Any error from opening or stepping the iterator ends the walk, so a missing folder gives an
    // empty list instead of an exception.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        const std::string file = it->path().filename().string();
        std::string extension = it->path().extension().string();
        if (!extension.empty()) {
            // Drops the leading dot. The filter below compares case-sensitively, so "Song.MID" is
            // left out of the inbox.
            extension.erase(0, 1);
        }
        if (midiOnly && extension != "mid" && extension != "midi") {
            continue;
        }
        out.push_back({ImproviserLibrary::displayName(file), extension, it->path().string()});
    }
    std::sort(out.begin(), out.end(), [](const ImproviserEntry& a, const ImproviserEntry& b) {
        return lower(a.name) < lower(b.name) || (lower(a.name) == lower(b.name) && a.path < b.path);
    });
    return out;
}

} // namespace

std::vector<ImproviserEntry> ImproviserLibrary::shippedPieces(const std::string& folder) {
    return list(folder, false);
}

std::vector<ImproviserEntry> ImproviserLibrary::inboxFiles(const std::string& folder) {
    return list(folder, true);
}

std::string ImproviserLibrary::displayName(const std::string& fileName) {
    const std::string l = lower(fileName);
    for (const char* marker : {".mid", ".fli"}) {
        const std::size_t at = l.find(marker);
        // The first marker found wins, and "at > 0" keeps a file named ".mid" whole. For
        // "a.midi.fli", ".mid" is found at 1, giving "a".
        if (at != std::string::npos && at > 0) {
            return fileName.substr(0, at);
        }
    }
    return fileName;
}

} // namespace veltano
