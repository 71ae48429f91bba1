/*
 * Cuts a tag into fields keyed by number: "Text,3" counted from 1 gives "1" = "Text" and "2" =
 * "3".
 */
#include "GUI/cDecompose.h"

#include "Basic/TextCut.h"

bool cDecompose::decomposeToLevel(std::string text, char separator, int first) {
    clear();
    int number = first;
    for (;;) {
        std::string piece = jumpString(text, separator);
        // An empty piece ends the cut, leaving later fields absent.
        if (piece.empty())
            return true;
        if (insert(std::to_string(number), piece) == 0)
            return false;
        ++number;
    }
}

std::string cDecompose::getStrDecompose(int n) const {
    return getStrValue(std::to_string(n));
}

int cDecompose::getDecompose(int n) const {
    return getIntValue(std::to_string(n));
}
