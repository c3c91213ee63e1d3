#pragma once
// How the rows of one picker wheel stand for the items of its list.
//
// A plain column has a row per item, and the wheel stops at either end. An endless column repeats
// its list over a fixed number of rows (row r shows item r mod n, for a list of n items), so that
// the wheel can be turned either way for as long as the user likes, the way a drum turns; a list
// of keys has no first or last key. The wheel cannot truly be endless, so two repetitions matter:
//
// - the start repetition: where the picker puts the wheel when it shows an item by itself (at
//   start-up, after a reload). Each picker says how far in it starts: the farther, the longer the
//   user can drag upwards before the wheel stops.
// - the home repetition, the second one (rows n to 2n - 1): where a user's choice in any other
//   repetition settles, out of sight, so that after every choice there is a whole repetition above
//   the wheel and the rest of the rows below it.

namespace veltano {

class PickerColumn {
public:
    /// A plain column: a row per item.
    PickerColumn() = default;

    /// An endless column of `rows` rows (more when the list is longer) that shows an item first
    /// in repetition `startRepetition` (0 is the first). With `rowsWhenEmpty` the wheel keeps its
    /// rows, blank, while the list is empty, so it keeps its look; else it has none.
    static PickerColumn endless(int rows, int startRepetition, bool rowsWhenEmpty = false);

    bool isEndless() const { return endless_; }
    void setItemCount(int items);
    int itemCount() const { return items_; }
    int rowCount() const;

    /// The item a row shows; -1 for a row outside the wheel or while the list is empty.
    int itemAt(int row) const;
    /// The row where the picker shows an item by itself: in the start repetition.
    int startRow(int item) const;
    /// The item's row in the home repetition (a plain column's only one).
    int homeRow(int item) const;
    /// Where the wheel rests after the user chose `row`: the same item in the home repetition when
    /// the row lies in another one; the row itself otherwise.
    int settledRow(int row) const;
    /// Whether a wheel on `row` shows `item` with room to turn either way: an endless wheel still
    /// before its home repetition could not turn upwards.
    bool showsItem(int row, int item) const;

    /// The first row of the stretch that Home and End span from `row`: the start of its
    /// repetition, or of the whole wheel when it has none.
    int stretchStart(int row) const;
    /// The rows of that stretch: the list's length, or all the rows when they repeat nothing.
    int stretchLength() const;

    /// The item `index` comes to when stepping past either end of the list wraps round (the
    /// "next" and "previous" buttons); -1 while the list is empty.
    int wrap(int index) const;

private:
    bool repeats() const { return endless_ && items_ > 0; }

    bool endless_ = false;
    bool rowsWhenEmpty_ = false;
    int rows_ = 0;
    int startRepetition_ = 0;
    int items_ = 0;
};

} // namespace veltano
