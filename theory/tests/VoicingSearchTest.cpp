// The voicing search: the best voicing of common chords on each named tuning with its fingers and
// slash label, the span and inversion rules, scoring, what is never returned, the caches and bad
// input.

#include "theory/InstrumentToolsModel.h"
#include "theory/tests/FakeTheoryContext.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <set>

using namespace veltano;
using veltano::fake::FakeTheoryContext;

namespace {

// Shorthand for a muted string, so the expected rows read like chord-book notation, e.g. {X, 3, 2,
// 0, 1, 0}.
constexpr int X = Chord::kNotPlayed;

// Frets string by string in the chord's order; a muted string comes out as the negative X, so rows
// compare directly against the expected lists.
std::vector<int> fretsOf(const Chord& c) {
    std::vector<int> frets;
    frets.reserve(static_cast<std::size_t>(c.count()));
    for (int i = 0; i < c.count(); ++i) {
        frets.push_back(c.noteAtIndex(i));
    }
    return frets;
}

// Fingers string by string in the same order; the expected rows use 0 where no finger is placed.
std::vector<int> fingersOf(const Chord& c) {
    std::vector<int> fingers;
    fingers.reserve(static_cast<std::size_t>(c.count()));
    for (int i = 0; i < c.count(); ++i) {
        fingers.push_back(c.fingerForString(i));
    }
    return fingers;
}

/// Lowest fretted fret (0 when none), as the ranking counts it.
int lowestFret(const Chord& c, bool banjo) {
    // 0 means nothing fretted yet, so the first fretted fret replaces it instead of being taken as
    // the minimum with 0.
    int lowest = 0;
    for (int s = 0; s < c.count(); ++s) {
        const int f = c.noteAtIndex(s);
        // Open and muted strings never count; on a banjo the short string (index 0) counts only
        // above fret 5, where its open sound begins, so 5 0 0 0 3 gives 3.
        if (f > ((banjo && s == 0) ? 5 : 0)) {
            lowest = lowest == 0 ? f : std::min(lowest, f);
        }
    }
    return lowest;
}

// Highest fretted fret less the lowest, skipping the same strings as lowestFret; e.g. x 3 2 0 1 0
// gives 3 - 1 = 2, and an all-open chord gives 0.
int spanOf(const Chord& c, bool banjo) {
    // Sentinels above and below any fret; hi stays -1 only when nothing is fretted.
    int lo = 1000;
    int hi = -1;
    for (int s = 0; s < c.count(); ++s) {
        const int f = c.noteAtIndex(s);
        if (f > ((banjo && s == 0) ? 5 : 0)) {
            lo = std::min(lo, f);
            hi = std::max(hi, f);
        }
    }
    return hi < 0 ? 0 : hi - lo;
}

// Fret rows of every voicing in list order, for comparing two whole results.
std::vector<std::vector<int>> fretsOf(const InstrumentToolsModel::ChordList& list) {
    std::vector<std::vector<int>> all;
    for (const Chord& c : *list) {
        all.push_back(fretsOf(c));
    }
    return all;
}

// True when two played strings have at least one muted string between them; mutes at either edge
// are no gap, so 8 x 7 9 8 x has one and x 3 2 0 1 0 has none.
bool hasGap(const Chord& c) {
    int previous = -1;
    for (int s = 0; s < c.count(); ++s) {
        if (c.noteAtIndex(s) >= 0) {
            if (previous >= 0 && s - previous >= 2) {
                return true;
            }
            previous = s;
        }
    }
    return false;
}

} // namespace

