// The jam tool's file browser lists: names shown for files, the documents folder's "Inbox" read by
// real paths (outside names never used as formats), and the shipped pieces.

#include "jam/ImproviserLibrary.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <vector>

namespace veltano {
namespace {

TEST(ImproviserLibrary, ListsPiecesAndInboxFilesByTheirRealPaths) {
    struct Name {
        const char* file;
        const char* shown;
    };
    for (const Name& n : std::vector<Name>{{"Blues.fli", "Blues"},
                                           {"Song.midi", "Song"},
                                           {"Odd.MID", "Odd"},
                                           {".mid", ".mid"},
                                           {"no extension", "no extension"},
                                           {"a.midi.fli", "a"}}) {
        EXPECT_EQ(ImproviserLibrary::displayName(n.file), n.shown) << n.file;
    }
    QTemporaryDir dir;
    const std::string inbox = dir.path().toStdString();
    for (const char* file : {"Song.midi", "tune.mid", "notes.txt", "%s%n.mid", "Song.MID"}) {
        std::ofstream(inbox + "/" + file) << "x";
    }
    const auto files = ImproviserLibrary::inboxFiles(inbox);
    ASSERT_EQ(files.size(), 3u); // "mid" and "midi" exactly
    EXPECT_EQ(files[0].name, "%s%n");
    EXPECT_EQ(files[0].path, inbox + "/%s%n.mid");
    EXPECT_EQ(files[1].name, "Song");
    EXPECT_EQ(files[1].extension, "midi");
    EXPECT_EQ(files[2].name, "tune");
    EXPECT_TRUE(ImproviserLibrary::inboxFiles(inbox + "/missing").empty());
    const auto pieces = ImproviserLibrary::shippedPieces(VELTANO_IMPROVISER_DIR);
    ASSERT_GE(pieces.size(), 8u);
    EXPECT_EQ(pieces[0].name, "Blues in A");
    EXPECT_EQ(pieces[0].extension, "fli");
}

} // namespace
} // namespace veltano
