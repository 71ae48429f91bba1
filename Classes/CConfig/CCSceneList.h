#pragma once
// Scene switching: the only way the program changes scenes. Main thread.

#include "CConfig/Singleton.h"

#include <functional>
#include <map>

namespace hostkit {
class Scene;
}

class CCSceneList : public Singleton<CCSceneList> {
public:
    enum SceneId {
        SceneId_Loading = -1, // shows the loading scene, then the stored id
        SceneId_Login = 1,
        SceneId_Game3 = 3, // 3 and 4 both make the game scene
        SceneId_Game = 4,
    };
    // The tag that marks the game scene; background handling and the link's ping look for it.
    static constexpr int kGameSceneTag = 11111111;

    // Makes a scene for an id; tests put their own scenes behind the ids with it.
    using SceneMaker = std::function<hostkit::Scene*()>;

    CCSceneList();
    ~CCSceneList();

    // Via loading, the id is stored and the loading scene comes instead. An id that makes no
    // scene changes nothing. The first switch runs the scene; later ones replace the running
    // scene without a transition (at the end of the frame).
    void witchScene(int id, bool viaLoading);
    // A new autoreleased scene, or null; 3 and 4 are tagged kGameSceneTag.
    hostkit::Scene* getNextScene(int id);

    void setSceneId(int id) { sceneId_ = id; }
    int getSceneId() const { return sceneId_; }

    // A maker for an id takes precedence over the scene the id makes itself; null removes it.
    void setSceneMaker(int id, SceneMaker maker);
    bool isFirstSwitch() const { return firstSwitch_; }

private:
    bool firstSwitch_ = true;
    int sceneId_ = -1;
    std::map<int, SceneMaker> makers_;
};
