#pragma once
// Short notices over a screen that remove themselves after 4 s, hung on a parent the caller
// names with z order 1000.

#include "CConfig/Singleton.h"
#include "GUI/Base/VXLayer.h"
#include "hostkit/ui/Containers.h"
#include "hostkit/ui/Texts.h"

#include <string>

class TipHelper : public Singleton<TipHelper> {
public:
    TipHelper();
    ~TipHelper();

    // The layout toast; replaces the one showing on the parent.
    static void PopTip(std::string text, hostkit::Node* parent);
    // The plain text toast; replaces the one showing on the parent.
    static void PopTipText(std::string text, hostkit::Node* parent);
    // The text on a dimmed box; dropped while one still shows on the parent.
    static void PopTipLayout(std::string text, hostkit::Node* parent);
};

// Built from "Common/commontips.json" when it enters the scene.
class CCommonTips : public VX::VXLayer {
public:
    static CCommonTips* CreateWithTips(std::string text);
    ~CCommonTips() override;
    bool init(const std::string& text);
    void onEnter() override;
    void onExit() override;

    hostkit::Node* getRoot() const { return root_; }
    hostkit::Widget* getWidget() const { return widget_; }

private:
    // False (the internal-fault box shown) when the layout or one of its widgets is missing.
    bool build();

    hostkit::Node* root_ = nullptr;
    hostkit::Widget* widget_ = nullptr;
    std::string text_;
};

class TipText : public hostkit::Text {
public:
    explicit TipText(std::string text);
    static TipText* CreateWithTips(std::string text);
    ~TipText() override;
    bool init() override;

private:
    std::string text_;
};

class TipLayout : public hostkit::Panel {
public:
    explicit TipLayout(std::string text);
    static TipLayout* CreateWithTips(std::string text);
    ~TipLayout() override;
    void onEnter() override;
    void onExit() override;

private:
    std::string text_;
    bool built_ = false;
};
