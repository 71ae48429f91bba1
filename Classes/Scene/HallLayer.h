#pragma once
// The hall panel of the game scene, shown whenever the player is not at a table. Every entry
// registers the room answers, brings a player still seated in a running room back to it (at
// most three entries in a row), reports a table-size mismatch left by the table, and tries a
// room invitation handed in by Java. It owns the lobby's back key. Main thread only.

#include "GUI/Base/VXLayer.h"

#include <string>

class UserInfoLayer;

class HallLayer : public VX::VXLayer {
public:
    static constexpr int kHomePanelTag = 110022;

    HallLayer();
    ~HallLayer() override;

    // The layer's init, then the keyboard.
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // The back key: closes an open prompt, else asks whether to quit.
    void onKeyReleased(int keyCode) override;

    virtual void OpenUserInfo();
    virtual void CloseUserInfo();

    // Registers the room answers' handlers.
    void LoadNotify();
    // 1 when the player still holds a room (and its return was tried or given up), else 0.
    int verifyIsReconnect();
    void reconnectConfirm();
    // Gives the held room up; nothing calls it.
    void reconnectCancel();
    // The room of an invitation link, once.
    void jumpToRoom();

    UserInfoLayer* getHomePanel() const { return home_; }

private:
    // Gives the link up and switches to the login scene; the entry goes no further.
    void signInAgain();

    UserInfoLayer* home_ = nullptr;
    bool signingInAgain_ = false;
};
