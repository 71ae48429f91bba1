#pragma once
// Every manager exists once, as a static object named "the" followed by its class name, built
// when the program is loaded and before any start-up code runs. Its constructor stores its
// address in Singleton<T>::mSingleton, and code reaches the manager only through that pointer.
//
// The static objects are all defined in Singleton.cpp, in their load order: C++ orders static
// objects only within one translation unit. Each mSingleton is defined there as well, so any use
// of a manager links that file, and with it every manager, into the program.
//
// Adding a manager class T:
//   1. derive it from Singleton<T> and pass `this` from its constructor: `Singleton<T>(this)`;
//   2. declare its pointer in the list at the end of this file;
//   3. in Singleton.cpp, define the pointer and the object `theT` at T's place in the order.

template <class T>
class Singleton {
public:
    // Constant-initialised to null, so no dynamic initialisation can overwrite a stored pointer.
    static T* mSingleton;

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    // A second instance (a test's own) takes the pointer over and hands it back when it ends,
    // so such instances must end in the reverse order of their making.
    explicit Singleton(T* self) : self_(self), previous_(mSingleton) { mSingleton = self; }

    // For classes that also have ordinary instances (a queue, a pool): only the first one,
    // the static object, registers; the others never touch the pointer, in any order.
    struct IfVacant {};
    Singleton(T* self, IfVacant) : self_(mSingleton ? nullptr : self), previous_(nullptr) {
        if (self_)
            mSingleton = self;
    }

    ~Singleton() {
        if (self_ && mSingleton == self_)
            mSingleton = previous_;
    }

private:
    T* self_;
    T* previous_;
};

// The managers' pointers, defined in Singleton.cpp (in load order there).
class CKey;
class ThreadPool;
class SendLogic;
class CCConfig;
class GameRecordData;
class cIndexManger;
class DBConfig;
class cAutoFun;
class EventControllerDispatcher;
class CCSceneList;
class CommonAudio;
class TipHelper;
class cPlayer;
class Analytics;
class PayIAP;
class WXLogin;

template <>
CKey* Singleton<CKey>::mSingleton;
template <>
ThreadPool* Singleton<ThreadPool>::mSingleton;
template <>
SendLogic* Singleton<SendLogic>::mSingleton;
template <>
CCConfig* Singleton<CCConfig>::mSingleton;
template <>
GameRecordData* Singleton<GameRecordData>::mSingleton;
template <>
cIndexManger* Singleton<cIndexManger>::mSingleton;
template <>
DBConfig* Singleton<DBConfig>::mSingleton;
template <>
cAutoFun* Singleton<cAutoFun>::mSingleton;
template <>
EventControllerDispatcher* Singleton<EventControllerDispatcher>::mSingleton;
template <>
CCSceneList* Singleton<CCSceneList>::mSingleton;
template <>
CommonAudio* Singleton<CommonAudio>::mSingleton;
template <>
TipHelper* Singleton<TipHelper>::mSingleton;
template <>
cPlayer* Singleton<cPlayer>::mSingleton;
template <>
Analytics* Singleton<Analytics>::mSingleton;
template <>
PayIAP* Singleton<PayIAP>::mSingleton;
template <>
WXLogin* Singleton<WXLogin>::mSingleton;
