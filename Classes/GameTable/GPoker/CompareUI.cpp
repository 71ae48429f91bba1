/*
 * Plays the showdown of a round. SetGameResult copies the hands, takes the score record and
 * schedules the three row steps, which put cards and scores into the panels. playAnimation then
 * reads those scores back from the panels and queues the shots, oneAnimationFinish works through
 * the queue by rescheduling itself, and EndFinish opens the result panel once the queue is empty.
 * abandoned_ is the common stop flag: it is set when a panel refuses its cards, and later rows are
 * then neither shown nor scored.
 */
#include "GameTable/GPoker/CompareUI.h"

#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/sLevelManage.h"
#include "GUI/InternalFault.h"
#include "GameTable/GPoker/ComparePlayerUI.h"
#include "GameTable/GPoker/GameAudio.h"
#include "GameTable/GPoker/GameResult.h"
#include "GameTable/GPoker/GameTableLogic.h"
#include "GameTable/GPoker/ResultRows.h"
#include "Interface/RoomLogic.h"
#include "hostkit/scene/Action.h"
#include "hostkit/ui/LayoutLoader.h"
#include "hostkit/ui/Widget.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <set>

namespace GPoker {

namespace {

constexpr int kHandSize = 13;
// A hand is laid out row after row: cards 0 to 2, 3 to 7 and 8 to 12, together the 13 of
// kHandSize.
const int kRowFirst[3] = {0, 3, 8};
const int kRowSize[3] = {3, 5, 5};
const char* const kRowPoints[3] = {"Point1", "Point2", "Point3"};
// Scores below this are the servers' "no value", shown as 0.
constexpr int kLowestScore = -99998;

// The limit itself still counts as a score: -99998 is shown as it is, -99999 becomes 0.
int shownScore(int value) {
    return value < kLowestScore ? 0 : value;
}

// Compares place by place, so the row must already be in the listed order: 14,5,4,3,2 matches,
// 5,4,3,2,14 does not.
bool pointsAre(const std::vector<POKER>& row, std::initializer_list<int> points) {
    if (row.size() != points.size())
        return false;
    return std::equal(points.begin(), points.end(), row.begin(),
                      [](int point, const POKER& card) { return card.point == point; });
}

// The ace of an ace-low run is shown last.
void aceLast(std::vector<POKER>& row) {
    // Needs a row that is not empty, since begin() + 1 must exist; the callers have matched its
    // points first. 14,3,2 becomes 3,2,14.
    std::rotate(row.begin(), row.begin() + 1, row.end());
}

// A node's position is relative to its parent, so nodes of different panels can be compared only
// after this conversion.
hostkit::Point worldOf(const hostkit::Node* node) {
    return node->parent() ? node->parent()->toWorldSpace(node->position()) : node->position();
}

} // namespace

CompareUI::CompareUI() = default;

CompareUI::~CompareUI() {
    DelCompLv();
    if (timeline_ != nullptr)
        timeline_->release();
}

CompareUI* CompareUI::create(GameTableLogic* logic) {
    return hostkit::create<CompareUI>(logic);
}

bool CompareUI::init(GameTableLogic* logic) {
    logic_ = logic;
    return init();
}

bool CompareUI::init() {
    if (!VX::VXLayer::init()) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    root_ = hostkit::LayoutLoader::load(kLayout);
    if (root_ == nullptr) {
        showInternalFault(__LINE__, __FILE__);
        return false;
    }
    root_->setName("rootnode");
    timeline_ = hostkit::LayoutLoader::loadTimeline(kLayout);
    // Kept for the life of the layer because every shot runs the same timeline again; the
    // destructor's release is the counterpart.
    if (timeline_ != nullptr)
        timeline_->retain();
    add(root_);
    base_ = root_->childByName("base");
    for (int k = 1; k <= kPanels; ++k) {
        auto* panel = dynamic_cast<hostkit::Widget*>(
            base_ ? base_->childByName("wanjia" + std::to_string(k)) : nullptr);
        if (panel == nullptr)
            continue;
        // Panels 2 and 4 are moved 50 to either side before loadComponet gets the widget, so it
        // sees the final position.
        if (k == 2)
            panel->setPositionX(panel->position().x - 50);
        else if (k == 4)
            panel->setPositionX(panel->position().x + 50);
        // The layout counts from 1 and the array from 0: "wanjia1" is panels_[0]. A panel missing
        // from the layout leaves a null entry, which users of the array must check.
        panels_[k - 1] = std::make_unique<ComparePlayerUI>(k - 1);
        panels_[k - 1]->loadComponet(panel);
    }
    hideShotAnimation();
    return true;
}

ComparePlayerUI* CompareUI::getPanel(int index) const {
    return index >= 0 && index < kPanels ? panels_[index].get() : nullptr;
}

void CompareUI::SetCompLv(def* scores) {
    // Taking the held record again must do nothing; otherwise it would be deleted and then kept as
    // a dangling pointer.
    if (scores == scores_)
        return;
    delete scores_;
    scores_ = scores;
}

void CompareUI::DelCompLv() {
    delete scores_;
    scores_ = nullptr;
}

void CompareUI::SetGameResult(int gameNum, std::unordered_map<std::string, MY_DEAL>* hands,
                              def* scores, hostkit::Point* seatPositions) {
    // A count from the configuration, within the four places there are.
    const int places = std::clamp(ResultRows::tableSize(), 0, kPanels);
    // The caller's array needs at least that many points; without an array the stored positions
    // stay as they were.
    for (int i = 0; seatPositions != nullptr && i < places; ++i)
        seatPositions_[i] = seatPositions[i];
    CalculatePlayCards(hands);
    SetCompLv(scores);
    round_ = gameNum;
    // The record is taken before this test, so even a showdown given up here frees it in the
    // destructor.
    if (abandoned_)
        return;

    // The row sequence runs on the base panel, or on this layer when the layout has none. That is
    // why showRow stops the actions of both when it gives up.
    hostkit::Node* runner = base_ ? base_ : this;
    const bool special = std::any_of(hands_.begin(), hands_.end(), [](const auto& entry) {
        return entry.second.specialType > 0;
    });
    // One special hand is enough to show the rows of every hand at once; just the shots wait 3 s.
    if (special) {
        stepOne();
        stepTwo();
        stepThree();
        if (abandoned_)
            return;
        runner->run(hostkit::sequence(
            {hostkit::delayFor(kRowSeconds), hostkit::callFunction([this] { playAnimation(); })}));
        return;
    }
    // The front row comes at once, the middle row after 3 s, the back row after 6 s and the shots
    // after 9 s.
    runner->run(hostkit::sequence({
        hostkit::callFunction([this] { stepOne(); }),
        hostkit::delayFor(kRowSeconds),
        hostkit::callFunction([this] { stepTwo(); }),
        hostkit::delayFor(kRowSeconds),
        hostkit::callFunction([this] { stepThree(); }),
        hostkit::delayFor(kRowSeconds),
        hostkit::callFunction([this] { playAnimation(); }),
    }));
}

void CompareUI::CalculatePlayCards(std::unordered_map<std::string, MY_DEAL>* hands) {
    hands_.clear();
    if (hands != nullptr)
        hands_ = *hands;
    const size_t count = hands_.size();
    // Four hands of 13 use up the 52 cards, so there is nothing left to lay out. A single hand
    // gets through here but has no places assigned below.
    if (count >= 1 && count <= 3) {
        std::set<std::pair<int, int>> dealt;
        for (const auto& entry : hands_) {
            for (const POKER& card : entry.second.cards)
                dealt.insert({card.suit, card.point});
        }
        std::vector<POKER> undealt;
        for (int suit = 1; suit <= 4; ++suit) {
            // Points run from 2 to 14, with the ace as 14, in each of the four suits.
            for (int point = 2; point <= 14; ++point) {
                if (dealt.count({suit, point}) == 0)
                    undealt.push_back(POKER(static_cast<char>(suit), static_cast<char>(point)));
            }
        }
        // The empty places: two players sit at 0 and 2, three at 0, 1 and 3.
        std::vector<int> places;
        if (count == 2)
            places = {1, 3};
        else if (count == 3)
            places = {2};
        // Each empty place gets the next 13 undealt cards. With two hands 26 are left: place 1
        // gets 0 to 12, place 3 gets 13 to 25. The min calls keep both ends inside the list if
        // there are fewer.
        for (size_t n = 0; n < places.size(); ++n) {
            const size_t first = std::min(undealt.size(), kHandSize * n);
            const size_t last = std::min(undealt.size(), first + kHandSize);
            showSuplusCards(std::vector<POKER>(undealt.begin() + first, undealt.begin() + last),
                            places[n]);
            if (abandoned_)
                return;
        }
    }
    if (logic_ == nullptr)
        return;
    for (auto& entry : hands_) {
        MY_DEAL& hand = entry.second;
        // Sorts the copy in hands_, not the caller's map, and must come before the steps, which
        // cut the rows out by position.
        if (hand.specialType > 0 && hand.cards.size() == kHandSize)
            logic_->sortSpecialPoker(hand.cards, hand.specialType);
    }
}

void CompareUI::showSuplusCards(const std::vector<POKER>& cards, int panel) {
    ComparePlayerUI* player = getPanel(panel);
    // Here the number in the name is the array index itself: "yupai1" belongs to panels_[1],
    // unlike the "wanjia" names.
    hostkit::Node* widget = base_ ? base_->childByName("yupai" + std::to_string(panel)) : nullptr;
    // A missing panel is skipped quietly; only a panel that refuses the cards ends the showdown.
    if (player != nullptr && !player->showSuplusCards(cards, widget))
        abandoned_ = true;
}

int CompareUI::panelOf(const MY_DEAL& hand) const {
    const RoomLogic* room = RoomLogic::existing();
    // A seat that is not one of the table would land on the own panel.
    if (logic_ == nullptr || room == nullptr ||
        !GameTableSeats::isTableSeat(hand.seat, room->getGameMode()))
        return -1;
    const int panel = logic_->logicToViewSeatNo(hand.seat);
    // A view place whose panel is missing from the layout also gives -1, so a caller may use
    // panels_ at any other result without a null check.
    return panel >= 0 && panel < kPanels && panels_[panel] ? panel : -1;
}

void CompareUI::stepOne() {
    // Stays set from the first row until EndFinish clears it.
    onCompare_ = true;
    showRow(0);
}

void CompareUI::stepTwo() {
    showRow(1);
}

void CompareUI::stepThree() {
    showRow(2);
}

void CompareUI::showRow(int row) {
    GameAudio::playEveryCardCompare();
    if (abandoned_)
        return;
    // Null when there is no record or it is of another type; the cards are then shown without
    // scores.
    const auto* all = dynamic_cast<const sLevelManage*>(scores_);
    for (const auto& entry : hands_) {
        const MY_DEAL& hand = entry.second;
        const int panel = panelOf(hand);
        if (panel < 0)
            continue;
        ComparePlayerUI& player = *panels_[panel];
        // A short hand shows the cards it has, never past its end.
        const size_t first = std::min(hand.cards.size(), static_cast<size_t>(kRowFirst[row]));
        // With 10 cards the back row runs from 8 to 10: two cards, too few for a category.
        const size_t last = std::min(hand.cards.size(), first + kRowSize[row]);
        std::vector<POKER> cards(hand.cards.begin() + first, hand.cards.begin() + last);
        // In the front row the ace moves only for special type 2; in other hands 14,3,2 keeps it
        // first. The other two rows move it whatever the type.
        if (row == 0 && hand.specialType == 2 && pointsAre(cards, {14, 3, 2}))
            aceLast(cards);
        if (row > 0 && pointsAre(cards, {14, 5, 4, 3, 2}))
            aceLast(cards);
        if (!player.SetCards(row, cards)) {
            abandoned_ = true;
            // Drops the steps still waiting in the sequence, on whichever node it runs.
            if (base_ != nullptr)
                base_->stopAllActions();
            stopAllActions();
            return;
        }
        // A category is worked out for a complete row only. logic_ cannot be null here, because
        // panelOf gives -1 without it.
        if (cards.size() == static_cast<size_t>(kRowSize[row]))
            player.SetCardType(row, logic_->GetCardType(cards), hand.specialType);
        else
            player.HideCardType(row);
        if (row == 2)
            player.setSpecialCardType(hand.specialType);

        // The score record is keyed by the same string as the hands.
        const LevelManage* groups = all ? all->getLevels(entry.first) : nullptr;
        const Levels* settle = groups ? groups->getLevels("SettlePoint") : nullptr;
        if (settle == nullptr)
            continue;
        // Held in 64 bits so that adding the bonus cannot overflow before the clamp. The bonus
        // joins the total only with the back row.
        std::int64_t total = shownScore(settle->getIntValue("PointTotal"));
        if (row == 2) {
            const int bonus = ResultRows::configValue("JiFen");
            total += bonus == LEVELS_NO_VALUE ? 0 : bonus;
        }
        // A server's total at the edge of the range stays there with the bonus.
        const int shownTotal = static_cast<int>(std::clamp<std::int64_t>(total, INT_MIN, INT_MAX));
        player.AddScore(row, shownScore(settle->getIntValue(kRowPoints[row])),
                        seatPositions_[panel], shownTotal, panel);
    }
}

void CompareUI::playAnimation() {
    shots_.clear();
    nextShot_ = 0;
    for (int i = 0; i < kPanels; ++i) {
        const ComparePlayerUI* shooter = panels_[i].get();
        // An empty panel or one showing a special hand fires no shots.
        if (shooter == nullptr || shooter->isEmpty() || shooter->showsSpecial())
            continue;
        for (int j = 0; j < kPanels; ++j) {
            const ComparePlayerUI* target = panels_[j].get();
            if (j == i || target == nullptr || target->isEmpty())
                continue;
            const int* a = panels_[i]->getScore();
            const int* b = panels_[j]->getScore();
            // All three rows must be strictly higher, so one tie prevents the shot and a pair can
            // shoot in one direction at most. The shot is coded as two digits counted from 1:
            // panels_[0] beating panels_[2] gives 13.
            if (a[0] > b[0] && a[1] > b[1] && a[2] > b[2])
                shots_.push_back((i + 1) * 10 + (j + 1));
        }
    }
    // Without shots this goes straight on to the result panel.
    oneAnimationFinish();
}

void CompareUI::playSpecialAnimation() {
    shots_.clear();
    nextShot_ = 0;
    EndFinish();
}

void CompareUI::oneAnimationFinish() {
    // Clears the gun and the hit of the previous shot before the next is drawn or the result
    // opens.
    hideShotAnimation();
    if (nextShot_ >= shots_.size()) {
        shots_.clear();
        nextShot_ = 0;
        EndFinish();
        return;
    }
    // The index moves on before the wait, so the next call takes the next shot. Code 13 splits
    // into shooter 1 and target 3.
    const int shot = shots_[nextShot_++];
    gunAiming(shot / 10, shot % 10);
    if (timeline_ != nullptr && root_ != nullptr) {
        // The same timeline object is run for each shot, so its previous run is stopped first.
        root_->stopAllActions();
        timeline_->play(0, 40, false);
        root_->run(timeline_);
    }
    // Leaves a single pending call on the layer. Three shots therefore delay the result panel by 6
    // s.
    stopAllActions();
    run(hostkit::sequence({hostkit::delayFor(kShotSeconds),
                           hostkit::callFunction([this] { oneAnimationFinish(); })}));
}

void CompareUI::hideShotAnimation() {
    if (base_ == nullptr)
        return;
    for (int k = 1; k <= kPanels; ++k) {
        hostkit::Node* panel = base_->childByName("wanjia" + std::to_string(k));
        if (panel == nullptr)
            continue;
        if (hostkit::Node* gun = panel->childByName("gun" + std::to_string(k)))
            gun->setVisible(false);
        if (hostkit::Node* shot = panel->childByName("shot"))
            shot->setVisible(false);
    }
}

void CompareUI::gunAiming(int shooter, int target) {
    if (shooter == target)
        return;
    hostkit::Node* from = base_ ? base_->childByName("wanjia" + std::to_string(shooter)) : nullptr;
    hostkit::Node* to = base_ ? base_->childByName("wanjia" + std::to_string(target)) : nullptr;
    // A layout without these nodes still gets the sound.
    hostkit::Node* gun = from ? from->childByName("gun" + std::to_string(shooter)) : nullptr;
    hostkit::Node* ownShot = from ? from->childByName("shot") : nullptr;
    hostkit::Node* targetGun = to ? to->childByName("gun" + std::to_string(target)) : nullptr;
    hostkit::Node* hit = to ? to->childByName("shot") : nullptr;
    if (gun != nullptr)
        gun->setVisible(true);
    if (ownShot != nullptr)
        ownShot->setVisible(false);
    if (targetGun != nullptr)
        targetGun->setVisible(false);
    if (hit != nullptr)
        hit->setVisible(true);
    if (gun != nullptr && hit != nullptr) {
        const hostkit::Point g = worldOf(gun);
        const hostkit::Point s = worldOf(hit);
        // The angle points from the hit to the gun; adding 180 turns it towards the target. For a
        // gun at (0,0) and a hit at (100,0) it is 180 + 180 = 360, an unturned picture. Shooter 2
        // firing the opposite way gets 0, also unturned, so the formula takes gun 2 as facing left
        // and the others right.
        float angle = static_cast<float>(std::atan2(g.y - s.y, g.x - s.x) * 180.0 / M_PI);
        if (shooter != 2)
            angle += 180;
        gun->setRotation(-angle);
    }
    GameAudio::playGunShoot();
}

void CompareUI::EndFinish() {
    onCompare_ = false;
    GameResult* result = hostkit::create<GameResult>();
    if (result == nullptr)
        return;
    // The name matters: setGameContinue finds the open panel by it.
    add(result, 2, GameResult::kName);
    // The record is still held here after this call, and this layer goes on to free it.
    result->SetGameResultData(scores_);
    result->SetGameResultGameNum(round_);
    // Hands over a request that came in before the panel existed.
    result->setGameContinue(continuePending_);
}

void CompareUI::setGameContinue() {
    // Before the result panel is open the request is only remembered; EndFinish passes it on.
    if (auto* result = dynamic_cast<GameResult*>(childByName(GameResult::kName)))
        result->setGameContinue(true);
    else
        continuePending_ = true;
}

} // namespace GPoker
