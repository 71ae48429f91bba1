#pragma once
// The table's quick-phrase panel: eight fixed phrases; tapping one sends it to the other
// players (20100) and hides the panel. One phrase per 10 s at most, counted for the whole
// process on the monotonic clock, so neither a new panel nor a wall-clock step resets or
// blocks it. Main thread only.

#include "GUI/Base/VXLayer.h"

#include <cstdint>

namespace hostkit {
class ListView;
class Ref;
enum class TouchPhase;
} // namespace hostkit

namespace GPoker {

class ChatLayer : public VX::VXLayer {
public:
    static constexpr int kPhraseCount = 8;
    // A phrase is refused until this many milliseconds after the last accepted one have passed.
    static constexpr std::int64_t kChatWaitMs = 9999;

    // Monotonic milliseconds of the last accepted phrase; 0 until one is.
    static std::int64_t m_dwChatTime;

    ChatLayer();
    ~ChatLayer() override;

    // False, after the internal-fault box, when the base layer cannot be made.
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // "Game07.csb": the phrase list with its item model, and the close button.
    void LoadLayerout();
    // Eight items "chat0" to "chat7" showing "CHAT_1" to "CHAT_8".
    void initChatList();
    void ClickEvent(hostkit::Ref* sender, hostkit::TouchPhase phase);
    void Close(hostkit::Ref* sender, hostkit::TouchPhase phase);

    hostkit::ListView* getList() const { return list_; }
    // Forgets the last accepted phrase, as at process start.
    static void resetChatTime();

private:
    static bool chatTimeSet_;

    hostkit::ListView* list_ = nullptr;
};

} // namespace GPoker
