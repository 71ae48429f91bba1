/*
 * Keeps the process's single application object and drives the director's frames until it ends.
 * runLoop() launches the object first and afterwards touches only the director and the clock,
 * because a frame may destroy the application. Context attributes and opened URLs are static
 * state, independent of that object's life.
 */
#include "hostkit/scene/Application.h"

#include "hostkit/base/Clock.h"
#include "hostkit/base/Log.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/scene/Director.h"

namespace hostkit {
namespace {

Application* g_instance = nullptr;
GLContextAttrs g_attrs;

std::vector<std::string>& urls() {
    static std::vector<std::string>* u = new std::vector<std::string>;
    return *u;
}

} // namespace

Application::Application() {
    if (g_instance)
        logText("Application: a second application object replaces the first");
    g_instance = this;
}

Application::~Application() {
    if (g_instance == this)
        g_instance = nullptr;
}

Application* Application::instance() {
    return g_instance;
}

void Application::destroyInstance() {
    Application* app = g_instance;
    // Cleared before the delete, so code run by the destructor finds no instance and a nested call
    // deletes nothing twice.
    g_instance = nullptr;
    delete app;
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) {
    g_attrs = attrs;
}

GLContextAttrs Application::glContextAttrs() {
    return g_attrs;
}

bool Application::openURL(const std::string& url) {
    urls().push_back(url);
    return true;
}

std::vector<std::string> Application::openedUrls() {
    return urls();
}

void Application::clearOpenedUrls() {
    urls().clear();
}

int Application::runLoop() {
    Application* app = g_instance;
    if (!app) {
        logText("Application::runLoop: no application object");
        return 1;
    }
    Clock& clock = Clock::get();
    if (clock.isManual()) {
        logText("Application::runLoop: needs the real clock; tests step frames themselves");
        return 1;
    }
    markMainThread();
    app->initGLContextAttrs();
    if (!app->applicationDidFinishLaunching())
        return 1;
    // From here the application may be destroyed by the director's end inside a frame.
    Director& director = Director::get();
    Micros next = clock.now();
    while (!director.hasEnded()) {
        director.frame();
        next += director.frameInterval();
        Micros now = clock.now();
        // With an interval of 16667, a frame that took 5000 is followed by a sleep of 11667. After
        // one that took 40000 the schedule restarts from now, so missed frames are not made up in
        // a burst.
        if (next > now)
            clock.sleepFor(next - now);
        else
            next = now;
    }
    return 0;
}

} // namespace hostkit
