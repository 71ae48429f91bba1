#pragma once
// The Java side as a real Java virtual machine, over the JDK's JNI: the desktop launcher's
// backend of JavaBridge (the recording registry stays for unit tests). One VM per process, ever:
// start() makes it with our own classes on its class path, and once JavaBridge::useBackend has
// it, every game-side bridge operation runs in it.
//
// Every call looks up, converts and checks: a missing class or method, a call that does not fit
// its signature, or a Java exception is one log line and the bridge's default answer (false, 0,
// the null string), with the exception cleared. Strings cross as UTF-16 (JavaText.h), never as
// JNI's modified UTF-8. No local reference outlives the operation that made it; the strings the
// game holds are global references until it releases them.
//
// Java hands work to the engine's main thread through the native
// org.hostkit.cpp.Host.post(Runnable), bound at start: the runnable runs there at the start of
// the next frame (hostkit's main-thread queue). Posts still waiting when the backend goes are
// dropped. Host.log(String) writes a line to the engine log.
//
// Threads: calls may come from any thread (each is attached to the VM on its first call and
// detached when it ends); start, registerNatives and destruction belong to the main thread.

#include "hostkit/java/JavaBackend.h"

#include <jni.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace hostkit {

class JniBackend final : public JavaBackend {
public:
    // A native method of a Java class bound to a C function of its JNI form (JniNatives.h).
    struct Native {
        std::string name;
        std::string signature;
        void* function;
    };

    // Starts the VM with `classPath` (folders or jars, ':'-separated) and further VM options
    // ("-Xcheck:jni", "-Dkey=value"). The VM leaves the process's signals of Ctrl-C and
    // termination alone (-Xrs). Null, with `error` saying why, when the VM does not start, when
    // org/hostkit/cpp/Host is not on the class path, or when a VM was started before.
    static std::unique_ptr<JniBackend> start(const std::string& classPath,
                                             const std::vector<std::string>& options,
                                             std::string& error);
    // The started backend, null before start and after it is gone.
    static JniBackend* current();

    // Takes itself out of the bridge, drops the posts still waiting, frees its references and
    // destroys the VM.
    ~JniBackend() override;
    JniBackend(const JniBackend&) = delete;
    JniBackend& operator=(const JniBackend&) = delete;

    // Binds native methods of a class; false (logged) when the class or one of the methods is
    // missing or a signature differs from the Java declaration (then none is bound).
    bool registerNatives(const std::string& className, const std::vector<Native>& natives);

    // For native entries: a string Java passed in as a bridge reference the entry reads and
    // releases (null for Java's null); drop releases it if the entry did not, without a log.
    static JavaString adoptArgument(JNIEnv* env, jstring s);
    static void dropArgument(JavaString s);

    // --- JavaBackend ---
    bool findStaticMethod(const std::string& className, const std::string& name,
                          const std::string& signature) override;
    bool callStaticVoid(const JavaMethod& method, const std::vector<JavaArg>& args) override;
    int callStaticInt(const JavaMethod& method, const std::vector<JavaArg>& args) override;
    bool callStaticBool(const JavaMethod& method, const std::vector<JavaArg>& args) override;
    JavaString callStaticString(const JavaMethod& method,
                                const std::vector<JavaArg>& args) override;
    JavaString newString(const std::string& utf8) override;
    std::string utf8(JavaString s) override;
    bool releaseString(JavaString s) override;
    size_t liveStringCount() const override;

private:
    struct PostQueue; // posts from Java waiting for the main thread
    struct Found {
        jclass cls = nullptr; // global reference
        jmethodID id = nullptr;
        JavaSignature signature;
    };
    struct Prepared {
        jclass cls = nullptr;
        jmethodID id = nullptr;
        std::vector<jvalue> values;
    };
    using Key = std::tuple<std::string, std::string, std::string>;

    explicit JniBackend(JavaVM* vm);
    bool init(JNIEnv* env, std::string& error);
    // The calling thread's environment, attaching the thread when it is new to the VM.
    JNIEnv* env();
    // When an exception is pending: clears it, logs "java: <what> threw <class>" and answers
    // true.
    bool clearException(JNIEnv* env, const std::string& what);
    // The method and the JNI arguments of a call; false (logged) when the call does not fit.
    bool prepare(const JavaMethod& method, const std::vector<JavaArg>& args, JavaForm form,
                 Prepared& out);
    // A new bridge reference to `local` (which is then deleted).
    JavaString keep(JNIEnv* env, jobject local);
    JavaString keepGlobal(jobject global);
    // org.hostkit.cpp.Host.post(Runnable) and Host.log(String), on the calling Java thread.
    static void JNICALL post(JNIEnv* env, jclass, jobject runnable);
    static void JNICALL javaLog(JNIEnv* env, jclass, jstring line);

    // The queue Java's posts go to, while a backend runs.
    static std::mutex currentPostsMutex_;
    static std::shared_ptr<PostQueue> currentPosts_;

    JavaVM* vm_;
    jmethodID classGetName_ = nullptr;
    std::shared_ptr<PostQueue> posts_;
    mutable std::mutex mutex_;
    std::map<Key, Found> methods_;
    std::map<std::uint64_t, jstring> strings_; // global references
    std::uint64_t nextString_ = 1;
};

} // namespace hostkit
