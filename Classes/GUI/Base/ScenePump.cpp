/*
 * Shared start, frame and exit steps of a scene that is driven by received packets. Between
 * startScenePump and exitScenePump the scheduled pump is meant to call pumpOneMessage, which takes
 * a packet from CCConfig and runs it through cAutoFun. The singletons are looked up on each call
 * and may be null, in which case the step that needs them is skipped.
 */
#include "GUI/Base/ScenePump.h"

#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/sMap.h"
#include "DBConfig/DBConfig.h"
#include "GUI/InternalFault.h"
#include "GUI/XMessagebox.h"
#include "hostkit/scene/SpriteFrame.h"
#include "hostkit/ui/LayoutLoader.h"

#include <utility>

namespace VX {

void forgetDialogRootWithin(hostkit::Node* exiting) {
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    if (db == nullptr)
        return;
    // Climbs from the dialog root through its parents: a root two levels below the exiting node
    // matches on the third step.
    for (hostkit::Node* node = db->getDialogRoot(); node != nullptr; node = node->parent()) {
        if (node == exiting) {
            db->setDialogRoot(nullptr);
            return;
        }
    }
}

bool startScenePump(hostkit::Node* scene, const char* key, hostkit::TimerFn pump, int line,
                    const char* file) {
    // Scheduled before the box is built, so the pump stays scheduled even when false is returned.
    scene->scheduleEveryFrame(key, std::move(pump));
    if (!XMessagebox::getInstance()->initDialog("DialogLayer.csb")) {
        showInternalFault(line, file);
        return false;
    }
    return true;
}

void pumpOneMessage(const std::function<void()>& onLost, const std::function<bool(int)>& release) {
    CCConfig* config = Singleton<CCConfig>::mSingleton;
    if (config == nullptr)
        return;
    if (config->isDisconnected()) {
        // Cleared before onLost so that one drop is reported once; packets wait for a later frame.
        config->setDisconnected(false);
        onLost();
        return;
    }
    sMap* packet = config->getContainer();
    if (packet == nullptr)
        return;
    cAutoFun* handlers = Singleton<cAutoFun>::mSingleton;
    // Without a registry the result is 0, and release still decides the packet's fate.
    const int result = handlers ? handlers->exec(packet->messageId(), packet) : 0;
    if (release(result))
        delete packet;
}

void backToLoginScene() {
    if (CCSceneList* scenes = Singleton<CCSceneList>::mSingleton)
        scenes->witchScene(CCSceneList::SceneId_Login, false);
}

void exitScenePump(hostkit::Node* scene, const char* key) {
    scene->unschedule(key);
    if (cAutoFun* handlers = Singleton<cAutoFun>::mSingleton)
        handlers->clear();
    XMessagebox::destroyInstance();
    forgetDialogRootWithin(scene);
    hostkit::SpriteFrameCache::get().purge();
    hostkit::AnimationCache::get().purge();
    hostkit::purgeUiCaches();
}

} // namespace VX
