#pragma once
// The pieces the jam tool can open: the improviser files shipped in the resources' "Improviser"
// folder and the MIDI files other applications handed over into the documents' "Inbox". Each
// entry keeps its real path: a file is opened by that path, never by one rebuilt from the name
// shown.

#include <string>
#include <vector>

namespace veltano {

struct ImproviserEntry {
    std::string name;      // as listed: the file name before ".mid" or ".fli"
    std::string extension; // "fli", "mid", "midi"
    std::string path;      // the file itself
};

class ImproviserLibrary {
public:
    /// Every regular file of the folder, in name order; empty when there is no such folder.
    static std::vector<ImproviserEntry> shippedPieces(const std::string& folder);
    /// The files whose extension is exactly "mid" or "midi", in name order.
    static std::vector<ImproviserEntry> inboxFiles(const std::string& folder);
    /// The name a file is listed under: the text before ".mid" or ".fli" (either case) when that
    /// comes after the first character; otherwise the file name unchanged.
    static std::string displayName(const std::string& fileName);
};

} // namespace veltano
