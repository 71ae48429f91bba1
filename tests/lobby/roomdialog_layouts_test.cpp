// The create-room, horse-card, mode and join-room layouts hold every widget the dialogs look
// up, as the class they are looked up as; and the pictures the dialogs load are in the pack.

#include "support/FrameDriver.h"
#include "support/LayoutLookups.h"

#include "hostkit/files/Files.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using hostkit::Node;

using hktest::kind;
using hktest::Lookup;

// Each step a name searched in the subtree of the one before; a number in brackets is a child
// tag.
Node* follow(Node* root, const std::vector<std::string>& path) {
    // An empty path gives back the root itself.
    Node* at = root;
    for (const std::string& step : path) {
        // Checked before each step, so a name missing halfway ends the walk with null; a miss on
        // the last step leaves the loop with at already null.
        if (at == nullptr)
            return nullptr;
        // For "[270]" the text after the bracket is "270]", and stoi stops at the closing bracket,
        // giving tag 270. A bare "10" has no bracket and is searched as a name. A step must not be
        // empty, since its first character is read.
        at = step.front() == '[' ? at->childByTag(std::stoi(step.substr(1))) : at->findByName(step);
    }
    return at;
}

// Each entry pairs a layout file with the paths looked up in it and the class expected at the end
// of each path; follow is handed to checkLookups as the way to walk them.
TEST(RoomDialogLayouts, HoldEveryWidgetTheDialogsLookUp) {
    hktest::FrameDriver driver;
    // Not const, because the loops below add the numbered widgets to the last entry.
    std::vector<std::pair<const char*, std::vector<Lookup>>> cases = {
        {"Home12.csb",
         {{{"base"}, kind<Node>()},
          {{"base", "tongyong"}, kind<hostkit::Image>()},
          {{"base", "tongyong", "guanbi"}, kind<hostkit::Button>()},
          {{"base", "tongyong", "2"}, kind<hostkit::Button>()},
          {{"base", "tongyong", "3"}, kind<hostkit::Button>()},
          {{"base", "tongyong", "4"}, kind<hostkit::Button>()}}},
        {"Home02.csb",
         {{{"base", "guanbi"}, kind<hostkit::Button>()},
          {{"base", "queding"}, kind<hostkit::Button>()},
          {{"base", "10"}, kind<hostkit::Button>()},
          {{"base", "20"}, kind<hostkit::Button>()},
          {{"base", "30"}, kind<hostkit::Button>()},
          {{"base", "kaifangtanchuang"}, kind<hostkit::Image>()},
          {{"base", "kaifangtanchuang", "fangka"}, kind<hostkit::BitmapText>()},
          {{"base", "kaifangtanchuang", "youxibi"}, kind<hostkit::BitmapText>()},
          {{"base", "kaifangtanchuang", "[270]"}, kind<hostkit::CheckBox>()},
          {{"base", "kaifangtanchuang", "[270]", "Image_9"}, kind<hostkit::Image>()}}},
        {"Home11.csb",
         {{{"base", "tongyong", "Button_3"}, kind<hostkit::Button>()},
          {{"ScrollView_1", "pai1"}, kind<hostkit::CheckBox>()},
          {{"ScrollView_1", "pai2"}, kind<hostkit::CheckBox>()},
          {{"ScrollView_1", "pai3"}, kind<hostkit::CheckBox>()}}},
        {"Home03.csb",
         {{{"base", "guanbi"}, kind<hostkit::Button>()},
          {{"base", "jiarufangjian", "tishi"}, kind<hostkit::Text>()},
          {{"base", "jiarufangjian", "qingkong"}, kind<hostkit::Button>()},
          {{"base", "jiarufangjian", "shanchu"}, kind<hostkit::Button>()}}},
    };
    // back() is the Home03.csb entry, so that entry has to stay last in the table. This adds
    // fanghao1 to fanghao6.
    for (int n = 1; n <= 6; ++n)
        cases.back().second.push_back(
            {{"base", "jiarufangjian", "fanghao", "fanghao" + std::to_string(n)},
             kind<hostkit::AtlasText>()});
    // The ten digit keys are named "0" to "9", without brackets, so they are found by name and not
    // by tag.
    for (int d = 0; d <= 9; ++d)
        cases.back().second.push_back(
            {{"base", "jiarufangjian", std::to_string(d)}, kind<hostkit::Button>()});

    // A fatal failure inside checkLookups would merely return from that helper; the wrapper ends
    // the test at the first layout that has one.
    for (const auto& [file, lookups] : cases)
        ASSERT_NO_FATAL_FAILURE(hktest::checkLookups(file, lookups, follow));
}

TEST(RoomDialogLayouts, PicturesTheDialogsLoadAreInThePack) {
    hktest::FrameDriver driver;
    // An empty full path means the picture was not found. EXPECT lets one run list all the missing
    // pictures.
    for (const char* file :
         {"small_black.png", "home/Round_10_01.png", "home/Round_10_02.png", "home/Round_20_01.png",
          "home/Round_20_02.png", "home/Round_30_01.png", "home/Round_30_02.png", "card/S10.png",
          "card/H10.png", "card/S14.png"})
        EXPECT_NE(hostkit::Files::get().fullPath(file), "") << file;
}

} // namespace
