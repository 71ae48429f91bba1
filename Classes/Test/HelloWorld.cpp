/*
 * Wraps a layer that shows one layout in a new scene.
 */
#include "Test/HelloWorld.h"

#include "hostkit/ui/LayoutLoader.h"

hostkit::Scene* HelloWorld::createScene() {
    hostkit::Scene* scene = hostkit::create<hostkit::Scene>();
    if (scene == nullptr)
        return nullptr;
    // A failed layer still yields a scene, so a non-null result does not prove that the layout
    // loaded.
    if (HelloWorld* layer = hostkit::create<HelloWorld>())
        scene->add(layer);
    return scene;
}

bool HelloWorld::init() {
    if (!hostkit::Layer::init())
        return false;
    hostkit::Node* root = hostkit::LayoutLoader::load("MainScene.csb");
    if (root == nullptr)
        return false;
    add(root);
    return true;
}
