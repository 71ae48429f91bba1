#pragma once
// The fields of one rich-text tag, keyed "1", "2", "3", ... in the order they were cut.

#include "Basic/Levels.h"

#include <string>

class cDecompose : public Levels {
public:
    // Cuts the text with jumpString at the separator and stores each piece under the next number
    // from `first`, until a piece is empty. False when a number is already taken.
    bool decomposeToLevel(std::string text, char separator, int first);
    // Field n, "" when absent.
    std::string getStrDecompose(int n) const;
    // Field n as a decimal integer; -10000000 when absent or empty.
    int getDecompose(int n) const;
};
