#pragma once
// A running empty scene on a 1136 x 640 view, for screens tests.

#include "support/FrameDriver.h"

#include "hostkit/files/Settings.h"
#include "hostkit/scene/Director.h"
#include "hostkit/scene/Scene.h"

namespace lobbytest {

inline hostkit::Scene* startScene(hktest::FrameDriver& driver) {
    hktest::useGameScreen();
    hostkit::Director& director = hostkit::Director::get();
    hostkit::Settings::get().reload();
    director.runFirstScene(hostkit::create<hostkit::Scene>());
    driver.step();
    return director.runningScene();
}

} // namespace lobbytest
