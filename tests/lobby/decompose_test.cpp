/*
 * Checks how cDecompose cuts a tag's text into numbered fields and reads them back as text or
 * numbers, and which colour tool::getColors gives for a number. The start number passed to
 * decomposeToLevel decides the number under which each field is later found.
 */
#include "GUI/ToolColors.h"
#include "GUI/cDecompose.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FieldCase {
    const char* text;
    int first;
    std::vector<std::string> fields; // from `first` on
};

TEST(Decompose, CutsTagFieldsByTheSplitRule) {
    const std::vector<FieldCase> cases = {
        {"Text,5", 1, {"Text", "5"}},
        {"Text,2,Arial,24", 1, {"Text", "2", "Arial", "24"}},
        // An empty middle field takes the whole rest as its value.
        {"Text,2,,24", 1, {"Text", "2", ",24"}},
        {"Image", 1, {"Image"}},
        {"", 1, {}},
        {"a,b", 7, {"a", "b"}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.text);
        cDecompose fields;
        // A leftover under 9, a number none of the rows fills, shows whether the cut clears old
        // fields.
        fields.insert("9", "old");
        ASSERT_TRUE(fields.decomposeToLevel(c.text, ',', c.first));
        for (size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(fields.getStrDecompose(c.first + static_cast<int>(i)), c.fields[i]);
        // One past the last field: "a,b" from 7 fills 7 and 8, so 9 must be empty.
        EXPECT_EQ(fields.getStrDecompose(c.first + static_cast<int>(c.fields.size())), "");
        // Earlier fields are removed first.
        EXPECT_EQ(fields.getStrDecompose(9), "");
    }
}

TEST(Decompose, NumbersOrNoValue) {
    cDecompose fields;
    ASSERT_TRUE(fields.decomposeToLevel("Text,5,x", ',', 1));
    EXPECT_EQ(fields.getDecompose(2), 5);
    // A field that is there but is no number reads as 0; the missing field 4 gives -10000000, so
    // the two can be told apart.
    EXPECT_EQ(fields.getDecompose(3), 0);
    EXPECT_EQ(fields.getDecompose(4), -10000000);
}

TEST(Decompose, ColourNumbers) {
    struct Colour {
        int n;
        hostkit::Color3 rgb;
    };
    // Numbers outside 1 to 9 give black, the same as 6.
    const std::vector<Colour> table = {
        {1, {255, 255, 255}}, {2, {255, 255, 0}}, {3, {96, 163, 217}}, {4, {0, 255, 0}},
        {5, {255, 0, 0}},     {6, {0, 0, 0}},     {7, {255, 127, 0}},  {8, {149, 87, 37}},
        {9, {254, 75, 7}},    {0, {0, 0, 0}},     {-1, {0, 0, 0}},     {10, {0, 0, 0}},
    };
    for (const Colour& c : table)
        EXPECT_EQ(tool::getColors(c.n), c.rgb) << c.n;
}

} // namespace
