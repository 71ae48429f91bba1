#pragma once
// Checks that a layout holds every widget a screen looks up, as the class it is looked up as:
// each lookup is a path of steps below the layout's root, read by the test's own `follow`.

#include "hostkit/scene/Node.h"
#include "hostkit/ui/LayoutLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hktest {

struct Lookup {
    std::vector<std::string> path;
    std::function<bool(hostkit::Node*)> is;
};

template <class T>
std::function<bool(hostkit::Node*)> kind() {
    return [](hostkit::Node* n) { return dynamic_cast<T*>(n) != nullptr; };
}

using FollowPath = hostkit::Node* (*)(hostkit::Node* root, const std::vector<std::string>& path);

// Loads the layout file and follows each lookup: the widget must be there and of its class.
inline void checkLookups(const char* file, const std::vector<Lookup>& lookups, FollowPath follow) {
    SCOPED_TRACE(file);
    hostkit::RefPtr<hostkit::Node> root(hostkit::LayoutLoader::load(file));
    ASSERT_NE(root.get(), nullptr);
    for (const Lookup& l : lookups) {
        hostkit::Node* node = follow(root.get(), l.path);
        ASSERT_NE(node, nullptr) << l.path.back();
        EXPECT_TRUE(l.is(node)) << l.path.back();
    }
}

} // namespace hktest
