#pragma once
// The application base class: one object per process, made by the game's start-up hook with
// new. hostkit owns it from then on: ending the director destroys it (after the running scene is
// gone), and so does destroyInstance().

#include <string>
#include <vector>

namespace hostkit {

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* instance();
    static void destroyInstance();

    virtual void initGLContextAttrs() {}
    // False: start-up failed, no scene is shown.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs glContextAttrs();

    // Headless: recorded, and answered as opened.
    bool openURL(const std::string& url);
    static std::vector<std::string> openedUrls();
    static void clearOpenedUrls();

    // The launch (context attributes, then applicationDidFinishLaunching) followed by the frame
    // loop on the real clock at the director's frame interval, until the director ends.
    // Answers 0, or 1 when there is no application, the launch failed or the clock is manual.
    static int runLoop();
};

} // namespace hostkit