TEST(VoicingSearch, BestVoicingOfCommonChordsOnEachTuning) {
    struct Case {
        const char* instrument;
        const char* root;
        const char* type;
        std::vector<int> frets;
        std::vector<int> fingers;
        const char* label;
    };
    // Each row is the expected front of the list: frets, fingers (0 where no finger is placed) and
    // slash label; key note and type are checked too.
    const Case cases[] = {
        // TUNING_GCEA is re-entrant: its chords are named without a bass note.
        {"Ukulele", "C", "Major", {0, 0, 0, 3}, {0, 0, 0, 1}, ""},
        {"Ukulele", "A", "Minor", {2, 0, 0, 0}, {1, 0, 0, 0}, ""},
        {"Ukulele", "F", "Major", {2, 0, 1, 0}, {2, 0, 1, 0}, ""},
        {"Ukulele", "G", "Major", {0, 2, 3, 2}, {0, 1, 3, 2}, ""},
        {"Ukulele", "G", "7th", {0, 2, 1, 2}, {0, 2, 1, 3}, ""},
        {"Low G Ukulele", "C", "Major", {0, 0, 0, 3}, {0, 0, 0, 1}, "/G"}, // TUNING_LOW_G: G3
                                                                           // sounds lowest
        {"Low G Ukulele", "G", "Major", {0, 2, 3, 2}, {0, 1, 3, 2}, ""},
        {"Low G Ukulele", "A", "Minor", {2, 0, 0, 0}, {1, 0, 0, 0}, ""},
        {"Electric Guitar",
         "E",
         "Major",
         {0, 2, 2, 1, 0, 0},
         {0, 2, 3, 1, 0, 0},
         ""}, // TUNING_STANDARD_GUITAR
        {"Electric Guitar", "C", "Major", {X, 3, 2, 0, 1, 0}, {0, 3, 2, 0, 1, 0}, ""},
        {"Electric Guitar", "F", "Major", {1, 3, 3, 2, 1, 1}, {1, 3, 4, 2, 1, 1}, ""},
        {"Electric Guitar", "G", "Major", {3, 2, 0, 0, 0, 3}, {2, 1, 0, 0, 0, 3}, ""},
        {"Electric Guitar", "A", "Minor", {X, 0, 2, 2, 1, 0}, {0, 0, 2, 3, 1, 0}, ""},
        {"Baritone Ukulele", "D", "Major", {0, 2, 3, 2}, {0, 1, 3, 2}, ""}, // TUNING_BARITONE
        {"Baritone Ukulele", "G", "Major", {0, 0, 0, 3}, {0, 0, 0, 1}, "/D"},
        // TUNING_OPEN_G_BANJO: the short string at its fifth fret is open, and re-entrant.
        {"Banjo", "G", "Major", {5, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, ""},
        {"Banjo", "G", "7th", {5, 0, 0, 0, 3}, {0, 0, 0, 0, 1}, ""},
        {"Banjo", "C", "Major", {5, 2, 0, 1, 2}, {0, 2, 0, 1, 3}, ""},
    };
    FakeTheoryContext ctx;
    for (const Case& c : cases) {
        InstrumentToolsModel model(c.instrument, ctx);
        // Capo 0 and every string of the instrument.
        const auto voicings = model.chordsForNoteName(c.root, c.type, 0, model.numberOfStrings());
        ASSERT_FALSE(voicings->empty()) << c.instrument << " " << c.root << " " << c.type;
        // The list is ranked best first, so the front is the voicing a player is shown first.
        const Chord& best = voicings->front();
        EXPECT_EQ(fretsOf(best), c.frets) << c.instrument << " " << c.root << " " << c.type;
        EXPECT_EQ(fingersOf(best), c.fingers) << c.instrument << " " << c.root << " " << c.type;
        EXPECT_EQ(best.name(), c.label) << c.instrument << " " << c.root << " " << c.type;
        // Whatever slash label the voicing carries, its key note is the root's note number.
        EXPECT_EQ(best.keyNote(), model.noteNumberForString(c.root));
        EXPECT_EQ(best.type(), c.type);
    }
}

TEST(VoicingSearch, ScoresFollowTheRankingRules) {
    FakeTheoryContext ctx;
    InstrumentToolsModel uke("Ukulele", ctx);
    const auto voicings = uke.chordsForNoteName("C", "Major", 0, 4);
    // 0003: bass G is the fifth (P = 10 + 2), lowest fret 3; base 100 - 2 - 2 - 2 - 1 = 93 without
    // a position term, two distinct frets, one finger.
    EXPECT_EQ(voicings->at(0).priority(), 12 + 3 + 93 + 2);
    // 000x, all open: no position term; 100 - 6 + 5 = 99, one distinct fret.
    const auto open = std::find_if(voicings->begin(), voicings->end(), [](const Chord& c) {
        return fretsOf(c) == std::vector<int>{0, 0, 0, X};
    });
    ASSERT_NE(open, voicings->end());
    // Total is the bass term 12, the lowest fret 0 and the fingering score 99 + 1; the fingering
    // score alone is the 100 checked next.
    EXPECT_EQ(open->priority(), 12 + 0 + 99 + 1);
    EXPECT_EQ(open->fingering().priority(), 100);
    // Four strings are strummed: the voicings sounding all of them first, then those muting one,
    // each part best first.
    auto mutes = [](const Chord& c) {
        const auto frets = fretsOf(c);
        return std::any_of(frets.begin(), frets.end(), [](int f) { return f < 0; });
    };
    for (std::size_t i = 1; i < voicings->size(); ++i) {
        const Chord& before = voicings->at(i - 1);
        const Chord& after = voicings->at(i);
        // Fails only where a muting voicing comes before a fully sounded one, so every full
        // voicing is ranked ahead.
        EXPECT_FALSE(mutes(before) && !mutes(after)) << i;
        // Priority order is checked only within each group; a muting voicing may score lower than
        // a full one yet sit after it.
        if (mutes(before) == mutes(after)) {
            EXPECT_LE(before.priority(), after.priority()) << i;
        }
    }
    // Six strings: the score alone ranks.
    InstrumentToolsModel guitar("Electric Guitar", ctx);
    const auto guitarVoicings = guitar.chordsForNoteName("C", "Major", 0, 6);
    // On six strings there is no grouping: the whole list must not decrease in priority.
    for (std::size_t i = 1; i < guitarVoicings->size(); ++i) {
        EXPECT_LE(guitarVoicings->at(i - 1).priority(), guitarVoicings->at(i).priority()) << i;
    }
}

TEST(VoicingSearch, FourStringsSoundEveryStringBeforeMutingOne) {
    // Damping a strummed string is harder than fretting it: B♭m is 3 1 1 1 before x 1 1 1.
    struct Case {
        const char* root;
        const char* type;
        std::vector<int> first;
        std::vector<int> muted; // the shape that came first before, still offered further down
    };
    const Case cases[] = {
        {"B♭", "Minor", {3, 1, 1, 1}, {X, 1, 1, 1}},
        {"A♭", "Major", {5, 3, 4, 3}, {X, 3, 4, 3}},
        {"B", "Minor", {4, 2, 2, 2}, {X, 2, 2, 2}},
        {"E", "Major", {4, 4, 4, 2}, {4, 4, 4, X}},
    };
    FakeTheoryContext ctx;
    InstrumentToolsModel uke("Ukulele", ctx);
    for (const Case& c : cases) {
        const auto voicings = uke.chordsForNoteName(c.root, c.type, 0, 4);
        ASSERT_FALSE(voicings->empty()) << c.root << " " << c.type;
        // The fully sounded shape leads although damping one string would score lower.
        EXPECT_EQ(fretsOf(voicings->front()), c.first) << c.root << " " << c.type;
        // The muted shape is still offered, only ranked after every fully sounded one.
        const auto muted = std::find_if(voicings->begin(), voicings->end(),
                                        [&](const Chord& v) { return fretsOf(v) == c.muted; });
        EXPECT_NE(muted, voicings->end()) << c.root << " " << c.type;
    }
}

TEST(VoicingSearch, SpanLimitIsFourFretsOrFiveWhenAdvanced) {
    FakeTheoryContext ctx;
    InstrumentToolsModel guitar("Electric Guitar", ctx);
    int widest = 0;
    for (const char* type : {"Major", "7th", "9th", "Minor 7th", "6th"}) {
        for (int root = 0; root < 12; ++root) {
            // chordsForNote takes the root as a pitch class 0 to 11 instead of a name.
            for (const Chord& c : *guitar.chordsForNote(root, type, 0, 6)) {
                // Without the advanced setting no voicing spans four frets or more; frets 2 and 5
                // together are the widest.
                EXPECT_LT(spanOf(c, false), 4) << type << " " << root;
            }
        }
    }
    // The advanced setting is part of the cache key, as the caching test shows, so these searches
    // are not served from the earlier results.
    ctx.advancedOn = true;
    for (const char* type : {"Major", "7th", "9th", "Minor 7th", "6th"}) {
        for (int root = 0; root < 12; ++root) {
            for (const Chord& c : *guitar.chordsForNote(root, type, 0, 6)) {
                EXPECT_LT(spanOf(c, false), 5);
                widest = std::max(widest, spanOf(c, false));
            }
        }
    }
    // A span of exactly 4 must occur, so the wider limit is reached and not merely allowed.
    EXPECT_EQ(widest, 4); // frets such as 2 and 6 together appear only now
}

TEST(VoicingSearch, InversionsAndTheirPenalty) {
    FakeTheoryContext ctx;
    // Buckets slash labels by penalty: the priority less the lowest-fret and fingering terms
    // leaves only the bass term.
    auto penalties = [](InstrumentToolsModel& model, const char* root, const char* type) {
        std::map<int, std::set<std::string>> labels; // penalty to slash labels
        for (const Chord& c : *model.chordsForNoteName(root, type, 0, model.numberOfStrings())) {
            const int penalty = c.priority() - lowestFret(c, false) - c.fingering().priority();
            labels[penalty].insert(c.name());
        }
        return labels;
    };
    InstrumentToolsModel guitar("Electric Guitar", ctx);
    // With inversions off every guitar voicing has penalty 0 and no slash label.
    EXPECT_EQ(penalties(guitar, "C", "Major"), (std::map<int, std::set<std::string>>{{0, {""}}}));
    ctx.inversionsOn = true;
    const auto withInversions = penalties(guitar, "C", "Major");
    // Three buckets: with /E at 100 and /G at 200 the remaining one holds the root-position
    // voicings.
    ASSERT_EQ(withInversions.size(), 3u);
    EXPECT_EQ(withInversions.at(100), std::set<std::string>{"/E"});
    EXPECT_EQ(withInversions.at(200), std::set<std::string>{"/G"});

    // Four strings: every inversion is searched, ten plus one per step.
    InstrumentToolsModel baritone("Baritone Ukulele", ctx);
    // Four strings price the bass term in small steps instead of the guitar's hundreds: root
    // position 10, over E 11, over G 12.
    const auto four = penalties(baritone, "C", "Major");
    EXPECT_EQ(four.at(10), std::set<std::string>{""});
    EXPECT_EQ(four.at(11), std::set<std::string>{"/E"});
    EXPECT_EQ(four.at(12), std::set<std::string>{"/G"});

    // A bass note is spelled from the root by its degree, also in a key written with flats, and a
    // root the caller wrote keeps its spelling.
    ctx.key = "F";
    // D major's third is F♯ even in a key written with flats, since the bass is spelled from the
    // root's letter.
    EXPECT_EQ(penalties(guitar, "D", "Major").at(100), std::set<std::string>{"/F♯"});
    // C♯'s third is E♯, not F: three letters up from C, raised to match.
    EXPECT_EQ(penalties(guitar, "C♯", "Major").at(100), std::set<std::string>{"/E♯"});
    // A root written as D♭ keeps that spelling, so its third is F.
    EXPECT_EQ(penalties(guitar, "D♭", "Major").at(100), std::set<std::string>{"/F"});
    // A 7th has a third inversion, over its seventh, at 300; B♭7's seventh is A♭.
    EXPECT_EQ(penalties(guitar, "B♭", "7th").at(300), std::set<std::string>{"/A♭"});

    // A root given by its pitch class is named as the chord is written plainest: C♯ minor's
    // inversion is over E, not D♭ minor's F♭.
    ctx.key = "C";
    std::set<std::string> labels;
    // Pitch class 1 with no spelling given: the model picks the name.
    for (const Chord& c : *baritone.chordsForNote(1, "Minor", 0, 4)) {
        labels.insert(c.name());
    }
    // C♯ minor gives root position, over E and over G♯; no F♭ appears.
    EXPECT_EQ(labels, (std::set<std::string>{"", "/E", "/G♯"}));
    // The last argument, 99, is the highest fret asked for; the same call in the options test
    // shows it cut to the neck.
    EXPECT_EQ(baritone.searchOptions(1, "Minor", 0, 4, 99).rootName, "C♯");
    // The same pitch class is named D♭ for a major chord.
    EXPECT_EQ(baritone.searchOptions(1, "Major", 0, 4, 99).rootName, "D♭");
}

TEST(VoicingSearch, EveryVoicingIsPlayableCompleteAndListedOnce) {
    FakeTheoryContext ctx;
    ctx.advancedOn = true;
    ctx.inversionsOn = true;
    const auto types = ctx.allChordTypes();
    // As the settings ship, then with voicings without root and with muted inner strings.
    for (const bool everything : {false, true}) {
        // First pass with voicings without root and muted inner strings off, second with both on.
        ctx.rootlessOn = everything;
        ctx.mutedInnerOn = everything;
        for (const char* instrument : {"Ukulele", "Electric Guitar", "Banjo"}) {
            InstrumentToolsModel model(instrument, ctx);
            const int strings = model.numberOfStrings();
            std::vector<int> open;
            open.reserve(static_cast<std::size_t>(strings));
            for (int s = 0; s < strings; ++s) {
                // Each string's open note (MIDI), added to a fret to get the sounding note.
                open.push_back(model.actualStringReferenceNote(s));
            }
            for (const auto& type : *types) {
                const auto definition = ctx.getChordTypeDefinition(type);
                // A rootless voicing is allowed only in the second pass, for an extended type with
                // more tones than the instrument has strings; six strings hold every note of a
                // 9th, so the guitar may not drop its root.
                const bool rootlessAllowed =
                    everything && definition->isExtended() && strings < definition->toneCount();
                for (int root = 0; root < 12; ++root) {
                    const std::string where = std::string(instrument) + " " + type + " " +
                                              std::to_string(root) +
                                              (everything ? " everything on" : "");
                    // A fret row listed twice for the same chord fails the insert.
                    std::set<std::vector<int>> seen;
                    for (const Chord& c : *model.chordsForNote(root, type, 0, strings)) {
                        const auto frets = fretsOf(c);
                        EXPECT_TRUE(seen.insert(frets).second) << where;
                        // One muted string between played ones at most, and only on six strings.
                        int first = -1;
                        int last = -1;
                        int played = 0;
                        for (int s = 0; s < strings; ++s) {
                            if (frets[static_cast<std::size_t>(s)] >= 0) {
                                first = first < 0 ? s : first;
                                last = s;
                                ++played;
                            }
                        }
                        // Unplayed strings between the first and last played ones; e.g. 8 x 7 9 8
                        // x gives 4 - 0 + 1 - 4 = 1.
                        const int innerMutes = last - first + 1 - played;
                        // At most one inner mute, and only in the second pass on six or more
                        // strings; otherwise none.
                        EXPECT_LE(innerMutes, everything && strings >= 6 ? 1 : 0) << where;
                        // hasGap and the inner-mute count must agree on every voicing.
                        EXPECT_EQ(hasGap(c), innerMutes > 0) << where;
                        // A score of 1000 or more marks a fret list as unplayable, and such a
                        // voicing must never be returned.
                        EXPECT_LT(c.priority(), 1000);
                        // Pitch classes actually sounding, open note plus fret on each played
                        // string.
                        std::set<int> playedClasses;
                        for (std::size_t s = 0; s < frets.size(); ++s) {
                            if (frets[s] >= 0) {
                                playedClasses.insert(
                                    InstrumentToolsModel::pitchClass(open[s] + frets[s]));
                            }
                        }
                        // Every note of one of the chord's lists, without its root only when the
                        // voicing says so.
                        EXPECT_TRUE(!c.rootless() || rootlessAllowed) << where;
                        // The label " (no root)" appears exactly when the voicing is rootless.
                        EXPECT_EQ(c.rootless(), c.name() == " (no root)") << where;
                        // Complete when the sounding classes equal the tones of at least one of
                        // the type's lists, the rootless lists for a rootless voicing.
                        bool complete = false;
                        for (const auto& values : c.rootless()
                                                      ? definition->rootlessChordValues()
                                                      : definition->possibleChordValues()) {
                            std::set<int> tones;
                            for (const int v : values) {
                                // Value v is v - 1 semitones above the root, so value 1 is the
                                // root itself.
                                tones.insert(InstrumentToolsModel::pitchClass(v - 1 + root));
                            }
                            complete = complete || tones == playedClasses;
                        }
                        EXPECT_TRUE(complete) << where;
                        for (std::size_t s = 0; s < frets.size(); ++s) {
                            // Every fretted string needs a finger, except the banjo's short string
                            // at fret 5, which sounds as open.
                            if (frets[s] > 0 &&
                                !(model.isABanjo5String() && s == 0 && frets[s] == 5)) {
                                EXPECT_NE(fingersOf(c)[s], 0) << where;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(VoicingSearch, VoicingsAChordBookShows) {
    struct Case {
        const char* instrument;
        const char* root;
        const char* type;
        bool rootless;
        bool mutedInner;
        std::vector<int> frets;
        bool present;
        const char* label;
    };
    // Each row says whether the fret row must be present under its two settings and, if so, its
    // label.
    const Case cases[] = {
        // A 13th with its fifth but not its ninth; a 6th without its fifth.
        {"Electric Guitar", "C", "13th", false, false, {8, 10, 8, 9, 10, 8}, true, ""},
        {"Electric Guitar", "C", "6th", false, false, {X, 3, 2, 2, 1, 0}, true, ""},
        // G C♯ E B: the ukulele's A9 leaves its root to the bass, only when asked to.
        {"Ukulele", "A", "9th", true, false, {0, 1, 0, 2}, true, " (no root)"},
        {"Ukulele", "A", "9th", false, false, {0, 1, 0, 2}, false, ""},
        {"Ukulele", "A", "9th", true, false, {2, 1, 3, 2}, true, ""},
        // Shell and drop voicings with a muted inner string, only when asked to.
        {"Electric Guitar", "C", "6th", false, true, {8, X, 7, 9, 8, X}, true, ""},
        {"Electric Guitar", "C", "6th", false, false, {8, X, 7, 9, 8, X}, false, ""},
        {"Electric Guitar", "C", "Diminished", false, true, {X, 3, 1, X, 1, 2}, true, ""},
        {"Electric Guitar", "C", "Diminished", false, false, {X, 3, 1, X, 1, 2}, false, ""},
    };
    for (const Case& c : cases) {
        // A fresh context per row, so one row's settings never carry into the next.
        FakeTheoryContext ctx;
        ctx.rootlessOn = c.rootless;
        ctx.mutedInnerOn = c.mutedInner;
        InstrumentToolsModel model(c.instrument, ctx);
        const auto voicings = model.chordsForNoteName(c.root, c.type, 0, model.numberOfStrings());
        const auto found = std::find_if(voicings->begin(), voicings->end(),
                                        [&](const Chord& v) { return fretsOf(v) == c.frets; });
        const std::string where = std::string(c.instrument) + " " + c.root + " " + c.type +
                                  (c.rootless ? " rootless" : "") + (c.mutedInner ? " muted" : "");
        // Stops the row before found is dereferenced when a voicing is missing or one that must be
        // absent appears.
        ASSERT_EQ(found != voicings->end(), c.present) << where;
        if (c.present) {
            EXPECT_EQ(found->name(), c.label) << where;
            // The rootless flag and the " (no root)" label must match.
            EXPECT_EQ(found->rootless(), std::string(c.label) == " (no root)") << where;
            EXPECT_EQ(found->keyNote(), model.noteNumberForString(c.root)) << where;
        }
    }

    // Rootless voicings join the ranking: the ukulele's A9 is its open shape, fingered 1 and 2.
    FakeTheoryContext ctx;
    ctx.rootlessOn = true;
    InstrumentToolsModel uke("Ukulele", ctx);
    const auto a9 = uke.chordsForNoteName("A", "9th", 0, 4);
    // With the setting on, the rootless open shape 0 1 0 2 outranks every voicing that keeps the
    // root.
    EXPECT_EQ(fretsOf(a9->front()), (std::vector<int>{0, 1, 0, 2}));
    EXPECT_EQ(fingersOf(a9->front()), (std::vector<int>{0, 1, 0, 2}));
    // Six strings hold every note of a 9th: no voicing leaves its root out; nor does a 7th, which
    // is no extended chord.
    InstrumentToolsModel guitar("Electric Guitar", ctx);
    // Even with the setting on, neither type comes out rootless on six strings.
    for (const char* type : {"9th", "7th"}) {
        for (const Chord& c : *guitar.chordsForNoteName("A", type, 0, 6)) {
            EXPECT_FALSE(c.rootless()) << type;
        }
    }
    // A 7th is not extended, so it keeps its root even on four strings.
    for (const Chord& c : *uke.chordsForNoteName("C", "7th", 0, 4)) {
        EXPECT_FALSE(c.rootless());
    }
    // Four strings have no inner string to spare: the same list with muted inner strings allowed.
    ctx.rootlessOn = false;
    // Settings are back to plain so this list is the baseline.
    const auto plain = fretsOf(uke.chordsForNoteName("C", "Major", 0, 4));
    ctx.mutedInnerOn = true;
    // Muted inner strings are part of the key, so this is a new search, yet it gives the same fret
    // rows.
    EXPECT_EQ(fretsOf(uke.chordsForNoteName("C", "Major", 0, 4)), plain);
}

TEST(VoicingSearch, FingerStretchAndTopFretPairs) {
    FingeringPriority stretch;
    stretch.setFingeringForFinger(1, 1, 2, 2);
    stretch.setFingeringForFinger(2, 3, 4, 4);
    // These two finger placements cost 2 + 2 * 2 + 2 = 8.
    EXPECT_EQ(InstrumentToolsModel::addFingeringDifficulty(stretch), 2 + 2 * 2 + 2);

    FakeTheoryContext ctx;
    InstrumentToolsModel guitar("Electric Guitar", ctx);
    // E major's frets appended string by string into six slots.
    Chord eMajor(4, MutableIntArray(6));
    for (int f : {0, 2, 2, 1, 0, 0}) {
        eMajor.addNote(f);
    }
    const FingeringPriority f = guitar.chordPriority(eMajor, 0);
    // Strings 1 and 2 both sit on fret 2, the top fret, and get separate fingers 2 and 3, each
    // starting at its own string, not one barre.
    EXPECT_EQ(f.fretForFinger(2), 2); // two strings on the top fret: two fingers
    EXPECT_EQ(f.startForFinger(2), 1);
    EXPECT_EQ(f.fretForFinger(3), 2);
    EXPECT_EQ(f.startForFinger(3), 2);
}

TEST(VoicingSearch, UnplayableFretListsScoreAtLeastAThousand) {
    FakeTheoryContext ctx;
    InstrumentToolsModel guitar("Electric Guitar", ctx);
    const std::vector<std::vector<int>> unplayable = {
        {3, X, 2, 0, 1, 0}, // a muted string between played ones
        {1, 0, 3, 2, 1, 1}, // a barre over an open string
        {X, 1, 2, 3, 4, 3}, // five fingers
        {1, 3, 2, 3, 2, 3}, // six separate notes
    };
    for (const auto& frets : unplayable) {
        Chord c(0, MutableIntArray(6));
        for (int fret : frets) {
            c.addNote(fret);
        }
        // The message shows only the first three frets of the row.
        EXPECT_GE(guitar.chordPriority(c, 0).priority(), 1000) << frets[0] << frets[1] << frets[2];
    }
}

TEST(VoicingSearch, CachedUntilAKeyedInputChanges) {
    FakeTheoryContext ctx;
    InstrumentToolsModel uke("Ukulele", ctx);
    const auto first = uke.chordsForNoteName("C", "Major", 0, 4);
    // Pointer equality: the stored list itself comes back, not a copy.
    EXPECT_EQ(uke.chordsForNoteName("C", "Major", 0, 4),
              first); // the same list, not searched again
    // The short type name yields as many voicings as the long one.
    EXPECT_EQ(uke.chordsForNoteName("C", "maj", 0, 4)->size(), first->size());
    // The capo is part of the key, so a new list.
    EXPECT_NE(uke.chordsForNoteName("C", "Major", 2, 4), first);     // capo
    // The fifth argument, the highest fret, is part of the key too.
    EXPECT_NE(uke.chordsForNoteName("C", "Major", 0, 4, 12), first); // highest fret
    ctx.advancedOn = true;
    // The advanced setting is read on each call and keyed.
    EXPECT_NE(uke.chordsForNoteName("C", "Major", 0, 4), first);
    ctx.advancedOn = false;
    // String 3 lowered two semitones changes the open notes, so both the key and the best voicing
    // change.
    uke.setStringNoteModifierForString(3, -2);
    const auto retuned = uke.chordsForNoteName("C", "Major", 0, 4);
    EXPECT_NE(retuned, first);
    EXPECT_NE(fretsOf(retuned->front()), fretsOf(first->front()));
    uke.setStringNoteModifierForString(3, 0);
    // Restoring the tuning finds the first list again: a new key adds an entry and does not
    // replace the old one.
    EXPECT_EQ(uke.chordsForNoteName("C", "Major", 0, 4), first);
    // Once the cache is cleared the next call searches afresh, giving a new list with equal
    // voicings in the same order.
    uke.clearChordArrayCache();
    const auto again = uke.chordsForNoteName("C", "Major", 0, 4);
    EXPECT_NE(again, first);
    ASSERT_EQ(again->size(), first->size());
    for (std::size_t i = 0; i < again->size(); ++i) {
        EXPECT_TRUE(again->at(i).isEqual(first->at(i)));
    }
}

TEST(VoicingSearch, OptionsAreTheCacheKeyAndBoundTheNeck) {
    FakeTheoryContext ctx;
    InstrumentToolsModel uke("Ukulele", ctx);
    const SearchOptions options = uke.searchOptions(0, "Major", 0, 4, 99);
    EXPECT_EQ(options.rootName, "C");
    // 99 asked for, 18 kept: the highest fret is cut to the neck.
    EXPECT_EQ(options.highestFret, 18); // the neck's last fret
    // G4 C4 E4 A4 as MIDI: the high G sounds above the C and E.
    EXPECT_EQ(options.openNotes, (std::vector<int>{67, 60, 64, 69}));
    // Options built by hand reach the same stored list as the name-based call.
    EXPECT_EQ(uke.chordsForOptions(options), uke.chordsForNoteName("C", "Major", 0, 4));
    SearchOptions other = options;
    // One open note changed changes both the hash and the list.
    other.openNotes[3] = 67;
    EXPECT_NE(SearchOptionsHash{}(other), SearchOptionsHash{}(options));
    EXPECT_NE(uke.chordsForOptions(other), uke.chordsForOptions(options));
    // Voicings without root and muted inner strings are part of the key, read from the settings.
    EXPECT_FALSE(options.rootless);
    EXPECT_FALSE(options.mutedInner);
    ctx.rootlessOn = true;
    ctx.mutedInnerOn = true;
    const SearchOptions everything = uke.searchOptions(9, "9th", 0, 4, 99);
    EXPECT_TRUE(everything.rootless);
    EXPECT_TRUE(everything.mutedInner);
    // Member pointers run the same check for each flag.
    for (bool SearchOptions::*flag : {&SearchOptions::rootless, &SearchOptions::mutedInner}) {
        SearchOptions without = everything;
        without.*flag = false;
        EXPECT_NE(SearchOptionsHash{}(without), SearchOptionsHash{}(everything));
        EXPECT_NE(uke.chordsForOptions(without), uke.chordsForOptions(everything));
    }
    // Settings restored so the cases below run as the settings ship.
    ctx.rootlessOn = false;
    ctx.mutedInnerOn = false;

    struct Case {
        const char* instrument;
        int highest;
        std::vector<int> first;
    };
    // Highest fret 2 rules out the third-fret shape, so the all-open 0 0 0 x leads; at 7 the
    // standard shape leads again.
    const Case cases[] = {
        {"Ukulele", 3, {0, 0, 0, 3}}, // the standard C fits under the third fret
        {"Ukulele", 2, {0, 0, 0, X}},
        {"Ukulele", 7, {0, 0, 0, 3}},
        {"Whistle", 22, {}}, // no note above MIDI 127
    };
    for (const Case& c : cases) {
        InstrumentToolsModel model(c.instrument, ctx);
        // The whistle is searched with four strings too; with no first shape given only the bounds
        // are checked.
        const auto voicings = model.chordsForNoteName("C", "Major", 0, 4, c.highest);
        ASSERT_FALSE(voicings->empty()) << c.instrument << " " << c.highest;
        if (!c.first.empty()) {
            EXPECT_EQ(fretsOf(voicings->front()), c.first) << c.highest;
        }
        for (const Chord& chord : *voicings) {
            for (int s = 0; s < chord.count(); ++s) {
                EXPECT_LE(chord.noteAtIndex(s), c.highest) << c.instrument;
                // No sounding note may exceed MIDI 127, the top of the range.
                EXPECT_LE(model.actualStringReferenceNote(s) + chord.noteAtIndex(s), 127);
            }
        }
    }
}

TEST(VoicingSearch, OffsetShapesRaisePlayedFretsOnly) {
    FakeTheoryContext ctx;
    InstrumentToolsModel guitar("Electric Guitar", ctx);
    const auto plain = guitar.chordsForNoteName("C", "Major", 0, 6);
    // The third argument here is a shift added to each voicing, not a capo.
    const auto shifted = guitar.chordsForNoteNameWithOffset("C", "Major", 2, 6);
    ASSERT_EQ(plain->size(), shifted->size());
    for (std::size_t i = 0; i < plain->size(); ++i) {
        for (int s = 0; s < 6; ++s) {
            const int fret = plain->at(i).noteAtIndex(s);
            // Open strings move too, 0 becoming 2; only muted strings stay X.
            EXPECT_EQ(shifted->at(i).noteAtIndex(s), fret < 0 ? X : fret + 2);
        }
    }
}

TEST(VoicingSearch, BadInputGivesNothingOrIsBounded) {
    FakeTheoryContext ctx;
    InstrumentToolsModel uke("Ukulele", ctx);
    // An unknown chord type gives an empty list.
    EXPECT_TRUE(uke.chordsForNoteName("C", "Nonsense", 0, 4)->empty());
    // "H" is no note name here, so nothing is found.
    EXPECT_TRUE(uke.chordsForNoteName("H", "Major", 0, 4)->empty());
    EXPECT_TRUE(uke.chordsForNoteName("C", "Major", 40, 4)->empty()); // capo beyond the neck
    EXPECT_TRUE(uke.chordsForNoteName("C", "Major", 0, 2)->empty());  // fewer than three strings
    const auto plain = fretsOf(uke.chordsForNoteName("C", "Major", 0, 4));
    // A negative capo gives the same frets as capo 0.
    EXPECT_EQ(fretsOf(uke.chordsForNoteName("C", "Major", -3, 4)),
              plain); // a negative capo is no capo
    // Asking for nine strings on a ukulele uses its four.
    EXPECT_EQ(fretsOf(uke.chordsForNoteName("C", "Major", 0, 9)), plain); // only the strings it has
    // -12 reaches the same voicings as pitch class 0, C.
    EXPECT_EQ(fretsOf(uke.chordsForNote(-12, "Major", 0, 4)), plain);

    // A major triad needs more than two strings, but a power chord fits on two open strings.
    InstrumentToolsModel two("Two String", ctx); // 48, 55 // C3 G3
    EXPECT_TRUE(two.chordsForNoteName("C", "Major", 0, 2)->empty());
    const auto power = two.chordsForNoteName("C", "Power", 0, 2);
    ASSERT_FALSE(power->empty());
    EXPECT_EQ(fretsOf(power->front()), (std::vector<int>{0, 0}));

    // An instrument name not in the table gives no voicings.
    InstrumentToolsModel none("Nowhere", ctx);
    EXPECT_TRUE(none.chordsForNoteName("C", "Major", 0, 6)->empty());
}

TEST(VoicingSearch, ChordTonesOnEveryString) {
    FakeTheoryContext ctx;
    InstrumentToolsModel uke("Ukulele", ctx);
    // Per string, the frets at which a chord tone sounds.
    const auto tone = uke.chordToneForNote(0, "Major", ctx.getChordTypeDefinition("Major"));
    ASSERT_EQ(tone->count(), 4);
    // G4 string: G at 0, C at 5, E at 9, each also an octave up.
    EXPECT_EQ(tone->tones()[0].values(), (std::vector<std::int64_t>{5, 17, 9, 21, 0, 12}));
    // A second call returns the same stored object.
    EXPECT_EQ(uke.chordToneForNote(0, "Major", ctx.getChordTypeDefinition("Major")), tone);

    InstrumentToolsModel banjo("Banjo", ctx);
    const auto banjoTone = banjo.chordToneForNote(7, "Major", ctx.getChordTypeDefinition("Major"));
    // The banjo's short string gets no tones, while the next string gets six frets.
    EXPECT_EQ(banjoTone->tones()[0].count(), 0); // the short string
    EXPECT_EQ(banjoTone->tones()[1].count(), 6);
}
