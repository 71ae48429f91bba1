/*
 * Checks that the log and the message boxes keep text exactly as given, line ends and trailing
 * spaces included, and that the sink receives the same lines as the stored log.
 */
#include "hostkit/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Log, RecordsFormattedLinesInOrderAndFeedsTheSink) {
    hostkit::clearLog();
    std::vector<std::string> seen;
    hostkit::setLogSink([&](const std::string& line) { seen.push_back(line); });
    hostkit::log("error = %s\r\nLine = %s ", "E1", "[x");
    hostkit::logText(std::string(5000, 'a'));
    // The sink holds a reference to the local vector, so it is removed before the test returns.
    hostkit::setLogSink(nullptr);

    auto lines = hostkit::logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "error = E1\r\nLine = [x ");
    EXPECT_EQ(lines[1].size(), 5000u); // no fixed buffer cuts a long line
    EXPECT_EQ(seen, lines);
}

TEST(Log, MessageBoxesKeepTextAndTitle) {
    hostkit::clearMessageBoxes();
    hostkit::messageBox("LINE = 12: FILE = a.cpp", "");
    auto boxes = hostkit::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "LINE = 12: FILE = a.cpp");
    EXPECT_EQ(boxes[0].title, "");
}

} // namespace
