/*
 * Loads a layout, attaches it and keeps pointers to two of its nodes for other code to drive.
 */
#include "Scene/UpdateLayer.h"

#include "GUI/InternalFault.h"
#include "hostkit/ui/CheckBox.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Texts.h"

bool UpdateLayer::init() {
    if (!VX::VXLayer::init())
        return false;
    hostkit::Node* root = hostkit::LayoutLoader::load("Login02.csb");
    if (!root) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    add(root);
    hostkit::Node* layout = root->childByTag(5);
    hostkit::Node* image = layout ? layout->childByTag(1) : nullptr;
    // Nodes are found by tag, 5 then 1. Callers must check both getters for null, because init
    // succeeds regardless.
    bar_ = image ? dynamic_cast<hostkit::LoadingBar*>(image->childByTag(1)) : nullptr;
    text_ = image ? dynamic_cast<hostkit::Text*>(image->childByTag(2)) : nullptr;
    return true;
}
