#pragma once
// What the round result and the final result share: the table size and the row count of the
// update configuration, and one player's row of "ImagePanel" ("wanjia<k>": points, name,
// avatar, owner frame and the own-player mark). Main thread only.

#include <string>

namespace hostkit {
class Node;
}
class Levels;

namespace GPoker {

class ResultRows {
public:
    // Rows a layout holds at most.
    static constexpr int kMaxRows = 4;

    // "RoomMax" of group "config" + the room's mode; LEVELS_NO_VALUE when absent.
    static int tableSize();
    // "RoomMax" of group "config" (the rows the layout holds); LEVELS_NO_VALUE when absent.
    static int layoutRows();
    // A value of group "config" + the room's mode (or of "config" for mode false).
    static int modeValue(const std::string& key);
    static int configValue(const std::string& key);

    // Hides "wanjia1" to "wanjia<count>" of the panel (count clamped to the rows there are).
    static void hideRows(hostkit::Node* panel, int count);
    // "wanjia<k>" of the panel, or null.
    static hostkit::Node* row(hostkit::Node* panel, int k);
    // The width of one column: the panel's bounding box over the table size (0 for a size <= 0).
    static float columnWidth(hostkit::Node* panel, int size);
    // Moves row k (from 1) to the middle of its column.
    static void centre(hostkit::Node* row, int k, float columnWidth);

    // "+n" above 0, else the plain number; server scores below -99998 count as 0.
    static std::string pointsText(int points);
    // "jifen"/"jifenshu" of the row.
    static void showPoints(hostkit::Node* row, const std::string& text);
    // Name in display form, the avatar file when there is one, the owner frame when owner, and
    // "wo" only on the own player's row.
    static void showPlayer(hostkit::Node* row, const std::string& account,
                           const std::string& nickname, bool owner);
    // Whether the account's record of the copy seat table says "Master" "true".
    static bool isOwner(const std::string& account);
};

} // namespace GPoker
