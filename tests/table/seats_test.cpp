// The seat mapping, as one table over (table size, own seat, logical seat) -> view seat, with
// seats that are not seats of the table.

#include "Basic/Levels.h"
#include "GameTable/GPoker/GameTableSeats.h"
#include "Interface/RoomLogic.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using GPoker::GameTableSeats;

class SeatMappingTest : public ::testing::Test {
protected:
    void TearDown() override { RoomLogic::getSingletonPtr()->clearMode(); }
    static void tableOf(int size) { RoomLogic::getSingletonPtr()->setGameMode(size); }
};

struct Case {
    int size;
    int own;
    int logical;
    int view;
};

// Every own seat 0..3 at every table size: the own seat is view 0, the others go round the
// table (three seats leave place 2 empty, two seats use place 2 only).
TEST_F(SeatMappingTest, LogicalToViewSeatsForTwoThreeAndFourSeats) {
    const std::vector<Case> cases = {
        // four seats: (s - own) mod 4
        {4, 0, 0, 0},
        {4, 0, 1, 1},
        {4, 0, 2, 2},
        {4, 0, 3, 3},
        {4, 1, 1, 0},
        {4, 1, 2, 1},
        {4, 1, 3, 2},
        {4, 1, 0, 3},
        {4, 2, 2, 0},
        {4, 2, 3, 1},
        {4, 2, 0, 2},
        {4, 2, 1, 3},
        {4, 3, 3, 0},
        {4, 3, 0, 1},
        {4, 3, 1, 2},
        {4, 3, 2, 3},
        // three seats: places 0, 1, 3
        {3, 0, 0, 0},
        {3, 0, 1, 1},
        {3, 0, 2, 3},
        {3, 1, 1, 0},
        {3, 1, 2, 1},
        {3, 1, 0, 3},
        {3, 2, 2, 0},
        {3, 2, 0, 1},
        {3, 2, 1, 3},
        // two seats: places 0 and 2
        {2, 0, 0, 0},
        {2, 0, 1, 2},
        {2, 1, 1, 0},
        {2, 1, 0, 2},
        // seats outside the table land on view 0
        {3, 1, 3, 0},
        {3, 0, -1, 0},
        {3, 2, LEVELS_NO_VALUE, 0},
        {2, 1, 2, 0},
        {2, 1, 3, 0},
        {2, 0, -1, 0},
        {2, 0, LEVELS_NO_VALUE, 0},
        // the table size not known yet (or nonsense)
        {-1, 0, 1, 0},
        {-1, 2, 3, 0},
        {5, 0, 1, 0},
        {0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        tableOf(c.size);
        GameTableSeats seats;
        seats.setSeatOffset(c.own);
        EXPECT_EQ(seats.logicToViewSeatNo(c.logical), c.view)
            << "size " << c.size << ", own " << c.own << ", logical " << c.logical;
    }
}

// The form the handlers use: a seat that is not a seat of the table has no view.
TEST_F(SeatMappingTest, SeatsOfNoTableHaveNoView) {
    const std::vector<Case> cases = {
        {4, 2, 3, 1},  {4, 2, 4, -1}, {4, 0, -1, -1}, {4, 1, LEVELS_NO_VALUE, -1},
        {3, 1, 0, 3},  {3, 1, 3, -1}, {3, 0, -2, -1}, {2, 1, 0, 2},
        {2, 1, 2, -1}, {2, 0, 3, -1}, {-1, 0, 0, -1}, {5, 0, 1, -1},
    };
    for (const Case& c : cases) {
        tableOf(c.size);
        GameTableSeats seats;
        seats.setSeatOffset(c.own);
        EXPECT_EQ(seats.viewSeatOf(c.logical), c.view)
            << "size " << c.size << ", own " << c.own << ", logical " << c.logical;
    }
    EXPECT_EQ(GameTableSeats::kNoView, -1);
}

// Seats outside 0..3 at four seats: always a view seat the screen has, never a negative index.
TEST_F(SeatMappingTest, FourSeatsNeverGiveAViewOutsideTheTable) {
    tableOf(4);
    for (int own = 0; own < 4; ++own) {
        GameTableSeats seats;
        seats.setSeatOffset(own);
        for (int s : {-1, -4, -5, 4, 7, 100, LEVELS_NO_VALUE, INT_MIN, INT_MAX}) {
            const int v = seats.logicToViewSeatNo(s);
            EXPECT_TRUE(seats.IsVaildSeat(v)) << "own " << own << ", logical " << s << " -> " << v;
            EXPECT_FALSE(GameTableSeats::isTableSeat(s, 4)) << s;
        }
        // Round trip for the seats of the table.
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(seats.viewToLogicSeatModeFour(seats.logicToViewSeatModeFour(s)), s);
    }
    GameTableSeats seats;
    seats.setSeatOffset(1);
    EXPECT_EQ(seats.logicToViewSeatModeFour(-1), 2) << "(-1 - 1) mod 4, taken non-negative";
}

TEST_F(SeatMappingTest, ValidSeatsAndTableSeats) {
    GameTableSeats seats;
    EXPECT_EQ(seats.seatCount(), 4);
    for (int s : {0, 1, 2, 3})
        EXPECT_TRUE(seats.IsVaildSeat(s)) << s;
    for (int s : {-1, 4, LEVELS_NO_VALUE})
        EXPECT_FALSE(seats.IsVaildSeat(s)) << s;
    EXPECT_TRUE(GameTableSeats::isTableSeat(2, 3));
    EXPECT_FALSE(GameTableSeats::isTableSeat(3, 3)) << "a valid view seat, not a seat of three";
    EXPECT_FALSE(GameTableSeats::isTableSeat(2, 2));
    EXPECT_FALSE(GameTableSeats::isTableSeat(0, -1));
    seats.SetMySeatNo(2);
    EXPECT_EQ(seats.mySeatNo(), 2);
    seats.setSeatOffset(2);
    EXPECT_EQ(seats.seatOffset(), -2);
}

// The compact position forms.
TEST_F(SeatMappingTest, PositionForms) {
    const std::vector<Case> cases = {
        {3, 1, 1, 0}, {3, 1, 2, 1}, {3, 1, 0, 2}, {3, 1, 3, 0}, {2, 1, 1, 0},  {2, 1, 0, 1},
        {2, 0, 1, 1}, {2, 0, 2, 0}, {4, 2, 0, 2}, {4, 2, 1, 3}, {-1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        tableOf(c.size);
        GameTableSeats seats;
        seats.setSeatOffset(c.own);
        EXPECT_EQ(seats.logicToViewPos(c.logical), c.view)
            << "size " << c.size << ", own " << c.own << ", logical " << c.logical;
    }
    // The single-mode forms at another table size.
    tableOf(4);
    GameTableSeats seats;
    seats.setSeatOffset(1);
    EXPECT_EQ(seats.logicToViewPosModeThree(2), 0) << "not a three-seat table";
    EXPECT_EQ(seats.logicToViewPosModeTwo(0), 3) << "the four-seat view";
    EXPECT_EQ(seats.logicToViewSeatModeTwo(0), 3);
    EXPECT_EQ(seats.logicToViewSeatModeThree(2), 0);
}

} // namespace
