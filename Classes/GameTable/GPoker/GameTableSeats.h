#pragma once
// The seat mapping of the table controller: logical seats are the servers' seat numbers 0 to 3
// ("SeatNum"); view seats count round the table from the own player, who is always at view 0
// (bottom), then 1, 2, 3. The table size (2, 3 or 4 seats) is the room logic's game mode.
//   four seats:  view := logical seat moved by the offset round the four places;
//   three seats: the others take places 1 and 3 (place 2, opposite, stays empty);
//   two seats:   the other player takes place 2, opposite.
// The position forms give the compact index instead (0 to 2, or 0 and 1).
//
// A seat that is not a seat of the table (an unseated account's -10000000, or 3 at a three-seat
// table) maps to view 0, the own seat, in the logicToView forms; viewSeatOf gives it no view
// (kNoView) instead, and callers skip it rather than drawing over the own seat.

namespace GPoker {

class GameTableSeats {
public:
    // The controller always keeps four seat slots.
    static constexpr int kSeatSlots = 4;

    explicit GameTableSeats(int seatCount = kSeatSlots) : seatCount_(seatCount) {}

    // offset := -ownSeat
    void setSeatOffset(int ownSeat) { offset_ = -ownSeat; }
    int seatOffset() const { return offset_; }
    // Stored only.
    void SetMySeatNo(int seat) { mySeat_ = seat; }
    int mySeatNo() const { return mySeat_; }
    int seatCount() const { return seatCount_; }

    // 0 <= s < the seat slots: a view seat the screen has.
    bool IsVaildSeat(int s) const;
    // 0 <= s < the table size: a logical seat of the room.
    static bool isTableSeat(int s, int tableSize);

    int logicToViewSeatModeFour(int s) const;
    int viewToLogicSeatModeFour(int v) const;
    int logicToViewSeatModeThree(int s) const;
    int logicToViewSeatModeTwo(int s) const;
    // By the table size; 0 for any size but 2, 3 and 4 (-1 before a room is entered).
    int logicToViewSeatNo(int s) const;
    // logicToViewSeatNo for a seat of the table; kNoView for any other seat, or while the table
    // size is not 2, 3 or 4.
    static constexpr int kNoView = -1;
    int viewSeatOf(int s) const;
    int logicToViewPosModeThree(int s) const;
    int logicToViewPosModeTwo(int s) const;
    int logicToViewPos(int s) const;

private:
    int seatCount_;
    int mySeat_ = 0;
    int offset_ = 0;
};

} // namespace GPoker
