#pragma once
// JNI forms of the program's native entries, to bind with JniBackend::registerNatives. The
// program writes its entries with the bridge's types (JavaEnv, JavaClass, JavaString); each
// adapter here is the JNI function for one such entry:
//
//   {"setNetworkState", "(I)V",
//    reinterpret_cast<void*>(&hostkit::jni::classInt<Java_org_hostkit_cpp_CommonNative_setNetworkState>)}
//
// The entry gets the bridge as its environment and a bridge reference for a string argument
// (released after the entry when it did not release it itself). The entries touch the scene
// graph, so they run on the engine's main thread: a call that arrives on another Java thread is
// logged and queued onto the main thread for the next frame.

#include "hostkit/base/Log.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/java/JniBackend.h"

#include <utility>

namespace hostkit {
namespace jni {

template <typename Fn>
void onMainThread(Fn&& fn) {
    if (isMainThread()) {
        fn();
        return;
    }
    log("java: a native entry was called off the main thread; it runs there at the next frame");
    postToMain(std::forward<Fn>(fn));
}

// F: void(JavaEnv*, JavaClass or JavaObject), for a static "()V".
template <auto F>
void JNICALL classNone(JNIEnv*, jclass) {
    onMainThread([] { F(&JavaBridge::get(), nullptr); });
}

// F: void(JavaEnv*, JavaClass, int), for a static "(I)V".
template <auto F>
void JNICALL classInt(JNIEnv*, jclass, jint value) {
    onMainThread([value] { F(&JavaBridge::get(), nullptr, value); });
}

// F: void(JavaEnv*, JavaClass, int, JavaString), for a static "(ILjava/lang/String;)V".
template <auto F>
void JNICALL classIntString(JNIEnv* env, jclass, jint value, jstring text) {
    const JavaString s = JniBackend::adoptArgument(env, text);
    onMainThread([value, s] {
        F(&JavaBridge::get(), nullptr, value, s);
        JniBackend::dropArgument(s);
    });
}

// F: void(JavaEnv*, JavaObject, JavaString), for an instance method "(Ljava/lang/String;)V".
template <auto F>
void JNICALL objectString(JNIEnv* env, jobject, jstring text) {
    const JavaString s = JniBackend::adoptArgument(env, text);
    onMainThread([s] {
        F(&JavaBridge::get(), nullptr, s);
        JniBackend::dropArgument(s);
    });
}

} // namespace jni
} // namespace hostkit
