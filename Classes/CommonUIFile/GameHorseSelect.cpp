/*
 * Lets the player tick exactly one of three cards and hands the choice on. The constructor starts
 * from the choice stored in the room logic, loadUI ticks the matching box, and selectHorse writes
 * a new pick back at once, before any confirmation. confirmClick sends the picker's own fields as
 * an event and only hides the layer, so the same picker can be shown again.
 */
#include "CommonUIFile/GameHorseSelect.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "DBConfig/DBConfig.h"
#include "GUI/EventControllerDispatcher.h"
#include "GUI/InternalFault.h"
#include "Interface/RoomLogic.h"
#include "hostkit/ui/Button.h"
#include "hostkit/ui/LayoutLoader.h"

#include <string>

namespace {

// Group "Card<n>" of the update script "config", or null.
const Levels* horseCardGroup(int n) {
    // A missing database, script or group ends in null, and the callers then keep the values they
    // have.
    DBConfig* db = Singleton<DBConfig>::mSingleton;
    LevelManage* script = db ? db->getHttpUpAutoSpript("config") : nullptr;
    return script ? script->getLevels("Card" + std::to_string(n)) : nullptr;
}

} // namespace

GameHorseSelect::GameHorseSelect() {
    // The room logic must exist before a picker is made, since the pointer is used directly.
    RoomLogic* logic = RoomLogic::getSingletonPtr();
    horseCard_ = logic->getHorseSelect();
    horseSuit_ = logic->GetHorseSuit();
    horsePoint_ = logic->getHorsePoint();
    // Nothing picked yet: the middle card.
    const Levels* fallback = horseCardGroup(2);
    // Zero means not picked. Suit and point are filled in separately: a stored suit 3 with point 0
    // keeps the 3 and takes just the point from "Card2".
    if (horseSuit_ == 0 && fallback != nullptr)
        horseSuit_ = fallback->getIntValue("HorseSuit");
    if (horsePoint_ == 0 && fallback != nullptr)
        horsePoint_ = fallback->getIntValue("HorsePoint");
}

GameHorseSelect::~GameHorseSelect() = default;

GameHorseSelect* GameHorseSelect::create() {
    return hostkit::create<GameHorseSelect>();
}

bool GameHorseSelect::init() {
    if (!VX::VXLayer::init()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    loadUI();
    return true;
}

hostkit::CheckBox* GameHorseSelect::getBox(int index) const {
    // Null for an index outside 0 to 2, and also for a box the layout lacks.
    return index >= 0 && index < 3 ? boxes_[static_cast<size_t>(index)] : nullptr;
}

void GameHorseSelect::readCard(int index) {
    // The index counts from 0 and the groups from 1, so index 2 reads "Card3".
    if (const Levels* card = horseCardGroup(index + 1)) {
        horseSuit_ = card->getIntValue("HorseSuit");
        horsePoint_ = card->getIntValue("HorsePoint");
    }
}

void GameHorseSelect::loadUI() {
    hostkit::Node* root = hostkit::LayoutLoader::load("Home11.csb");
    if (root == nullptr)
        return;
    add(root);
    hostkit::Node* base = root->findByName("base");
    hostkit::Node* frame = base ? base->findByName("tongyong") : nullptr;
    if (auto* confirm =
            frame ? dynamic_cast<hostkit::Button*>(frame->findByName("Button_3")) : nullptr)
        confirm->setClickHandler([this](hostkit::Ref* sender) { confirmClick(sender); });
    hostkit::Node* list = root->findByName("ScrollView_1");
    for (int i = 0; i < 3; ++i) {
        auto* box =
            list ? dynamic_cast<hostkit::CheckBox*>(list->findByName("pai" + std::to_string(i + 1)))
                 : nullptr;
        boxes_[static_cast<size_t>(i)] = box;
        if (box == nullptr)
            continue;
        // The tag carries the box's index, which selectHorse reads back as the chosen card.
        box->setTag(i);
        box->setStateHandler([this](hostkit::Ref* sender, hostkit::CheckEvent event) {
            selectHorse(sender, event);
        });
        // A stored choice outside 0 to 2 matches no box, so none starts ticked and the
        // constructor's suit and point stay.
        if (i == horseCard_) {
            box->setSelected(true);
            RoomLogic::getSingletonPtr()->setHorseSelect(i);
            readCard(i);
        } else {
            box->setSelected(false);
        }
    }
}

void GameHorseSelect::selectHorse(hostkit::Ref* sender, hostkit::CheckEvent event) {
    auto* chosen = dynamic_cast<hostkit::CheckBox*>(sender);
    if (chosen == nullptr)
        return;
    horseCard_ = chosen->tag();
    RoomLogic* logic = RoomLogic::getSingletonPtr();
    if (event == hostkit::CheckEvent::Selected) {
        logic->setHorseSelect(horseCard_);
        for (hostkit::CheckBox* box : boxes_)
            if (box != nullptr && box != chosen)
                box->setSelected(false);
    } else {
        // The ticked card cannot be cleared by touching it.
        chosen->setSelected(true);
    }
    // This has to come before the two setters, which pass on the fields it fills.
    readCard(horseCard_);
    logic->setHorseSuit(horseSuit_);
    logic->setHorsePoint(horsePoint_);
}

void GameHorseSelect::confirmClick(hostkit::Ref*) {
    // Without a dispatcher nothing is reported, but the picker still hides.
    if (EventControllerDispatcher* bus = Singleton<EventControllerDispatcher>::mSingleton) {
        hostkit::ValueMap info;
        info["suit"] = hostkit::Value(horseSuit_);
        info["point"] = hostkit::Value(horsePoint_);
        info["iCard"] = hostkit::Value(horseCard_);
        bus->TriggerEvent("HORSE.EVENT", hostkit::Value(std::move(info)));
    }
    setVisible(false);
}
