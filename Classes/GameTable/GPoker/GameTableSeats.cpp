/*
 * Turns logical seat numbers into places round the table and back by adding the offset that
 * setSeatOffset stored and wrapping at the number of places. The dispatching forms choose the
 * mapping by the room logic's game mode at each call, so results are right only once both the
 * offset and the room are set.
 */
#include "GameTable/GPoker/GameTableSeats.h"

#include "Interface/RoomLogic.h"

namespace GPoker {

namespace {

// Never negative, whatever the sum: seats outside 0..3 still land on a place of the table.
int wrap(long long value, int n) {
    const long long r = value % n;
    return static_cast<int>(r < 0 ? r + n : r);
}

int tableSize() {
    return RoomLogic::getSingletonPtr()->getGameMode();
}

} // namespace

bool GameTableSeats::IsVaildSeat(int s) const {
    return s >= 0 && s < seatCount_;
}

bool GameTableSeats::isTableSeat(int s, int size) {
    return s >= 0 && s < size;
}

int GameTableSeats::logicToViewSeatModeFour(int s) const {
    // With own seat 2 the offset is -2: seat 3 gives 3 - 2 + 4 = 5, wrapped to view 1, and seat 2
    // gives view 0.
    return wrap(static_cast<long long>(s) + offset_ + seatCount_, seatCount_);
}

int GameTableSeats::viewToLogicSeatModeFour(int v) const {
    // Subtracts the offset, undoing the mapping above: view 1 with offset -2 is 1 + 4 + 2 = 7,
    // wrapped to seat 3.
    return wrap(static_cast<long long>(v) + seatCount_ - offset_, seatCount_);
}

int GameTableSeats::logicToViewSeatModeThree(int s) const {
    if (s < 0 || s > 2 || tableSize() != 3)
        return 0;
    const int v = wrap(static_cast<long long>(s) + offset_ + 3, 3);
    return v == 2 ? 3 : v;
}

int GameTableSeats::logicToViewSeatModeTwo(int s) const {
    if (s < 0 || s > 1)
        return 0;
    // The wrap is over four places, so the other player may come out at 1 or 3; both become 2
    // below.
    const int w = logicToViewSeatModeFour(s);
    if (tableSize() != 2)
        return w;
    return w == 0 ? 0 : 2;
}

int GameTableSeats::logicToViewSeatNo(int s) const {
    switch (tableSize()) {
    case 2:
        return logicToViewSeatModeTwo(s);
    case 3:
        return logicToViewSeatModeThree(s);
    case 4:
        return logicToViewSeatModeFour(s);
    default:
        return 0;
    }
}

int GameTableSeats::viewSeatOf(int s) const {
    const int size = tableSize();
    if (size < 2 || size > 4 || !isTableSeat(s, size))
        return kNoView;
    return logicToViewSeatNo(s);
}

int GameTableSeats::logicToViewPosModeThree(int s) const {
    if (s < 0 || s > 2 || tableSize() != 3)
        return 0;
    return wrap(static_cast<long long>(s) + offset_ + 3, 3);
}

int GameTableSeats::logicToViewPosModeTwo(int s) const {
    if (s < 0 || s > 1)
        return 0;
    const int w = logicToViewSeatModeFour(s);
    if (tableSize() == 2)
        return w != 0 ? 1 : 0;
    return w;
}

int GameTableSeats::logicToViewPos(int s) const {
    switch (tableSize()) {
    case 2:
        return logicToViewPosModeTwo(s);
    case 3:
        return logicToViewPosModeThree(s);
    case 4:
        return logicToViewSeatModeFour(s);
    default:
        return 0;
    }
}

} // namespace GPoker
