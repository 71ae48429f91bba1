/*
 * Builds the dialog from its layout, puts in the picture for the special type and connects the two
 * buttons. Confirm plays a click, runs the action given through SetAction and closes; cancel just
 * closes. The action is read at the moment of the touch, so it can be set after creation.
 */
#include "GameTable/GPoker/SpecialCardUI.h"

#include "CommonUIFile/CommonAudio.h"
#include "GUI/InternalFault.h"
#include "GameTable/GPoker/GameAudio.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/Image.h"
#include "hostkit/ui/LayoutLoader.h"

namespace GPoker {

SpecialCardUI::SpecialCardUI() = default;

SpecialCardUI::~SpecialCardUI() = default;

SpecialCardUI* SpecialCardUI::CreateSpecialUI(int specialType) {
    auto* dialog = new SpecialCardUI();
    if (!dialog->init(specialType)) {
        // Deleted directly because the dialog has not been given to autorelease yet.
        delete dialog;
        showInternalFault(__LINE__, __FILE__);
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

std::string SpecialCardUI::specialPicture(int specialType) {
    // Three flushes, three straights, six pairs plus one, dragon, supreme dragon.
    static const char* const kPictures[] = {"game/paixing12.png", "game/paixing11.png",
                                            "game/paixing10.png", "game/paixing13.png",
                                            "game/paixing14.png"};
    // Types count from 1 and the table from 0: type 1 takes the three flushes, type 5 the supreme
    // dragon.
    if (specialType < 1 || specialType > 5)
        return std::string();
    return kPictures[specialType - 1];
}

bool SpecialCardUI::init(int specialType) {
    if (!VX::VXLayer::init())
        return false;
    setBackGroundImage("small_black.png", 150);
    if (hostkit::Node* root = hostkit::LayoutLoader::load("Game06.csb")) {
        add(root);
        if (hostkit::Node* base = root->findByName("base")) {
            const std::string picture = specialPicture(specialType);
            auto* shown = dynamic_cast<hostkit::Image*>(base->findByName("paixing"));
            if (shown != nullptr && !picture.empty())
                shown->loadPicture(picture);
            // The handlers hold a bare this, which relies on the buttons living in this dialog's
            // own tree and not outlasting it.
            if (auto* ok = dynamic_cast<hostkit::Button*>(base->findByName("queding")))
                ok->setTouchHandler([this](hostkit::Ref* sender, hostkit::TouchPhase phase) {
                    CardType(sender, phase);
                });
            if (auto* cancel = dynamic_cast<hostkit::Button*>(base->findByName("cancel")))
                cancel->setTouchHandler([this](hostkit::Ref* sender, hostkit::TouchPhase phase) {
                    removeUI(sender, phase);
                });
        }
    }
    GameAudio::playSpecialCards();
    return true;
}

void SpecialCardUI::CardType(hostkit::Ref*, hostkit::TouchPhase phase) {
    // Other phases are ignored, so one tap runs the action once, on release.
    if (phase != hostkit::TouchPhase::Ended)
        return;
    CommonAudio::playClickTrueEffect();
    if (action_) {
        // A copy is run because the action may call SetAction, which would otherwise destroy the
        // callable while it is executing.
        std::function<void()> accept = action_;
        accept();
    }
    removeFromParent();
}

void SpecialCardUI::removeUI(hostkit::Ref*, hostkit::TouchPhase phase) {
    if (phase != hostkit::TouchPhase::Ended)
        return;
    removeFromParent();
}

} // namespace GPoker
