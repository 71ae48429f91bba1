/*
 * Connects the game to a Java VM in both directions. startJavaSide() creates the VM, registers the
 * C++ entries that Java calls, and only then makes the VM the backend of JavaBridge.
 * launchJavaSide() goes the other way, calling the activity's static onLaunch through that bridge,
 * so it has to come after a successful start.
 */
#include "JavaSide.h"

#include "CConfig/CCConfig.h"
#include "Interface/GetInfoAPI.h"
#include "Interface/PayIAP.h"
#include "Interface/WXLogin.h"
#include "Scene/LoginAccountLayer.h"
#include "hostkit/java/JniNatives.h"

namespace {

const char kActivity[] = "org/hostkit/cpp/AppActivity";

// Drops the function's type for the registration table, so the compiler cannot check an entry
// against its Java signature.
template <typename Fn>
void* fn(Fn* f) {
    return reinterpret_cast<void*>(f);
}

} // namespace

std::unique_ptr<hostkit::JniBackend> startJavaSide(const std::string& classPath,
                                                   const std::vector<std::string>& vmOptions,
                                                   std::string& error) {
    std::unique_ptr<hostkit::JniBackend> java =
        hostkit::JniBackend::start(classPath, vmOptions, error);
    if (java == nullptr)
        return nullptr;
    // Done before the bridge learns of the VM: on failure the local pointer destroys the backend
    // and the bridge never refers to it.
    if (!registerGameNatives(*java)) {
        error = "the Java side's native methods do not match the game's entries";
        return nullptr;
    }
    // The bridge gets a bare pointer while the caller owns the backend, so the caller must keep
    // the result for as long as Java calls go through the bridge.
    hostkit::JavaBridge::get().useBackend(java.get());
    return java;
}

bool launchJavaSide(const std::string& link) {
    hostkit::JavaBridge& bridge = hostkit::JavaBridge::get();
    hostkit::JavaMethod m;
    // The descriptor asks for a method that takes one String and returns nothing.
    if (!bridge.findStaticMethod(kActivity, "onLaunch", "(Ljava/lang/String;)V", m))
        return false;
    hostkit::ScopedJavaString text(bridge, link);
    return bridge.callStaticVoid(m, {text.get()});
}

bool registerGameNatives(hostkit::JniBackend& java) {
    using namespace hostkit::jni;
    // The three results are stored first and combined at the end, so a mismatch in one class does
    // not keep the others from being tried. In each row the descriptor and the wrapper must agree:
    // "(I)V" goes with classInt, "(ILjava/lang/String;)V" with classIntString.
    const bool common = java.registerNatives(
        "org/hostkit/cpp/CommonNative",
        {
            {"setNetworkState", "(I)V",
             fn(&classInt<Java_org_hostkit_cpp_CommonNative_setNetworkState>)},
            {"setBatteryChanged", "(I)V",
             fn(&classInt<Java_org_hostkit_cpp_CommonNative_setBatteryChanged>)},
            {"responsePayWXCode", "(I)V",
             fn(&classInt<Java_org_hostkit_cpp_CommonNative_responsePayWXCode>)},
            {"responsePhoneCallBack", "()V",
             fn(&classNone<Java_org_hostkit_cpp_CommonNative_responsePhoneCallBack>)},
            {"responseLoginWXCode", "(ILjava/lang/String;)V",
             fn(&classIntString<Java_org_hostkit_cpp_CommonNative_responseLoginWXCode>)},
            {"responseWXNotInstalled", "()V",
             fn(&classNone<Java_org_hostkit_cpp_CommonNative_responseWXNotInstalled>)},
        });
    const bool pay =
        java.registerNatives("org/hostkit/cpp/PayHelper",
                             {
                                 {"cppDealPayResult", "()V",
                                  fn(&classNone<Java_org_hostkit_cpp_PayHelper_cppDealPayResult>)},
                             });
    const bool activity = java.registerNatives(
        kActivity, {
                       {"responseJumpRoomData", "(Ljava/lang/String;)V",
                        fn(&objectString<Java_org_hostkit_cpp_AppActivity_responseJumpRoomData>)},
                   });
    return common && pay && activity;
}
